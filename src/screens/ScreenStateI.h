#pragma once

#include <cstdint>

#include "engine/ui/state/StateI.h"

namespace kv {

// A tab screen of the hub: a state the hub builds into one page of its strip
// and drives itself, with the hub's own notices.
class ScreenStateI : public f::StateI {
public:
    virtual void onEnterBackground() {}
    virtual void onEnterForeground() {}
    // value: what the previous screen's onHide handed on.
    virtual void onShow(int32_t /*value*/) {}
    virtual int32_t onHide() { return 0; }
};

}  // namespace kv
