// The tutorial bubble: a hint's pages, its pointer and the routing of taps
// between the hint and the screen it lies over.
#include "app/tutorial/StateGameTutorialBubble.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/fight/FightNodes.h"
#include "app/tutorial/HubGuide.h"
#include "app/fight/FightSling.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "app/states/StateRegistry.h"
#include "app/tutorial/BattleTutorialSteps.h"
#include "battle/match/Match.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIGameHooks.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/text/String.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/AppError.h"
#include "platform/analytics/Analytics.h"
#include "screens/ToastQueue.h"
#include "visual/aim/SlingController.h"
#include "visual/world/BattleViewState.h"
#include "visual/world/BattleWorld.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "battle/match/MatchPlayer.h"
#include "app/flow/FlowServices.h"
#include "platform/notifications/LocalNotification.h"

namespace kv {

using namespace fightui;

namespace {

// Set by the constructor and cleared by the destructor only if it still points to the dying
// object, so a newer bubble keeps its registration.
StateGameTutorialBubble* g_bubbleState = nullptr;
// Kept outside the state because show() fills it before the state is entered, and the static calls
// reach it without an object. exit() resets it when the bubble leaves the stack.
TutorialHint g_hint;
// Null means defaultBubbleCondition() decides.
StateGameTutorialBubble::Condition g_bubbleCondition = nullptr;

f::StateI* createBubbleState(int32_t, const char*) { return new StateGameTutorialBubble(); }

// Without a registered condition: the sling's state stands for the aim
// control (the card it holds, a launch it let go).
bool defaultBubbleCondition(const TutorialHint& hint)
{
    const FightSling& sling = fightSling();
    // Category 1 with step 2 gives 1002, category 10 with step 31 gives 10031; placeTarget()
    // builds its keys the same way.
    const int32_t key = hint.category * 1000 + hint.step;
    switch (key) {
        case 1002: return sling.m_selectedUnit == 19;
        case 1006: return sling.m_selectedUnit == 2;
        case 1004:
        case 1007:
        case 10031: return tutorialLaunchSeen();
        // Hints not listed here are never met by default, so one that waits for a condition needs
        // a registered one to close through it.
        default: return false;
    }
}

f::UINode* bubbleBattleNode(const char* name) { return findNodeInGameState(name, StateProtoFootball::Id); }

// The local side's sling launch point on the screen (UI units). The field
// is seen flat here, the inverse of the battle screen's touch mapping
// without a view: 40 units across the width, 20 up the height.
void bubbleLaunchPoint(float out[2])
{
    const Match* m = battleRunner().currentMatch();
    // The lowest bit of the player index is the side: players 0 and 2 are on side 0, 1 and 3 on
    // side 1. Without a match or a local player, side 0 is taken.
    const int32_t side = m != nullptr && m->localPlayer >= 0 ? (m->localPlayer & 1) : 0;
    float world[3] = {0.0f, 0.0f, 0.0f};
    slingController().getLaunchPoint(side, world);
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    // The world's x runs from -20 to 20: -10 lands at a quarter of the width, or at three quarters
    // when the view is mirrored. The height is turned over because screen y grows downwards: a
    // world y of 5 lands at three quarters of the height. Both are clamped, so the pointer stays
    // on the screen.
    float x = (world[0] / 40.0f + 0.5f) * screen.uiWidth;
    if (battleViewState().mirrored) {
        x = screen.uiWidth - x;
    }
    out[0] = std::clamp(x, 0.0f, screen.uiWidth);
    out[1] = std::clamp((1.0f - world[1] / 20.0f) * screen.uiHeight, 0.0f, screen.uiHeight);
}

}  // namespace

StateGameTutorialBubble* tutorialBubbleState() { return g_bubbleState; }

StateGameTutorialBubble::StateGameTutorialBubble() { g_bubbleState = this; }

StateGameTutorialBubble::~StateGameTutorialBubble()
{
    if (g_bubbleState == this) {
        g_bubbleState = nullptr;
    }
    // The state owns the root made by loadHint(), and deleting the tree takes the loaded layouts
    // with it.
    if (m_root != nullptr) {
        f::UINode::deleteTree(m_root);
        m_root = nullptr;
    }
}

// Prepares the hint without pushing the state. An open bubble has to leave before the new data is
// written, because exit() resets the hint and would wipe it.
void StateGameTutorialBubble::show(int32_t category, int32_t step)
{
    if (f::StateMachine::findInStack(Id) >= 0) {
        f::StateMachine::removeFromStack(Id, false);
    }
    // Three answers are possible: -1 leaves the cards' touch flags as they are, 1 turns them on
    // and another value from 0 up turns them off.
    int32_t cardTaps = -1;
    configureTutorialHint(g_hint, category, step, &cardTaps);
    if (cardTaps >= 0) {
        setCardTapHints(cardTaps == 1);
    }
}

void StateGameTutorialBubble::setMotion(int32_t kind) { g_hint.motion = kind; }
TutorialHint& StateGameTutorialBubble::getHint() { return g_hint; }
// Passing null brings the default condition back.
void StateGameTutorialBubble::setCondition(Condition condition) { g_bubbleCondition = condition; }

// Does nothing when another state lies over the bubble or when the hint is already on its way out.
void StateGameTutorialBubble::dismissIfOpen()
{
    if (g_hint.closing == 0 && f::StateMachine::topStateId() == Id) {
        close();
    }
}

// Switches the four tap areas CARD_TAP0 to CARD_TAP3 on the battle screen, not nodes of the
// bubble.
void StateGameTutorialBubble::setCardTapHints(bool enabled)
{
    for (int32_t i = 0; i < 4; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "CARD_TAP%d", i);
        setFlag(bubbleBattleNode(name), f::UINode::Touchable, enabled);
    }
}

// False when no bubble state exists, so callers need not check for one.
bool StateGameTutorialBubble::close()
{
    return g_bubbleState != nullptr ? g_bubbleState->closeNow() : false;
}

// True means this call started the hiding or took the state away. False means nothing was begun:
// the bubble is not on the stack, an animation refuses it, or a close is already running. Callers
// that need the bubble gone must allow for the animation still to come.
bool StateGameTutorialBubble::closeNow()
{
    if (f::StateMachine::findInStack(Id) < 0) {
        return false;
    }
    f::UIAnimList* list = uiAnimList();
    if (list != nullptr) {
        // Either container with direction 1 refuses the close; bubbleBoxShown() takes direction 0
        // for shown.
        for (const f::UINode* n : {m_basePopup, m_baseBubble}) {
            if (list->contains(n) && list->getDirection(n) == 1) {
                return false;
            }
        }
    }
    if (g_hint.closing != 0) {
        return false;
    }
    // Comes after all the refusals, so the tutorial's end does not run for a close that is turned
    // down or for a second close during the animation.
    if (g_hint.category == 32) {
        endTutorial();
    }
    // From here on update() stops paging and pointing and only waits for the animation.
    g_hint.closing = 1;
    if (list != nullptr) {
        // The text box lies inside the bubble's base, so its own fade is dropped and it leaves
        // with the base.
        list->remove(m_bubble, false);
        if (list->contains(m_basePopup)) {
            list->play(m_basePopup, false, 0.0f);
        }
        // Only one node can carry the state away. The bubble's base is preferred, with the pointer
        // fading beside it; a hint that has just a pointer uses that.
        f::UINode* last = list->contains(m_baseBubble)  ? m_baseBubble
                          : list->contains(m_basePopup) ? m_basePopup
                                                        : nullptr;
        if (last != nullptr) {
            // The state goes when the last of the hint has slid or faded out.
            list->hideWithResult(last, Id);
            return true;
        }
    }
    // Nothing is left to animate, so the state leaves the stack within this call.
    g_hint.closing = 0;
    f::StateMachine::removeFromStack(Id, false);
    return true;
}

// Reached from closeNow() for category 32 alone. Registration for notifications comes before they
// are planned, and is skipped where the platform offers no service.
void StateGameTutorialBubble::endTutorial()
{
    if (f::ILocalNotification* notifications = f::LocalNotification::instance()) {
        notifications->registerForNotifications();
    }
    flowServices().planLocalNotifications();
    showTutorialEndOnHub();
    Analytics::logTutorialCompletedAndNameSet();
}

void StateGameTutorialBubble::enter(bool resumed)
{
    // Coming back from under another state keeps the page, the pointer and the animations as they
    // were.
    if (resumed) {
        return;
    }
    Analytics::logActivateState("Tutorial Bubble");
    // exit() leaves this at 1, which would make update() treat the new hint as one that is
    // closing.
    g_hint.closing = 0;
    m_pressed = false;
    m_downTarget = nullptr;
    m_bounces = 0;
    loadHint();
    playFightSound(121);
}

void StateGameTutorialBubble::loadHint()
{
    // The root is made once and reused; later hints only replace its children.
    if (m_root == nullptr) {
        m_root = f::UINode::create(0);
        setRootNode(m_root);
    }
    m_root->removeAllChildren(true, true);
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    m_root->nameHash = f::UINode::ROOT_HASH;
    // The root sits at the screen's centre, so positions of its children count from there.
    // placeTarget() and movePointer() therefore take off half the screen size when they write the
    // pointer's position.
    m_root->x = screen.uiWidth * 0.5f;
    m_root->y = screen.uiHeight * 0.5f;
    m_root->w = screen.uiWidth;
    m_root->h = screen.uiHeight;
    m_baseBubble = m_bubble = m_basePopup = nullptr;
    std::string error;
    // A hint without pages has no bubble and consists of its pointer alone.
    if (g_hint.pages > 0 && f::UILayoutLoader::loadFile("/ui/menu/tutorial/tut_bubble.txt", m_root, true, &error)) {
        m_baseBubble = node("BASE_BUBBLE");
        m_bubble = find(m_baseBubble, "BUBBLE");
        fightui::show(m_baseBubble, true);
        if (m_bubble != nullptr) {
            // The layout's box is kept because setPageText() resizes the bubble; working each page
            // out from these values keeps the changes from adding up.
            m_bubbleRest[0] = m_bubble->x;
            m_bubbleRest[1] = m_bubble->y;
            m_bubbleRest[2] = m_bubble->w;
            m_bubbleRest[3] = m_bubble->h;
            fightui::show(m_bubble, false);
        }
        if (f::UINode* text = find(m_bubble, "TEXT")) {
            m_textRestX = text->x;
        }
    }
    if (g_hint.popup > 0) {
        char path[64];
        // The number picks the layout: popup 2 loads tut_popinfo_2.txt.
        std::snprintf(path, sizeof path, "/ui/menu/tutorial/tut_popinfo_%d.txt", g_hint.popup);
        // A missing pointer layout leaves the hint without a pointer.
        if (f::UILayoutLoader::loadFile(path, m_root, true, &error)) {
            m_basePopup = node("BASE_POPUP");
            if (m_basePopup == nullptr) {
                error = "no \"BASE_POPUP\" node";
            }
            fightui::show(m_basePopup, true);
        }
        if (m_basePopup == nullptr) {
            f::reportErrorDetail((std::string("tutorial hint without its pointer: ") + path).c_str(), error.c_str());
        }
    }
    // Needs the pointer's layout in place, as it moves that node, and runs before the animations
    // are set up.
    placeTarget();
    // The bubble slides up from the bottom edge, its text box fades in with
    // its first page; the pointer fades in where it points.
    if (f::UIAnimList* list = uiAnimList()) {
        if (m_baseBubble != nullptr) {
            list->add(m_baseBubble, f::UIAnimList::SlideBottom, true, 0.0f);
            list->play(m_baseBubble, true, 0.0f);
        }
        if (m_bubble != nullptr) {
            fightui::show(m_bubble, true);
            // Added without being played: showBubbleBox() starts the fade once setPageText() has
            // filled and sized the box.
            list->add(m_bubble, f::UIAnimList::Fade, true, 0.0f);
        }
        if (m_basePopup != nullptr) {
            list->add(m_basePopup, f::UIAnimList::Fade, true, 0.0f);
            list->play(m_basePopup, true, 0.0f);
        }
    }
    // These two steps begin at card 2, the node placeTarget() picks for hints 1008 and 10029, so
    // the next card in the round is 3 and then 0.
    m_cardCycle = g_hint.step == 8 || g_hint.step == 29 ? 2 : 0;
    m_swipes = 0;
}

// Finds the point the hint is about and puts the pointer there. A case either names a battle node,
// asks for the centre or writes the point itself; keys without a case are offered to the hub, and
// those it turns down end in placeBattleTarget().
void StateGameTutorialBubble::placeTarget()
{
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    const int32_t key = g_hint.category * 1000 + g_hint.step;
    const char* name = nullptr;
    float dx = 0.0f;
    float dy = 0.0f;
    bool centre = false;
    bool hub = false;
    switch (key) {
        case 1002:
        case 1008: name = "CARD_TAP2"; dy = -70.0f; break;
        case 1006: name = "CARD_TAP1"; dy = -70.0f; break;
        case 10029: name = "CARD2"; dy = 25.0f; break;
        case 30055: name = "EVENT"; dy = 30.0f; break;
        case 4018: centre = true; break;
        case 6026:
        case 13040:
        case 23053:
        case 40063:
            m_target[0] = screen.uiWidth * 0.5f;
            m_target[1] = screen.uiHeight - 150.0f;
            break;
        // Sets the height only; for a hint with motion 6, followTarget() supplies both coordinates
        // before the pointer moves.
        case 10030: m_target[1] = 1000.0f; break;
        case 200068:
            // The swipe to the right starts 200 units left of its target.
            m_target[0] = screen.uiWidth * 0.5f - 250.0f;
            m_target[1] = screen.uiHeight * 0.5f;
            break;
        case 1004:
        case 1007:
        case 10031: {
            float at[2];
            bubbleLaunchPoint(at);
            // Right of the launch point and above it: 30 units for the first battle's hints, 120
            // for 10031.
            m_target[0] = at[0] + 40.0f;
            m_target[1] = at[1] - (key == 10031 ? 120.0f : 30.0f);
            break;
        }
        default: {
            f::UINode* node = nullptr;
            // On true the hub has already written the point; on false the point is untouched and
            // the node is null.
            hub = hubHintTarget(g_hint.category, g_hint.step, node, m_target);
            g_hint.target = node;
            break;
        }
    }
    if (!hub) {
        placeBattleTarget(name, key, dx, dy, centre);
    }
    if (m_basePopup != nullptr) {
        // From screen units to the root's centre: on a screen 800 wide, a target at 300 gives
        // -100. For 200068 the target is 150 and the pointer starts at -450.
        m_basePopup->x = m_target[0] - screen.uiWidth * 0.5f - (key == 200068 ? 200.0f : 0.0f);
        m_basePopup->y = m_target[1] - screen.uiHeight * 0.5f;
        // Below the objective panel the pointer points up at it.
        if (key == 30055) {
            // Adds half a turn to the rotation the layout came with, so this must run just once
            // per loaded layout; a second run would turn the pointer back.
            m_basePopup->rotation += 3.14159265f;
        }
    }
}

// Tries a named node first, then the centre, then a fixed point. The node is also stored in the
// hint, where onTarget() uses its bounds to judge taps.
void StateGameTutorialBubble::placeBattleTarget(const char* name, int32_t key, float dx, float dy, bool centre)
{
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    g_hint.target = name != nullptr ? bubbleBattleNode(name) : nullptr;
    if (name != nullptr && g_hint.target == nullptr) {
        f::reportErrorDetail("tutorial hint target missing", name);
    }
    if (g_hint.target != nullptr) {
        const f::Vector3 p = g_hint.target->getWorldPosition();
        m_target[0] = p.x + dx;
        m_target[1] = p.y + dy;
    } else if (centre) {
        m_target[0] = screen.uiWidth * 0.5f;
        // The keys listed here have had their point written by placeTarget(), and it must not be
        // replaced. A new case there that writes the point directly has to be added to this list,
        // or its pointer ends up at 100, 100.
        m_target[1] = screen.uiHeight * 0.5f;
    } else if (name != nullptr || (key != 6026 && key != 13040 && key != 23053 && key != 40063 && key != 10030 &&
                                   key != 1004 && key != 1007 && key != 10031 && key != 200068)) {
        m_target[0] = m_target[1] = 100.0f;
    }
}

f::UINode* StateGameTutorialBubble::node(const char* name) const { return find(m_root, name); }

void StateGameTutorialBubble::exit(bool removed)
{
    // Merely being covered by another state keeps the hint as it is.
    if (!removed) {
        return;
    }
    // The animation list refers to these nodes, so they are taken out of it before the children
    // are deleted.
    leaveAnimations();
    if (m_root != nullptr) {
        m_root->removeAllChildren(true, true);
    }
    m_baseBubble = m_bubble = m_basePopup = nullptr;
    g_hint = TutorialHint{};
    // Marks the empty hint as closed, so dismissIfOpen() has nothing to act on until the next one
    // is set up.
    g_hint.closing = 1;
}

void StateGameTutorialBubble::leaveAnimations()
{
    if (f::UIAnimList* list = uiAnimList()) {
        for (f::UINode* n : {m_baseBubble, m_basePopup, m_bubble}) {
            list->remove(n, false);
        }
    }
}

// Frees the layouts but keeps the hint's data and the root, unlike exit(), so loadHint() can build
// the same hint again.
void StateGameTutorialBubble::unload()
{
    leaveAnimations();
    if (m_root != nullptr) {
        m_root->removeAllChildren(true, true);
    }
    m_baseBubble = m_bubble = m_basePopup = nullptr;
}

void StateGameTutorialBubble::setPageText()
{
    char id[48];
    // With category 2, first text 13 and page 1 the text is TID_TUTORIAL_2_14; pages count from 0.
    std::snprintf(id, sizeof id, "TID_TUTORIAL_%d_%d", g_hint.category, g_hint.firstText + g_hint.page);
    f::UINode* text = find(m_bubble, "TEXT");
    // Stay 0 when the node is not a text area, which gives the bubble its smallest size, 190 by
    // 100.
    float width = 0.0f;
    float height = 0.0f;
    const std::string value = Localization::getText(id);
    if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(text)) {
        width = area->setText(value);
        height = area->h;
    } else {
        setText(text, value);
    }
    if (m_bubble != nullptr) {
        // The right and bottom edges stay: the bubble grows left and upwards.
        m_bubble->w = std::max(width + 70.0f, 190.0f);
        m_bubble->h = std::max(height + 50.0f, 100.0f);
        // Positions are centres, so half the change in size shifts the box: from a rest width of
        // 400 at x 0 to a width of 300, x becomes 50 and the right edge stays at 200.
        m_bubble->x = m_bubbleRest[0] + (m_bubbleRest[2] - m_bubble->w) * 0.5f;
        m_bubble->y = m_bubbleRest[1] + (m_bubbleRest[3] - m_bubble->h) * 0.5f;
        if (text != nullptr) {
            // Worked out from the layout's own position, not the last page's, so the text does not
            // drift from page to page.
            text->x = (m_bubbleRest[2] - m_bubble->w) * 0.5f - 22.0f + m_textRestX;
        }
        showBubbleBox(true);
    }
    playFightSound(73);
}

// Falls back to the plain visible flag when the box has no animation, so paging also works without
// an animation list. bubbleBoxShown() makes the same choice and must match.
void StateGameTutorialBubble::showBubbleBox(bool shown)
{
    f::UIAnimList* list = uiAnimList();
    if (list != nullptr && list->contains(m_bubble)) {
        list->play(m_bubble, shown, 0.0f);
    } else {
        fightui::show(m_bubble, shown);
    }
}

bool StateGameTutorialBubble::bubbleBoxShown() const
{
    const f::UIAnimList* list = uiAnimList();
    if (list != nullptr && list->contains(m_bubble)) {
        // Goes by the direction of the fade, not by how far it has got.
        return list->getDirection(m_bubble) == 0;
    }
    return !fightui::hidden(m_bubble);
}

// The veil follows the bubble's base: at half visibility its alpha is 0.2, at full 0.4. A hint
// with just a pointer does not darken the screen.
float StateGameTutorialBubble::veilAlpha() const
{
    if (g_hint.dim == 0 || m_baseBubble == nullptr) {
        return 0.0f;
    }
    const f::UIAnimList* list = uiAnimList();
    const float seen = list != nullptr && list->contains(m_baseBubble) ? list->getVisibility(m_baseBubble) : 1.0f;
    return 0.4f * seen;
}

// Advances the pointer by one step of the hint's motion. Speeds are units per call and do not
// depend on the frame time. The position is taken to screen units first and back to the root's
// centre at the end.
void StateGameTutorialBubble::movePointer()
{
    if (m_basePopup == nullptr) {
        return;
    }
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    float x = m_basePopup->x + screen.uiWidth * 0.5f;
    float y = m_basePopup->y + screen.uiHeight * 0.5f;
    TutorialHint& h = g_hint;
    switch (h.motion) {
        case 0:
            // Speeds up to the right until it passes the target, then springs back. From -3 the
            // speed climbs by 0.25 a call, which carries the pointer 16.5 units to the left before
            // it returns.
            h.motionX += 0.25f;
            x += h.motionX;
            if (x > m_target[0]) {
                x = m_target[0];
                h.motionX = -3.0f;
            }
            break;
        case 1:
            // The same bounce downwards: the pointer drops onto the target and springs 16.5 units
            // up, landing every 24 calls.
            h.motionY += 0.25f;
            y += h.motionY;
            if (y > m_target[1]) {
                y = m_target[1];
                h.motionY = -3.0f;
                ++m_bounces;
                if ((h.step == 8 || h.step == 29) && m_bounces % 3 == 0) {
                    // Every third bounce the next card of the hand.
                    m_cardCycle = (m_cardCycle + 1) % 4;
                    char name[8];
                    std::snprintf(name, sizeof name, "CARD%d", m_cardCycle);
                    if (const f::UINode* card = bubbleBattleNode(name)) {
                        const f::Vector3 p = card->getWorldPosition();
                        m_target[0] = p.x;
                        m_target[1] = p.y + (h.step == 8 ? -70.0f : 25.0f);
                        x = m_target[0];
                    }
                }
            }
            break;
        case 2:
            // The upward mirror of motion 1, for a target that is pointed at from below.
            h.motionY -= 0.25f;
            y += h.motionY;
            if (y < m_target[1]) {
                y = m_target[1];
                h.motionY = 3.0f;
            }
            break;
        case 3:
            // The aim swipe: leftwards and down, then back to the target.
            h.motionX -= 0.12f;
            h.motionY += 0.04f;
            if (x >= m_target[0] - 120.0f) {
                if (h.motionX < 0.0f) {
                    x += h.motionX;
                    y += h.motionY;
                    // Fully visible for the first 90 units of the swipe, then fading to nothing at
                    // 120, where the next swipe begins.
                    m_basePopup->a = std::clamp(4.0f + (x - m_target[0]) / 30.0f, 0.0f, 1.0f);
                } else {
                    // During the wait the pointer stays invisible until the speed is down to 3 and
                    // is fully shown at 2.
                    m_basePopup->a = std::clamp(3.0f - h.motionX, 0.0f, 1.0f);
                }
            } else {
                x = m_target[0];
                y = m_target[1];
                if (h.category == 1 && (h.step == 4 || h.step == 7)) {
                    // The first battle's aim hints swipe at three heights in turn.
                    static constexpr float kRows[3] = {0.0f, -100.0f, 100.0f};
                    // Swipe 0 runs at the target's height, swipe 1 starts 100 units above it and
                    // swipe 2 100 below.
                    y += kRows[m_swipes % 3];
                }
                ++m_swipes;
                h.motionX = 7.2f;
                h.motionY = -2.4f;
                m_basePopup->a = 0.0f;
            }
            // Out of the way while the sling is active, so the hint does not cover the player's
            // own aiming.
            fightui::show(m_basePopup, !fightSling().m_active);
            break;
        case 4:
        case 5: {
            // Motion 4 swipes to the right and 5 to the left; multiplying by this sign lets both
            // share the same tests.
            const float dir = h.motion == 4 ? 1.0f : -1.0f;
            h.motionX += 0.2f * dir;
            if ((x - m_target[0]) * dir > 400.0f) {
                x = m_target[0] - 200.0f * dir;
                // The negative speed serves as a waiting time: rising by 0.2 a call, it takes 50
                // calls to reach 0 before the pointer moves again.
                h.motionX = -10.0f * dir;
            }
            if (h.motionX * dir <= 0.0f) {
                // In the last 10 calls of the wait the pointer fades in and shrinks from double
                // size to its normal size, like a finger coming down.
                const float alpha = std::clamp(h.motionX * dir + 2.0f, 0.0f, 1.0f);
                m_basePopup->a = alpha;
                m_basePopup->scale = 2.0f - alpha;
            } else {
                x += h.motionX;
                // Moves from 200 units before the target to 400 beyond it, fading over the last
                // 100.
                m_basePopup->a = std::clamp(4.0f + (m_target[0] - x) * dir * 0.01f, 0.0f, 1.0f);
            }
            m_basePopup->rotation = 1.8849558f;
            break;
        }
        default:
            // Motion 6: along the mana bar with the fill, bobbing over it.
            x = m_target[0];
            h.motionY += 0.1f;
            y += h.motionY;
            if (y > m_target[1]) {
                y = m_target[1];
                h.motionY = -1.0f;
            }
            break;
    }
    m_basePopup->x = x - screen.uiWidth * 0.5f;
    m_basePopup->y = y - screen.uiHeight * 0.5f;
}

void StateGameTutorialBubble::update(float dt)
{
    TutorialHint& h = g_hint;
    // Counts from the hint's start; touchDown() uses it to ignore early taps and touchUp() to
    // space the toasts.
    h.time += dt;
    // The screens below advance the animations in their own update; with
    // none of them running (a held battle) the hint does it, or its slide
    // and fades would stand still.
    if (!keepBelowAlive(dt)) {
        if (f::UIAnimList* list = uiAnimList()) {
            list->update(dt);
        }
    }
    // A finished hide animation took the state away.
    if (f::StateMachine::findInStack(Id) < 0) {
        return;
    }
    // Normally the hide animation removes the state. If neither container is in the list any more,
    // nobody else would, so it is done here.
    if (h.closing != 0) {
        const f::UIAnimList* list = uiAnimList();
        if (list == nullptr || (!list->contains(m_basePopup) && !list->contains(m_baseBubble))) {
            h.closing = 0;
            f::StateMachine::removeFromStack(Id, false);
        }
        return;
    }
    // An exact match, so each page's text is set once; touchUp() winds the counter back to 2 for
    // the next page.
    if (h.pages > 0 && h.frames == TextFrame) {
        setPageText();
    }
    if (h.popup > 0) {
        // The target is brought up to date first, so the pointer moves towards where it is now.
        followTarget();
        movePointer();
        if (h.dismiss > 0 && h.frames == h.dismiss) {
            // This path returns before the regular increment, so the count moves on here;
            // otherwise a refused close would be tried again at the same count.
            ++h.frames;
            close();
            return;
        }
    }
    ++h.frames;
    // A hint that holds the battle still and never closes by itself would
    // halt the battle for good once its ask is met (1/2: the card is
    // picked): it goes when its condition holds.
    if (h.dismiss == -1 && holdsBattle()) {
        Condition condition = g_bubbleCondition != nullptr ? g_bubbleCondition : &defaultBubbleCondition;
        if (condition(h)) {
            close();
            return;
        }
    }
    if (h.dismiss == -2) {
        Condition condition = g_bubbleCondition != nullptr ? g_bubbleCondition : &defaultBubbleCondition;
        if (condition(h)) {
            // Stops the condition from being asked again and keeps a tap from closing the hint a
            // second time.
            h.dismiss = -1;
            close();
        }
    }
}

void StateGameTutorialBubble::followTarget()
{
    const TutorialHint& h = g_hint;
    if (h.category == 4 && h.step == 19) {
        float at[2];
        // Without the deck tab the last known point is kept.
        if (hubDeckCardPoint(at)) {
            m_target[0] = at[0];
            m_target[1] = at[1];
        }
        return;
    }
    if (h.motion != 6) {
        return;
    }
    // The end of the filled mana on the bar, 38 units above it.
    StateProtoFootball* screen = battleScreen();
    const Match* m = battleRunner().currentMatch();
    float left = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    if (screen == nullptr || m == nullptr || !screen->manaBarSpan(left, y, width)) {
        return;
    }
    // A local index outside the player array, such as -1, falls back to player 0 and keeps the
    // access below in range.
    const int32_t local = m->localPlayer >= 0 && m->localPlayer < Match::MAX_PLAYERS ? m->localPlayer : 0;
    const int32_t total = BattleConfig::getManaTotal();
    const int32_t mana = total > 0 ? std::clamp(m->players[local].mana, 0, total) : 0;
    // With 5 of 10 mana on a bar starting at 100 and 200 wide, the pointer stands at 100 - 3 + 100
    // = 197. A total of 0 counts as an empty bar, which avoids a division by zero.
    const float share = total > 0 ? static_cast<float>(mana) / static_cast<float>(total) : 0.0f;
    m_target[0] = left - 3.0f + share * width;
    m_target[1] = y - 38.0f;
}

void StateGameTutorialBubble::render()
{
    if (m_root == nullptr) {
        return;
    }
    const f::ScreenMetrics& screen = f::g_screenMetrics;
    f::Draw2D::begin(13, screen.uiScale);
    // Drawn before the tree, so the veil darkens the screen below but not the bubble or the
    // pointer.
    if (const float veil = veilAlpha(); veil > 0.0f) {
        f::Draw2D::drawRect(f::Vector3{screen.uiWidth * 0.5f, screen.uiHeight * 0.5f, 0.0f},
                            f::Size2{screen.uiWidth, screen.uiHeight}, f::Color{0.0f, 0.0f, 0.0f, veil});
    }
    f::UINode::render(m_root, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

// A negative below value is the hint's request to stop the battle; it has an effect only with the
// battle screen on the stack.
bool StateGameTutorialBubble::holdsBattle() const
{
    return g_hint.below < 0 && f::StateMachine::findInStack(BattleScreenId) >= 0;
}

// Updates what lies under the hint and returns true when a screen's own update ran. On false,
// update() has to advance the animations itself. The order matters: a screen named by the hint
// comes first, then the held battle, then whatever would receive the taps.
bool StateGameTutorialBubble::keepBelowAlive(float dt)
{
    const TutorialHint& h = g_hint;
    if (h.below >= 0 && f::StateMachine::findInStack(h.below) >= 0) {
        f::StateMachine::getState(h.below)->update(dt);
        return true;
    }
    if (holdsBattle()) {
        // The battle waits behind the hint: its world moves on without the
        // match's ticks (settling bodies only where the hint asks), and the
        // camera and particles keep going.
        Match* m = battleRunner().currentMatch();
        if (m != nullptr && m->world != nullptr) {
            if (h.idleWorld != 0) {
                m->world->advanceIdle();
            } else {
                m->world->advanceFrame();
            }
            updateBattleEffects(dt);
        }
        // The world moved but the battle screen's update did not run, so the animations are left
        // to the caller.
        return false;
    }
    if (f::StateI* below = passTarget()) {
        below->update(dt);
        return true;
    }
    return false;
}

// The battle screen takes the taps whenever it is on the stack, even if the hint names another
// state; after it come the named state and then the hub. Null means there is nobody to pass a
// touch to.
f::StateI* StateGameTutorialBubble::passTarget() const
{
    if (f::StateMachine::findInStack(BattleScreenId) >= 0) {
        return f::StateMachine::getState(BattleScreenId);
    }
    const int32_t below = g_hint.below;
    if (below >= 1 && f::StateMachine::findInStack(below) >= 0) {
        return f::StateMachine::getState(below);
    }
    if (f::StateMachine::findInStack(HubId) >= 0) {
        return f::StateMachine::getState(HubId);
    }
    return nullptr;
}

bool StateGameTutorialBubble::onTarget(float x, float y) const
{
    if (g_hint.target != nullptr) {
        // The node is tested with the raw touch position; without a node the touch is scaled to UI
        // units first, because the target point is kept in those.
        return g_hint.target->containsScreenPoint(x, y);
    }
    const float scale = f::g_screenMetrics.uiScale;
    const float dx = x * scale - m_target[0];
    const float dy = y * scale - m_target[1];
    // Compares squares to save the root: 30 across and 40 down is exactly 50 and still counts.
    return dx * dx + dy * dy <= 50.0f * 50.0f;
}

void StateGameTutorialBubble::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    const TutorialHint& h = g_hint;
    m_downTarget = nullptr;
    // Mode 0 keeps the touch to the hint and passes nothing on. A press in the first 0.35 seconds
    // does not count, so a tap meant for the screen before does not skip the text.
    if (h.touchMode == 0) {
        m_pressed = h.time >= 0.35f;
        return;
    }
    // Mode 2 accepts the target alone; the other passing modes accept a press anywhere.
    if (h.touchMode == 2 && !onTarget(static_cast<float>(x), static_cast<float>(y))) {
        return;
    }
    m_pressed = true;
    // Remembered for the whole gesture, so the moves and the release go to the screen that got the
    // press.
    m_downTarget = passTarget();
    if (m_downTarget != nullptr) {
        m_downTarget->touchDown(id, x, y, pressure);
    }
}

void StateGameTutorialBubble::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    if (m_pressed && m_downTarget != nullptr) {
        m_downTarget->touchMove(id, x, y, dx, dy, pressure);
    }
}

void StateGameTutorialBubble::touchUp(int32_t id, int32_t x, int32_t y)
{
    TutorialHint& h = g_hint;
    if (!m_pressed) {
        if (h.touchMode == 2 && (h.category == 2 || h.category == 3) && h.step != 14 &&
            h.time - m_lastToast >= ToastInterval) {
            // The off-target hint toast, at most every 2 s.
            m_lastToast = h.time;
            ++m_toasts;
            ToastQueue::show(1, Localization::getTextByIndex(OffTargetText).c_str());
        }
        return;
    }
    m_pressed = false;
    // The press is cleared before the release is passed on, because the screen below may react by
    // closing or changing this hint.
    f::StateI* passed = m_downTarget;
    m_downTarget = nullptr;
    // In mode 2 the release has to land on the target too; sliding off it cancels the tap for the
    // hint.
    if (h.touchMode == 2 && !onTarget(static_cast<float>(x), static_cast<float>(y))) {
        return;
    }
    // The screen below acts first, so a condition tested further down already sees the result of
    // the tap.
    if (passed != nullptr) {
        passed->touchUp(id, x, y);
    }
    // With three pages the first two taps turn the page and the third goes on to the closing
    // rules. The old text is hidden now and setPageText() brings the box back with the new one.
    if (h.page + 1 < h.pages) {
        ++h.page;
        h.frames = 2;
        showBubbleBox(false);
        return;
    }
    // -1 is not closed by taps, -2 needs its condition met at this moment, and the other values
    // close on the tap.
    if (h.dismiss == -1) {
        return;
    }
    if (h.dismiss == -2) {
        Condition condition = g_bubbleCondition != nullptr ? g_bubbleCondition : &defaultBubbleCondition;
        if (!condition(h)) {
            return;
        }
    }
    close();
}

// Lets the state registry create the bubble by its Id, so it belongs in the start-up before a hint
// is pushed.
void registerTutorialStates() { setStateFactory(StateGameTutorialBubble::Id, &createBubbleState); }

}  // namespace kv
