/*
 * Connects the menu tutorial guide to the live hub, and tells the tutorial bubble where its hub
 * hints point. A view object answers the guide's questions by reading the state machine, the hub,
 * its tab screens and the player's home at the moment of the call, and turns the guide's orders
 * into bubble, tab and tooltip calls. The bubble comes back here for positions: hubHintTarget()
 * when a hint is placed, hubDeckCardPoint() while the card list may still move. The hub, its
 * screens and the home can each be absent, so the lookups return null and their users fall back to
 * a neutral value.
 */
#include "app/tutorial/HubGuide.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/tutorial/StateGameTutorialBubble.h"
#include "engine/ui/UIText.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/text/String.h"
#include "foundation/localisation/Localization.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/frame/MenuState.h"
#include "menus/guide/TutorialGuide.h"
#include "menus/hub/StateMain.h"
#include "screens/ScreenServices.h"
#include "screens/bars/NavBarMain.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/deck/ScreenDeck.h"
#include "screens/main/ChestManager.h"
#include "screens/main/ScreenMain.h"
#include "screens/UICard.h"

namespace kv {

namespace {

// Indexes for Localization::getTextByIndex. The trophy and squad texts are pairs joined into one
// tip; the crown text serves both showTip() and the end of the tutorial.
constexpr int32_t kTrophyText = 573;
constexpr int32_t kTrophyMoreText = 1853;
constexpr int32_t kSquadText = 579;
constexpr int32_t kSquadMoreText = 580;
constexpr int32_t kCrownText = 907;
constexpr int32_t kFreeChestText = 908;

// Returns a std::string of its own, so the callers can join texts with + and keep the result.
std::string text(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

// Gives null without a hub, and also when the tab holds no screen or one of another type, because
// the dynamic_cast checks the real type. Callers have to test the result.
template <typename Screen>
Screen* hubScreen(int32_t tab)
{
    StateMain* hub = StateMain::instance();
    return hub != nullptr ? dynamic_cast<Screen*>(hub->getTabEntry(tab).screen) : nullptr;
}

// Null until the client logic exists and has a home; chests() and the view's getters build on this
// check.
const LogicGameHome* home()
{
    const ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

const LogicClientHome* chests()
{
    const LogicGameHome* game = home();
    return game != nullptr ? game->getClientHome() : nullptr;
}

// Holds no data: each answer is read afresh, so nothing goes stale when the hub or the home is
// replaced between two calls.
class HubGuideView : public TutorialGuide::View {
public:
    int32_t topState() override { return f::StateMachine::topStateId(); }
    bool onStack(int32_t state) override { return f::StateMachine::findInStack(state) >= 0; }
    bool transitioning() override { return f::StateMachine::isTransitioning(); }
    int32_t tab() override
    {
        StateMain* hub = StateMain::instance();
        return hub != nullptr ? hub->currentTab() : -1;
    }
    // Compares the scroll with its target only, so it can be true at a place that is not the
    // current tab's own position; resting() adds that test.
    bool settled() override
    {
        StateMain* hub = StateMain::instance();
        return hub != nullptr && std::fabs(hub->scrollCurrent() - hub->scrollTarget()) <= 0.1f;
    }
    // Wider tolerance than settled(), but the page must not be under a finger: with 0.15 left to
    // scroll the hub is idle and not yet settled.
    bool idle() override
    {
        StateMain* hub = StateMain::instance();
        return hub != nullptr && !hub->pageDragged() && std::fabs(hub->scrollCurrent() - hub->scrollTarget()) <= 0.2f;
    }
    // settled() has to come first: it is false without a hub, which keeps the second half from
    // using a null pointer.
    bool resting() override
    {
        StateMain* hub = StateMain::instance();
        return settled() && std::fabs(hub->scrollCurrent() - hub->tabScrollPosition(hub->currentTab())) <= 0.1f;
    }
    // The hub has no shortcut mode of its own: every tab change pages.
    bool pagedToTab() override { return true; }
    void selectTab(int32_t tab) override
    {
        if (StateMain* hub = StateMain::instance()) {
            hub->selectTab(tab);
        }
    }
    void setTabsLocked(bool locked) override
    {
        if (StateMain* hub = StateMain::instance()) {
            hub->setTabSwitchLocked(locked);
        }
    }
    // Without a home the three chest counts read 0, the same as a home with no such chests.
    int32_t chestsWaiting() override { return chests() != nullptr ? chests()->getWaitingChestCount() : 0; }
    int32_t chestsUnlocking() override { return chests() != nullptr ? chests()->getUnlockingChestCount() : 0; }
    int32_t chestsUnlocked() override { return chests() != nullptr ? chests()->getUnlockedChestCount() : 0; }
    int32_t deckCount() override { return screenServices().deckCardCount(); }
    int32_t battles() override { return screenServices().battleCount(); }
    // 1 stands for the alternative path; a home or record that is not there yet counts as the
    // ordinary path, 0.
    int32_t variant() override
    {
        const LogicGameHome* game = home();
        const LogicTutorialProgress* record = game != nullptr ? game->getTutorialProgress() : nullptr;
        return record != nullptr && record->isAlternativePath() ? 1 : 0;
    }
    bool avatarNamed() override { return !screenServices().avatarNameEmpty(); }
    // -1 means the card is not in the deck or there is no deck to ask, so it must not be taken for
    // a level.
    int32_t deckCardLevel(int32_t unit) override
    {
        const LogicGameHome* game = home();
        const LogicSpellDeck* deck = game != nullptr ? game->getSpellDeck() : nullptr;
        const LogicSpell* card = deck != nullptr ? deck->getSpellByData(unit) : nullptr;
        return card != nullptr ? card->getLevel() : -1;
    }
    bool cardPicked() override
    {
        const ScreenDeck* deck = hubScreen<ScreenDeck>(TutorialGuide::DeckTab);
        return deck != nullptr && deck->pickedRow() != 0;
    }
    bool swapRunning() override
    {
        const ScreenDeck* deck = hubScreen<ScreenDeck>(TutorialGuide::DeckTab);
        return deck != nullptr && deck->swapState() != ScreenDeck::Idle;
    }
    int32_t cardMenuUnit() override
    {
        const StateMenuCardInfo* menu = cardMenu();
        return menu != nullptr ? menu->shownCard() : -1;
    }
    // Looks at the button's own Hidden flag; a hidden parent would not be noticed.
    bool cardMenuUseShown() override
    {
        StateMenuCardInfo* menu = cardMenu();
        const f::UINode* use = menu != nullptr ? menu->root()->findChild("USE", false) : nullptr;
        return use != nullptr && (use->flags & f::UINode::Hidden) == 0;
    }
    // The hint's data outlives the bubble's time on the stack, so the stack is asked first and the
    // step is reported only while the bubble is there.
    int32_t bubbleId() override
    {
        return onStack(TutorialGuide::BubbleState) ? StateGameTutorialBubble::getHint().step : TutorialGuide::None;
    }
    // The parameters shift their meaning on the way: step becomes the hint's category and id its
    // step, which is what bubbleId() reports back. show() only prepares the hint; the push has to
    // follow it, because entering the state builds the layout from the prepared data.
    void showBubble(int32_t step, int32_t id, bool push) override
    {
        StateGameTutorialBubble::show(step, id);
        if (push) {
            f::StateMachine::push(TutorialGuide::BubbleState, 1);
        }
    }
    void closeBubble() override { StateGameTutorialBubble::close(); }
    void popTop() override { f::StateMachine::pop(); }
    void setBubbleTarget(int32_t value) override { StateGameTutorialBubble::getHint().motion = value; }
    void setBubbleMotion(int32_t mode) override { StateGameTutorialBubble::setMotion(mode); }
    void showTip(int32_t which) override
    {
        TooltipRequest tip;
        // Side and offset for the trophies and squad tips; the crown branch replaces them with its
        // own.
        tip.side = 4;
        tip.offset[1] = 30.0f;
        if (which == TutorialGuide::TrophiesTip) {
            StateMain* hub = StateMain::instance();
            tip.at = hub != nullptr ? hub->resourceBar().node("TROPHIES") : nullptr;
            tip.text = f::Ui::parseRichText(text(kTrophyText) + "\n\n" + text(kTrophyMoreText));
        } else if (which == TutorialGuide::SquadTip) {
            const ScreenDeck* deck = hubScreen<ScreenDeck>(TutorialGuide::DeckTab);
            tip.at = deck != nullptr ? deck->squadTrophiesNode() : nullptr;
            tip.text = f::Ui::parseRichText(text(kSquadText) + "\n\n" + text(kSquadMoreText));
        } else {
            const ScreenMain* main = hubScreen<ScreenMain>(TutorialGuide::MainTab);
            tip.at = main != nullptr ? main->crownPanel() : nullptr;
            tip.text = text(kCrownText);
            tip.side = 1;
            tip.offset[0] = -10.0f;
            tip.offset[1] = -15.0f;
        }
        // A tip whose node was not found is dropped, since it would have nothing to point at.
        if (tip.at != nullptr) {
            screenServices().showTooltip(tip);
        }
    }
    void completeStep() override { screenServices().completeTutorialStep(); }

private:
    // The instance is used only while its state is on the stack, so a card menu that is not open
    // counts as none.
    static StateMenuCardInfo* cardMenu()
    {
        return f::StateMachine::findInStack(StateMenuCardInfo::Id) >= 0 ? StateMenuCardInfo::instance() : nullptr;
    }
};

// Created on first use and shared by both entry points; one object is enough because it carries no
// state.
HubGuideView& view()
{
    static HubGuideView guideView;
    return guideView;
}

// The state must be a MenuState and also be on the stack, so a menu that exists without being open
// yields null. With a parent the search runs in two steps, which picks the button under that
// parent when the name could occur elsewhere in the tree.
f::UINode* stateNode(int32_t state, const char* parent, const char* name)
{
    auto* menu = dynamic_cast<MenuState*>(f::StateMachine::getState(state));
    if (menu == nullptr || f::StateMachine::findInStack(state) < 0) {
        return nullptr;
    }
    f::UINode* from = parent != nullptr ? menu->root()->findChild(parent, false) : menu->root();
    return from != nullptr ? from->findChild(name, false) : nullptr;
}

// The home decides which slot is filled and the chest manager supplies its panel, so both must use
// the same slot numbers. The lowest filled slot wins: with slot 0 empty and slot 1 filled, the
// panel of slot 1 is returned.
f::UINode* firstChestSlot()
{
    const ScreenMain* main = hubScreen<ScreenMain>(TutorialGuide::MainTab);
    const LogicClientHome* slots = chests();
    if (main == nullptr || slots == nullptr) {
        return nullptr;
    }
    for (int32_t slot = 0; slot < ChestManager::SlotCount; ++slot) {
        if (slots->getChestSlot(slot) != nullptr) {
            return chestManager().slot(slot).panel;
        }
    }
    return nullptr;
}

// The deck slot showing a unit (-1: an empty slot).
f::UINode* deckSlotOf(int32_t unit)
{
    const ScreenDeck* deck = hubScreen<ScreenDeck>(TutorialGuide::DeckTab);
    if (deck == nullptr) {
        return nullptr;
    }
    // The list may be shorter than the deck; slots past its end count as empty. With two filled
    // entries, a search for -1 gives slot 2.
    const std::vector<CardEntry>& entries = deck->deckEntries();
    for (int32_t slot = 0; slot < ScreenDeck::DeckSlots; ++slot) {
        const int32_t shown = slot < static_cast<int32_t>(entries.size()) ? entries[static_cast<size_t>(slot)].unitId : -1;
        if (shown == unit || (unit < 0 && shown < 0)) {
            return deck->deckSlot(slot);
        }
    }
    return nullptr;
}

}  // namespace

// Cases are keyed by category * 1000 + step, so category 21 with step 46 is 21046; steps must stay
// below 1000. A return of false leaves the point untouched and tells the bubble to place the hint
// by its battle rules. Offsets are in UI units with y growing downwards, so a negative dy points
// above the node.
bool hubHintTarget(int32_t category, int32_t step, f::UINode*& node, float at[2])
{
    float dx = 0.0f;
    float dy = 0.0f;
    node = nullptr;
    switch (category * 1000 + step) {
        case 2013:
        case 3016:
        case 11034:
        case 11035:
        case 21046:
        case 21047:
            node = firstChestSlot();
            dx = 45.0f;
            dy = -40.0f;
            break;
        case 2014:
            // During the tutorial the unlock mode's OK does nothing; where the
            // chest can be enhanced its enhance button starts the unlock.
            node = stateNode(TutorialGuide::ShopConfirmState, "BASE", "BUTTON_ENHANCE");
            // The OK button is the fallback both when the enhance button does not exist and when
            // it is hidden.
            if (node == nullptr || (node->flags & f::UINode::Hidden) != 0) {
                node = stateNode(TutorialGuide::ShopConfirmState, "BASE", "BUTTON_OK");
            }
            dx = 15.0f;
            dy = -70.0f;
            break;
        case 21048:
            node = stateNode(TutorialGuide::ShopConfirmState, nullptr, "BUTTON_ENHANCE");
            dy = -50.0f;
            break;
        case 4019: {
            // A pseudo node: the first collection card, the list brought to rest at its top.
            ScreenDeck* deck = hubScreen<ScreenDeck>(TutorialGuide::DeckTab);
            if (deck == nullptr) {
                break;
            }
            // The scroll is stopped before the cell is read, or the point would belong to a list
            // still in motion. No node is handed out, so the bubble tests taps by their distance
            // from this point.
            deck->stopListScroll();
            const f::Vector3 cell = deck->getCardCellPosition(0);
            at[0] = cell.x + 15.0f;
            at[1] = cell.y - 70.0f;
            return true;
        }
        case 4020:
            node = stateNode(TutorialGuide::CardMenuState, nullptr, "USE");
            dy = -40.0f;
            break;
        case 5024:
            node = stateNode(TutorialGuide::CardMenuState, nullptr, "UPGRADE");
            dy = -40.0f;
            break;
        case 4021:
            // -1 asks for the first empty slot, where the picked card is to go.
            node = deckSlotOf(-1);
            dy = -60.0f;
            break;
        case 5023:
            node = deckSlotOf(19);
            dy = -60.0f;
            break;
        case 31059:
        case 31060: {
            // The crown chest stands on its panel beside the page.
            const ScreenMain* main = hubScreen<ScreenMain>(TutorialGuide::MainTab);
            // Both hints have category 31, so the step alone decides: 59 searches the page for the
            // free chest, 60 the crown panel for the crown chest.
            f::UINode* holder = main == nullptr ? nullptr : step == 59 ? main->page() : main->crownPanel();
            node = holder != nullptr ? holder->findChild(step == 59 ? "CHESTFREE" : "CHESTCROWN", false) : nullptr;
            dy = -70.0f;
            break;
        }
        default:
            return false;
    }
    // Still true when the node cannot be found: the hint does belong to the hub, and false would
    // send it through the battle rules. The pointer then stands at the fixed point 100, 100.
    if (node == nullptr) {
        at[0] = at[1] = 100.0f;
        return true;
    }
    // For 2013 with the slot's panel at 300, 500 the pointer goes to 345, 460.
    const f::Vector3 p = node->getWorldPosition();
    at[0] = p.x + dx;
    at[1] = p.y + dy;
    return true;
}

// Uses the same offsets as hint 4019, so the pointer does not jump when following takes over from
// the first placement. Unlike that case it leaves the scrolling alone, as it is asked again while
// the list moves.
bool hubDeckCardPoint(float at[2])
{
    const ScreenDeck* deck = hubScreen<ScreenDeck>(TutorialGuide::DeckTab);
    if (deck == nullptr) {
        return false;
    }
    const f::Vector3 cell = deck->getCardCellPosition(0);
    at[0] = cell.x + 15.0f;
    at[1] = cell.y - 70.0f;
    return true;
}

// Runs when the bubble closes the tutorial's last hint. Each part stands alone: a missing page,
// chest node or hub skips its own tip or badge and the rest still happens.
void showTutorialEndOnHub()
{
    const ScreenMain* main = hubScreen<ScreenMain>(TutorialGuide::MainTab);
    f::UINode* page = main != nullptr ? main->page() : nullptr;
    f::UINode* freeNode = page != nullptr ? page->findChild("CHESTFREENODE", false) : nullptr;
    TooltipRequest free;
    free.at = freeNode != nullptr ? freeNode->findChild("CHESTFREE", false) : nullptr;
    free.text = text(kFreeChestText);
    free.side = 1;
    free.offset[1] = -30.0f;
    TooltipRequest crown;
    crown.at = main != nullptr ? main->crownPanel() : nullptr;
    crown.text = text(kCrownText);
    crown.side = 1;
    crown.offset[0] = -10.0f;
    crown.offset[1] = -15.0f;
    // Goes over pointers, so the two requests are not copied into the list.
    for (const TooltipRequest* tip : {&free, &crown}) {
        if (tip->at != nullptr) {
            screenServices().showTooltip(*tip);
        }
    }
    // The social tab's badges wait for the tutorial's end: they show now.
    if (StateMain* hub = StateMain::instance()) {
        hub->navBar().refreshSocialBadge(false, false, false);
    }
}

void runHubGuide(int32_t step) { TutorialGuide::update(view(), step); }
// Uses the same view as the per-frame update, so a tap is judged by the same live readings.
bool hubGuidePlayTapped(int32_t step) { return TutorialGuide::onPlayTapped(view(), step); }

}  // namespace kv
