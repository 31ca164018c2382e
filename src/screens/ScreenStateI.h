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
    // While the hub gives its touches to this screen (UI units): the down
    // reports whether it was taken, else the hub handles it too.
    virtual bool ownerTouchDown(int32_t /*id*/, float /*x*/, float /*y*/) { return false; }
    virtual void ownerTouchMove(int32_t /*id*/, float /*x*/, float /*y*/) {}
    virtual void ownerTouchUp(int32_t /*id*/, float /*x*/, float /*y*/) {}
};

}  // namespace kv
