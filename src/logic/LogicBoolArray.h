#pragma once

#include "logic/LogicArrayList.h"

// The logic layer's growable list of flags; same growth rule as every list.
class LogicBoolArray : public LogicArrayList<bool> {
public:
    using LogicArrayList<bool>::LogicArrayList;
};
