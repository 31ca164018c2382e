/*
 * Gives menu states a common life: a layout loaded into a root, a panel animated in and out, a dim
 * behind it, and touches passed to the widgets. load builds the tree and ends in the bindNodes
 * hook, enter plays the panel in and ends in onOpen, and close starts the way out by the chosen
 * close form. exit then drops the animation entry, and unload deletes the nodes. Pointers into the
 * tree hold only between load and unload.
 */
#include "menus/frame/MenuState.h"

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIKeyboard.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "menus/hub/StateMain.h"
#include "screens/ScreenServices.h"

namespace kv {

// Centres the root and gives it the full screen size: a UI of 1000 by 600 puts it at 500, 300.
void resetScreenRoot(f::UINode& root)
{
    // The position set below is in screen coordinates, so the root must not hang under a parent.
    if (root.getParent() != nullptr) {
        root.getParent()->removeChild(&root);
    }
    root.nameHash = f::UINode::ROOT_HASH;
    root.x = f::g_screenMetrics.uiWidth * 0.5f;
    root.y = f::g_screenMetrics.uiHeight * 0.5f;
    root.z = 0.0f;
    root.w = f::g_screenMetrics.uiWidth;
    root.h = f::g_screenMetrics.uiHeight;
    root.anchorX = 0.0f;
    root.anchorY = 0.0f;
    root.rotation = 0.0f;
}

void releaseKeyboard(f::UILayerKeyboard*& layer)
{
    if (layer != nullptr) {
        f::UILayerKeyboard* open = layer;
        // The caller's pointer is cleared before the destroy call, so code that runs during it no
        // longer finds the layer there.
        layer = nullptr;
        f::UILayerKeyboard::destroyIfUnbound(open);
    }
}

MenuState::MenuState(int32_t id, const char* name, const char* layout) : m_id(id), m_name(name), m_layout(layout)
{
    setRootNode(&m_root);
}

MenuState::~MenuState()
{
    // The focus list is given nodes of this tree by setFocusSlot, so it goes before they do.
    destroyFocusList();
    // The children go with the root; nothing else holds them.
    m_root.removeAllChildren(true, true);
}

// The list belongs to the screen services, not to this state, and can be null; callers check it.
f::UIAnimList* MenuState::anims() { return screenServices().animList(); }

f::UINode* MenuState::bind(const char* name, f::UINode* from)
{
    return (from != nullptr ? from : &m_root)->findChild(name, true);
}

void MenuState::enter(bool resumed)
{
    screenServices().reportActiveState(m_name);
    // A resumed state neither clears its closing mark nor plays its panel in again, but onOpen
    // runs both times and is told which case it is.
    if (!resumed) {
        m_closing = 0;
        if (f::UIAnimList* list = anims(); list != nullptr && m_panel != nullptr) {
            list->add(m_panel, m_animType, true, 0.0f);
            list->play(m_panel, true, 0.0f);
        }
    }
    onOpen(resumed);
}

void MenuState::exit(bool removed)
{
    // A state that is not being removed keeps its panel in the animation list.
    if (removed && m_panel != nullptr) {
        if (f::UIAnimList* list = anims()) {
            list->remove(m_panel, true);
        }
    }
}

void MenuState::load()
{
    resetScreenRoot(m_root);
    // A pointer from an earlier load would refer to deleted nodes. It stays null if the state
    // names no panel.
    m_panel = nullptr;
    if (m_layout != nullptr) {
        std::string error;
        f::UILayoutLoader::loadFile(m_layout, &m_root, m_translate, &error);
    }
    if (m_panelName != nullptr) {
        m_panel = bind(m_panelName);
    }
    setPanel(m_panel);
    // Comes last, so that overrides find the whole tree and the panel in place.
    bindNodes();
}

void MenuState::setPanel(f::UINode* panel)
{
    m_panel = panel;
    // The hub beneath must not show through the popup's panel.
    if (auto* grid = dynamic_cast<f::UINodeItem9Grid*>(m_panel)) {
        grid->solid = true;
    } else if (m_panel != nullptr) {
        // A panel node drawn by its background frame: what the frame hides
        // of the hub is not read as under the popup's texts.
        for (f::UINode* child : m_panel->getChildren()) {
            auto* frame = dynamic_cast<f::UINodeItem9Grid*>(child);
            // The frame must be at least as large as the panel both ways: for a panel of 280 by
            // 200, a frame of 300 by 200 counts and one of 300 by 190 does not. The first match
            // ends the search.
            if (frame != nullptr && frame->w >= m_panel->w && frame->h >= m_panel->h) {
                frame->covers = true;
                break;
            }
        }
    }
}

void MenuState::unload() { m_root.removeAllChildren(true, true); }

void MenuState::update(float dt)
{
    if (m_hubRuns) {
        StateMain* hub = StateMain::instance();
        // The hub's update replaces everything below for this frame. If the hub exists but is not
        // on the stack, the state advances its own animations.
        if (hub != nullptr && f::StateMachine::findInStack(StateMain::Id) >= 0) {
            hub->update(dt);
            return;
        }
    }
    if (f::UIAnimList* list = anims()) {
        list->update(dt);
    }
    if (m_backgroundUpdate) {
        if (StateMain* hub = StateMain::instance()) {
            hub->updateBackground(false, dt);
        }
    }
}

float MenuState::dimAlpha() const
{
    switch (m_dimming) {
        case Dimming::Panel: {
            // The dim grows and fades with the panel: a visibility of 0.5 gives half of
            // DimmingAlpha. Without an animation list there is no dim.
            const f::UIAnimList* list = screenServices().animList();
            return list != nullptr ? DimmingAlpha * list->getVisibility(m_panel) : 0.0f;
        }
        case Dimming::Transition:
            return DimmingAlpha * f::StateMachine::getFadeAlpha();
        case Dimming::None:
            break;
    }
    return 0.0f;
}

void MenuState::render()
{
    const float w = f::g_screenMetrics.uiWidth;
    const float h = f::g_screenMetrics.uiHeight;
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    // Drawn before the tree, so that it darkens what lies beneath and not the popup itself.
    if (m_dimming != Dimming::None) {
        f::Draw2D::drawRect(f::Vector3{w * 0.5f, h * 0.5f, 0.0f}, f::Size2{w, h},
                            f::Color{0.0f, 0.0f, 0.0f, dimAlpha()});
    }
    f::UINode::render(&m_root, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

void MenuState::onBack() { close(); }

void MenuState::close()
{
    switch (m_closeForm) {
        case CloseForm::A:
            // The pop request of a second close in the same transition is
            // dropped; its sound and hide would be heard and seen twice.
            if (f::StateMachine::isTransitioning()) {
                return;
            }
            if (m_closeSound) {
                screenServices().playSound(CloseSound, 1.0f);
            }
            if (f::UIAnimList* list = anims(); list != nullptr && m_panel != nullptr) {
                list->play(m_panel, false, 0.0f);
            }
            f::StateMachine::requestPop();
            break;
        case CloseForm::B:
            if (m_closing != 0) {
                return;
            }
            // Only a fresh enter resets this mark, so further closes return early and the sound
            // and the hide happen once.
            m_closing = 1;
            if (m_closeSound) {
                screenServices().playSound(CloseSound, 1.0f);
            }
            if (f::UIAnimList* list = anims(); list != nullptr && m_panel != nullptr) {
                // No pop is requested in this form; the hide carries the state's id as its result
                // instead.
                list->hideWithResult(m_panel, m_id);
            }
            break;
        case CloseForm::None:
            break;
    }
}

// Keeps a tap released while states are changing from closing the menu.
bool MenuState::outsideTapAllowed() const { return !f::StateMachine::isTransitioning(); }

void MenuState::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    if (m_touchesStopWhenClosing && closing()) {
        return;
    }
    // Only the press is given the tree; moves and releases are passed on by touch id alone.
    UIInput::touchDown(&m_root, id, x, y, false, pressure);
}

void MenuState::touchUp(int32_t id, int32_t x, int32_t y)
{
    if (m_touchesStopWhenClosing && closing()) {
        return;
    }
    // The widgets get the release first, and only one that none of them took can count as an
    // outside tap.
    const bool taken = UIInput::touchUp(id, x, y);
    if (!taken && m_closeOnOutsideTap && outsideTapAllowed()) {
        close();
    }
}

void MenuState::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    if (m_touchesStopWhenClosing && closing()) {
        return;
    }
    UIInput::touchMove(id, x, y, dx, dy, pressure);
}

f::UIPulse* MenuState::createFocusList(int32_t count)
{
    // The state owns its focus list, so the old one is deleted before the new one takes its place.
    // A pointer returned earlier is no longer valid after this.
    destroyFocusList();
    auto* list = new f::UIPulse(count);
    setPulse(list);
    return list;
}

float MenuState::setFocusSlot(int32_t index, f::UINode* node, int32_t left, int32_t right, int32_t up, int32_t down,
                              float grow)
{
    f::UIPulse* list = pulse();
    // Without a focus list the slot is ignored and 0 is returned.
    return list != nullptr ? list->setItem(index, node, left, right, up, down, grow) : 0.0f;
}

void MenuState::destroyFocusList()
{
    delete pulse();
    // Reset so that a second call, such as the one in the destructor, deletes null, which does
    // nothing.
    setPulse(nullptr);
}

}  // namespace kv
