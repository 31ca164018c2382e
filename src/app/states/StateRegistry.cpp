#include "app/states/StateRegistry.h"

#include "app/states/StandInStates.h"
#include "menus/misc/StateWait.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"

#include <string>

namespace kv {

namespace {

// States are built in the order of these rows. The ids index g_stateFactories directly, so each
// must be at least 0 and below StateCount.
const StateRegistration kStateRegistrations[] = {
    {0, "kv::StateMain"},
    {34, "kv::StateLogin"},
    {35, "kv::StateWait"},
    {1, "kv::StateMenuCardInfo"},
    {2, "kv::StateMenuCardUpgrade"},
    {3, "kv::StateMenuStoryScroll"},
    {24, "kv::StateMenuPopupGems"},
    {25, "kv::StateMenuPopupSelectUnit"},
    {5, "kv::StateMenuChestReward"},
    {6, "kv::StateMenuChestInfo"},
    {9, "kv::StateMenuArenaInfo"},
    {10, "kv::StateMenuArenaUpgrade"},
    {11, "kv::StateMenuPlayerLevelUp"},
    {12, "kv::StateMenuReceivedDonations"},
    {7, "kv::StateMenuClanPopup"},
    {8, "kv::StateMenuFriendScores"},
    {13, "kv::StateMenuPlayerInfo"},
    {14, "kv::StateMenuClanInfo"},
    {15, "kv::StateMenuClanCreate"},
    {16, "kv::StateMenuClanSearch"},
    {17, "kv::StateMenuClanRegion"},
    {18, "kv::StateMenuClanConfirmKick"},
    {19, "kv::StateMenuAvatarSelectMask"},
    {20, "kv::StateMenuOptions"},
    {21, "kv::StateMenuOptionsLanguage"},
    {22, "kv::StateMenuDevice"},
    {23, "kv::StateMenuDeviceResponse"},
    {49, "kv::StateMenuCheats"},
    {26, "kv::StateMenuShopConfirm"},
    {52, "kv::StateMenuPopupMissingGold"},
    {53, "kv::StateMenuPopupMissingGems"},
    {54, "kv::StateMenuPopupReceivedFreeGems"},
    {55, "kv::StateMenuPopupOpenPvpTrialEgg"},
    {56, "kv::StateMenuPopupBuyChallengeTries"},
    {27, "kv::StateMenuInbox"},
    {36, "kv::StateUserCollision"},
    {30, "kv::StateGameMatchMake"},
    {31, "kv::StateGamePreMatch"},
    {32, "kv::StateGameCheat"},
    {33, "kv::StateGameTutorialBubble"},
    {50, "kv::StateMenuNews"},
    {51, "kv::StateMenuLeaderboard"},
    {57, "kv::StateMenuAchievements"},
    {58, "kv::StateMenuPopupSelectClanIcon"},
    {59, "kv::StateMenuFriendlyChallenge"},
    {60, "kv::StateMenuAccountAlreadyBound"},
    {61, "kv::StateMenuPopupReminder"},
    {62, "kv::StateMenuSpecialOffer"},
    {63, "kv::StateMenuSeasonEnd"},
    {64, "kv::StateMenuFreeEggBoost"},
    {65, "kv::StateMenuChestSlotsFull"},
    {66, "kv::StateMenuPopup2V2Type"},
    {4, "kv::StateMenuProfile"},
    {28, "kv::StateGameResults"},
    {29, "kv::StateGameLoading"},
    {45, "kv::StateProtoFootball"},
#if KV_DEBUG_COMMANDS
    {41, "kv::StateWidgetGallery"},
#endif
    {48, "kv::StateConfirmExit"},
};

// Null means that no module has set a factory for the id.
StateFactory g_stateFactories[StateCount] = {};
f::UIAnimList* g_uiAnimList = nullptr;
MyTransitionRenderer g_fadeRenderer;

// The position is the rectangle's centre, not its corner, as the call in
// MyTransitionRenderer::render shows.
void drawFadeRectWith2D(float cx, float cy, float w, float h, float r, float g, float b, float a)
{
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::Draw2D::drawRect(f::Vector3{cx, cy, 0.0f}, f::Size2{w, h}, f::Color{r, g, b, a});
    f::Draw2D::end();
}

MyTransitionRenderer::RectDrawer g_fadeRectDrawer = drawFadeRectWith2D;

f::StateI* makeRegisteredState(int32_t id, const char* className)
{
    if (StateFactory factory = g_stateFactories[id]) {
        if (f::StateI* state = factory(id, className)) {
            return state;
        }
    }
    switch (id) {
        case StateGameCheat::Id:
            return new StateGameCheat();
        case StandInResultsState::Id:
            return new StandInResultsState();
        default:
            break;
    }
    for (int32_t popup : StandInPopupState::Ids) {
        if (popup == id) {
            return new StandInPopupState(id, className);
        }
    }
    return new StandInState(id, className);
}

}  // namespace

namespace {

// The state being built while states register (their layouts look their
// texts up then), else the state on top: where a missing text shows.
const char* g_loadingState = nullptr;

std::string screenOfMissingText()
{
    // While states are being built the top of the stack says nothing about them, so the name of
    // the one in progress wins.
    if (g_loadingState != nullptr) {
        return std::string("loading ") + g_loadingState;
    }
    const int32_t top = f::StateMachine::topStateId();
    for (const StateRegistration& entry : kStateRegistrations) {
        if (entry.id == top) {
            return entry.className;
        }
    }
    // Reached when the top id is not in the table: a negative id, with nothing on the stack, gives
    // "start-up", and an unlisted id such as 46 gives "state 46".
    return top < 0 ? "start-up" : "state " + std::to_string(top);
}

}  // namespace

const StateRegistration* stateRegistrations(int32_t& count)
{
    count = static_cast<int32_t>(sizeof kStateRegistrations / sizeof kStateRegistrations[0]);
    return kStateRegistrations;
}

void setStateFactory(int32_t id, StateFactory factory)
{
    if (id >= 0 && id < StateCount) {
        g_stateFactories[id] = factory;
    }
}

f::UIAnimList* uiAnimList() { return g_uiAnimList; }

void createStates()
{
    // Frees the list of an earlier run; on the first call the pointer is null and the delete does
    // nothing.
    delete g_uiAnimList;
    g_uiAnimList = new f::UIAnimList();
    g_uiAnimList->speed = 5.0f;
    f::StateMachine::init(StateCount);
    // Set before the loop, since the states look up their texts while they are being built and
    // registered.
    Localization::setScreenNamer(screenOfMissingText);
    for (const StateRegistration& entry : kStateRegistrations) {
        // Names the state for missing texts during its construction and its registration, both of
        // which happen in the next statement.
        g_loadingState = entry.className;
        f::StateMachine::registerState(entry.id, makeRegisteredState(entry.id, entry.className));
    }
    // From here on a missing text is reported under the state on top.
    g_loadingState = nullptr;
    f::StateMachine::setTransitionRenderer(&g_fadeRenderer);
    if (f::ResourcePack::isValid(2, false)) {
        f::StateMachine::pushInitial(StateIdLogin);
    } else {
        // Without the texture pack nothing can be drawn past this screen.
        if (auto* wait = dynamic_cast<StateWait*>(f::StateMachine::getState(StateIdWait))) {
            wait->setMode(1);
        }
        f::StateMachine::pushInitial(StateIdWait);
    }
}

void destroyStates()
{
    // States are unloaded first, while the animation list still exists, and deleted only at the
    // end.
    f::StateMachine::unloadAll();
    if (g_uiAnimList != nullptr) {
        g_uiAnimList->clear();
        delete g_uiAnimList;
        // Set to null so that uiAnimList does not hand out the freed list and a later createStates
        // does not delete it twice.
        g_uiAnimList = nullptr;
    }
    // Nodes queued for deletion go before the states that own their trees.
    f::UINode::processDeferred();
    f::StateMachine::deleteAllStates();
    f::StateMachine::setTransitionRenderer(nullptr);
}

void resetStates()
{
    // Unlike destroyStates, this keeps the list and the state objects and only renews what they
    // have loaded.
    if (g_uiAnimList != nullptr) {
        g_uiAnimList->clear();
    }
    f::StateMachine::unloadAll();
    // Nodes queued by the unload are freed before the reload builds new trees.
    f::UINode::processDeferred();
    f::StateMachine::reloadAll();
}

void MyTransitionRenderer::render(int32_t flag, float progress)
{
    if (flag == 1) {
        return;
    }
    const float w = f::g_screenMetrics.uiWidth;
    const float h = f::g_screenMetrics.uiHeight;
    // A black rectangle over the whole screen, with the progress as its opacity. For a screen of
    // 800 by 600 the centre is 400, 300; at 0 nothing is darkened, and at 1 the screen is black.
    g_fadeRectDrawer(w * 0.5f, h * 0.5f, w, h, 0.0f, 0.0f, 0.0f, progress);
}

void MyTransitionRenderer::setRectDrawer(RectDrawer drawer)
{
    // Null brings the default back, so the drawer is never null and render can call it untested.
    g_fadeRectDrawer = drawer != nullptr ? drawer : drawFadeRectWith2D;
}

}  // namespace kv
