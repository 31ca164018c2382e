/*
 * Gives nodes that own nothing a destruct that does nothing.
 */
#include "foundation/data/json/LogicJSONNode.h"

LogicJSONNode::~LogicJSONNode() = default;

void LogicJSONNode::destruct() {}
