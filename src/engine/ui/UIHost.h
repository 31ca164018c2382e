#pragma once

#include <cstdint>

namespace f {

class UINode;

// What the UI toolkit needs from the application around it: the state
// machine, the touch records, the frame clock and the battle's speech
// bubble. The application installs its own; until then a host that answers
// "nothing happening" serves (no transition, no travel, 1/60 s frames).
class UIHost {
public:
    virtual ~UIHost() = default;

    // State machine.
    virtual bool isTransitioning() const { return false; }
    virtual int32_t topStateId() const { return -1; }
    virtual void popState() {}
    virtual void removeFromStack(int32_t /*stateId*/) {}
    // The root node a registered state holds, or null.
    virtual UINode* stateRoot(int32_t /*stateId*/) { return nullptr; }

    // Squared UI-unit distance between where a touch began and where it is now.
    virtual float touchTravelSquared(int32_t /*touchId*/) const { return 0.0f; }
    // The first touch (id 0) is held down now.
    virtual bool firstTouchHeld() const { return false; }
    // The first touch has moved far enough to count as a drag.
    virtual bool firstTouchMoved() const { return false; }
    // A millisecond clock (list taps are timed by it, cursors blink by it).
    virtual int64_t milliseconds() const;
    // Seconds of the frame being drawn.
    virtual float frameDeltaTime() const { return 1.0f / 60.0f; }
    // Wall clock in whole seconds (text caches age by it).
    virtual int64_t wallClockSeconds() const;

    // Shows text as the speech bubble of the battle's current speaker.
    virtual void showSpeechText(const char* /*text*/, float /*seconds*/) {}
};

// The installed host; null installs the do-nothing host again.
UIHost& uiHost();
void setUIHost(UIHost* host);

}  // namespace f
