/*
 * Defines a defaulted destructor and a destruct that does nothing.
 */
#include "foundation/LogicJSONNode.h"

LogicJSONNode::~LogicJSONNode() = default;

void LogicJSONNode::destruct() {}
