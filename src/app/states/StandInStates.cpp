/*
 * Logs the calls a state receives as short texts and counts updates and renders, so a flow can be
 * followed without the real screens. Subclasses call the base method first, which keeps the log
 * complete whatever they add. The results and popup versions also measure the time they are shown
 * and then ask the state machine for a pop. The base owns at most one layout tree, which it also
 * hands over as the root node.
 */
#include "app/states/StandInStates.h"

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"

namespace kv {

StandInState::StandInState(int32_t id, const char* className) : m_id(id), m_className(className) {}

StandInState::~StandInState() { releaseLayout(); }

bool StandInState::loadLayout(const char* path)
{
    // The old tree goes before the new one is read, so after a failed load the state has no layout
    // rather than the previous one.
    releaseLayout();
    auto* root = new f::UINode();
    if (!f::UILayoutLoader::loadFile(path, root, false)) {
        // The loader may have filled part of the tree, so the whole of it is deleted, not just the
        // root.
        f::UINode::deleteTree(root);
        return false;
    }
    // A screen root: sized to the UI screen wherever it is drawn or touched,
    // so the layout's relative sizes and alignments have an area.
    root->nameHash = f::UINode::ROOT_HASH;
    m_layoutRoot = root;
    setRootNode(root);
    return true;
}

void StandInState::releaseLayout()
{
    if (m_layoutRoot == nullptr) {
        return;
    }
    // Detached before it is deleted, so the state is never left with a root node that is already
    // freed.
    setRootNode(nullptr);
    f::UINode::deleteTree(m_layoutRoot);
    m_layoutRoot = nullptr;
}

void StandInState::note(std::string call) { m_calls.push_back(std::move(call)); }

void StandInState::clearCalls()
{
    m_calls.clear();
    m_updates = 0;
    m_renders = 0;
}

void StandInState::enter(bool resumed) { note(resumed ? "enter 1" : "enter 0"); }
void StandInState::exit(bool removed) { note(removed ? "exit 1" : "exit 0"); }
void StandInState::willEnter(int32_t flag) { note("willEnter " + std::to_string(flag)); }
void StandInState::load() { note("load"); }
void StandInState::unload() { note("unload"); }
void StandInState::update(float) { ++m_updates; }
void StandInState::render()
{
    ++m_renders;
    // A stand-in with a layout (the cheat screen) shows it.
    if (m_layoutRoot != nullptr) {
        f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
        f::UINode::render(m_layoutRoot, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
        f::Draw2D::end();
    }
}
void StandInState::onPause() { note("onPause"); }
void StandInState::onResume() { note("onResume"); }
void StandInState::onBack() { note("onBack"); }

void StandInState::touchDown(int32_t id, int32_t x, int32_t y, float)
{
    note("touchDown " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y));
}

void StandInState::touchUp(int32_t id, int32_t x, int32_t y)
{
    note("touchUp " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y));
}

void StandInState::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float)
{
    note("touchMove " + std::to_string(id) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
         std::to_string(dx) + " " + std::to_string(dy));
}

void StandInState::buttonInput(int32_t button, int32_t state)
{
    note("buttonInput " + std::to_string(button) + " " + std::to_string(state));
}

void StandInState::keyInput(int32_t key) { note("keyInput " + std::to_string(key)); }

void StandInResultsState::enter(bool resumed)
{
    StandInState::enter(resumed);
    // Restarts on every enter, resumed or not, unlike the popups, which carry on with their time
    // when resumed.
    m_shown = 0.0f;
    m_leaving = false;
}

void StandInResultsState::update(float dt)
{
    StandInState::update(dt);
    m_shown += dt;
    // The time may run out during a transition or under another state; the pop then waits for a
    // later update. The stack must hold more than one state, so the last one is never popped. With
    // updates of 0.25 s the request comes on the fourth.
    if (!m_leaving && m_shown >= ShownSeconds && f::StateMachine::topStateId() == Id &&
        !f::StateMachine::isTransitioning() && f::StateMachine::stackCount() > 1) {
        m_leaving = true;
        f::StateMachine::requestPop();
    }
}

const int32_t StandInPopupState::Ids[12] = {5, 9, 11, 12, 24, 36, 54, 59, 60, 61, 62, 63};

void StandInPopupState::enter(bool resumed)
{
    StandInState::enter(resumed);
    // A popup that was covered keeps its time and its leaving mark, so a resume neither shows it
    // afresh nor asks for a second pop.
    if (!resumed) {
        m_shown = 0.0f;
        m_leaving = false;
    }
}

void StandInPopupState::update(float dt)
{
    StandInState::update(dt);
    m_shown += dt;
    if (!m_leaving && m_shown >= ShownSeconds && f::StateMachine::topStateId() == id() &&
        !f::StateMachine::isTransitioning() && f::StateMachine::stackCount() > 1) {
        m_leaving = true;
        f::StateMachine::requestPop();
    }
}

void StateGameCheat::load()
{
    StandInState::load();
    loadLayout(Layout);
}

void StateGameCheat::unload()
{
    StandInState::unload();
    releaseLayout();
}

}  // namespace kv
