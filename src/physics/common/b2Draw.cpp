/*
 * Holds the out-of-line virtual destructor that anchors b2Draw's class data.
 */
#include "physics/common/b2Draw.h"

b2Draw::~b2Draw() = default;
