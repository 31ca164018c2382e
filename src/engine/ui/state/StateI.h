#pragma once

#include <cstdint>

namespace f {

class UINode;
class UIPulse;

// Base of every game state, screen and menu. The state machine calls enter,
// exit, willEnter, load, unload, update and render; the application object
// forwards pause, resume, back, touches, buttons and keys to the top state.
class StateI {
public:
    virtual ~StateI() = default;

    // resumed: the state became the top again because the one above was popped.
    virtual void enter(bool /*resumed*/) {}
    // removed: false when a state is pushed over this one, true when it is
    // popped, replaced or removed.
    virtual void exit(bool /*removed*/) {}
    // A push to this state was requested; the fade-out starts next.
    virtual void willEnter(int32_t /*flag*/) {}
    virtual void load() {}
    virtual void loadIntoParent(UINode* /*parent*/, float /*scale*/) {}
    virtual void unload() {}
    virtual void update(float /*dt*/) {}
    virtual void render() {}
    virtual void onPause() {}
    virtual void onResume() {}
    virtual void onBack() {}
    virtual void touchDown(int32_t /*id*/, int32_t /*x*/, int32_t /*y*/, float /*pressure*/) {}
    virtual void touchUp(int32_t /*id*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void touchMove(int32_t /*id*/, int32_t /*x*/, int32_t /*y*/, int32_t /*dx*/, int32_t /*dy*/,
                           float /*pressure*/) {}
    virtual void buttonInput(int32_t /*button*/, int32_t /*state*/) {}
    virtual void keyInput(int32_t /*key*/) {}

    // The state's highlight pulse, advanced by the state machine while the
    // state is on top; null when the state has none. Not owned.
    UIPulse* pulse() const { return m_pulse; }
    void setPulse(UIPulse* pulse) { m_pulse = pulse; }

    // The root of the state's node tree (owned by the state), which the UI
    // toolkit reaches through the state machine; null before load.
    UINode* rootNode() const { return m_rootNode; }

protected:
    void setRootNode(UINode* root) { m_rootNode = root; }

private:
    UIPulse* m_pulse = nullptr;
    UINode* m_rootNode = nullptr;
};

}  // namespace f
