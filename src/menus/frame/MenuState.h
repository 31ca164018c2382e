#pragma once

#include <cstdint>

#include "engine/ui/UINode.h"
#include "engine/ui/state/StateI.h"

namespace f {
class UIAnimList;
class UILayerKeyboard;
class UIPulse;
}

namespace kv {

// Attaches a button's listener: a member function of the state, called with
// (sender, event, extra). The node owns it; a previous one is let go.
template <class State>
void bindUIFunctor(f::UINode* node, State* state, void (State::*method)(f::UINode*, int32_t, void*))
{
    if (node != nullptr) {
        node->setListener(new f::UIFunctor<State>(state, method));
    }
}

// The frame every menu and popup shares: a screen-filling root with the
// layout under it, a panel that shows and hides through the shared
// animation list, a black dimming behind it and touches handed to the tree.
// A state sets its variants in its constructor and fills in bindNodes and
// onOpen.
class MenuState : public f::StateI {
public:
    enum class Dimming { Panel, Transition, None };
    // A: hide and request the pop (after the fade). B: hide with the state's
    // id as result (the animation list pops or removes it when the hide ends),
    // guarded by the closing flag.
    enum class CloseForm { A, B, None };
    static constexpr int32_t CloseSound = 166;
    static constexpr float DimmingAlpha = 0.7f;

    MenuState(int32_t id, const char* name, const char* layout);
    ~MenuState() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void onBack() override;
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;
    // Buttons and keys stop here.
    void buttonInput(int32_t, int32_t) override {}
    void keyInput(int32_t) override {}

    // The state's close in its form.
    void close();

    // Directional focus: a list of count slots held by the state.
    f::UIPulse* createFocusList(int32_t count);
    // One slot (when the list exists): its node, the slots reached in the four
    // directions (-1 none) and the highlight's growth; the peak scale.
    float setFocusSlot(int32_t index, f::UINode* node, int32_t left, int32_t right, int32_t up, int32_t down,
                       float grow);
    void destroyFocusList();

    int32_t id() const { return m_id; }
    const char* name() const { return m_name; }
    f::UINode* root() { return &m_root; }
    f::UINode* panel() const { return m_panel; }
    bool closing() const { return m_closing != 0; }
    bool hubRunsBeneath() const { return m_hubRuns; }
    // What the popup shows is still coming: an answer it asked for is out,
    // or rows it got are still sliding into place.
    virtual bool filling() const { return false; }
    // 0.7 x the panel's visibility, or the transition's, by the dimming kind.
    float dimAlpha() const;

protected:
    // After the layout is in: bind nodes and buttons (the panel is bound).
    virtual void bindNodes() {}
    // After the show animation started (or on a resume).
    virtual void onOpen(bool /*resumed*/) {}
    // Whether an outside tap may close now (default: not during a transition).
    virtual bool outsideTapAllowed() const;
    // The named node under from (the root when null); a missing one is reported.
    f::UINode* bind(const char* name, f::UINode* from = nullptr);
    static f::UIAnimList* anims();
    // A state that builds its layout on entry names its panel there.
    // The popup's panel; it hides what lies under it (a popup that loads
    // its own layout names its panel here).
    void setPanel(f::UINode* panel);

    const char* m_panelName = "BASE";
    int32_t m_animType = 0;
    Dimming m_dimming = Dimming::Panel;
    CloseForm m_closeForm = CloseForm::A;
    bool m_closeSound = true;
    bool m_closeOnOutsideTap = false;
    // Touches stop once the close (form B) runs.
    bool m_touchesStopWhenClosing = false;
    // The hub's backdrop alone steps beneath the popup.
    bool m_backgroundUpdate = false;
    // The hub's whole update runs beneath (its timers, bars, fly-ins, guide;
    // it advances the shared animations too) while the hub is stacked.
    bool m_hubRuns = false;
    bool m_translate = true;

private:
    int32_t m_id;
    const char* m_name;
    const char* m_layout;
    f::UINode m_root;
    f::UINode* m_panel = nullptr;
    int32_t m_closing = 0;
};

// Resets a screen root: no parent, the screen's centre and size.
void resetScreenRoot(f::UINode& root);

// Lets an open keyboard layer go and forgets it (null stays null).
void releaseKeyboard(f::UILayerKeyboard*& layer);

}  // namespace kv
