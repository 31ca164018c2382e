/*
 * Runs the hub's main tab: it finds the page's nodes, builds the chest widgets, binds the taps and
 * paces two background refreshes. Loading creates the widgets and hands the same pointers to the
 * process-wide chest manager, so both sides hold them until unload clears both. Each update runs
 * the clan and social timers, then the chest manager, then the widgets, and last the boost
 * highlights read from the home. A battle request passes a fixed chain of checks, each of which
 * can stop it with a notice or popup before the request is sent.
 */
#include "screens/main/ScreenMain.h"

#include <algorithm>
#include <string>

#include "battle/match/MatchSettings.h"
#include "engine/ui/UIHost.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "online/services/Alliance.h"
#include "online/social/SocialData.h"
#include "online/social/SocialReceivers.h"
#include "platform/analytics/Analytics.h"
#include "platform/device/DeviceProfile.h"
#include "platform/services/Platform.h"
#include "screens/ScreenServices.h"
#include "screens/main/ChestManager.h"
#include "screens/main/MainNodes.h"
#include "visual/menu/UINodeItemChest.h"

namespace kv {

namespace {

// Used when the deck is not at eight cards but a chest sits in some slot; kTextDeckShort covers
// the same deck with no chest in the slots.
constexpr int32_t kTextChestWaiting = 277;
constexpr int32_t kTextDeckShort = 278;
constexpr int32_t kTextTutorial = 279;
constexpr int32_t kTextOffline = 1000;
// Widget order of the screen's chests: crown, free, second free, slots.
constexpr int32_t kCrown = 0;
// This order differs from ChestManager's, where free is 0, second free 1 and crown 2; only the
// slots start at 3 in both. An index of one must not be used with the other.
constexpr int32_t kFree = 1;
constexpr int32_t kSecondFree = 2;
constexpr int32_t kFirstSlot = 3;

// Lives outside the screen object, so it survives unloading and rebuilding the tab. requestBattle
// sets and clears it, and slotsFullWarningShown hands out a reference through which callers can
// also write it.
bool g_slotsFullShown = false;

uint32_t nowSeconds() { return static_cast<uint32_t>(f::uiHost().wallClockSeconds()); }
uint32_t nowMilliseconds() { return static_cast<uint32_t>(f::uiHost().milliseconds()); }

// Null while there is no client logic, so callers check the result before reading the home.
LogicGameHome* home()
{
    ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

// Nodes at the screen's sides keep clear of the wider safe-area inset.
float sideInset() { return std::max(f::DeviceProfile::safeAreaLeft, f::DeviceProfile::safeAreaRight); }

}  // namespace

bool& ScreenMain::slotsFullWarningShown() { return g_slotsFullShown; }

ScreenMain::ScreenMain()
{
    // The clan deadline starts at the present, so the first refresh need not wait, while the
    // social one starts a full 60 seconds ahead.
    const uint32_t now = nowSeconds();
    m_nextClan = now;
    m_nextSocial = now + SocialRefreshSeconds;
}

ScreenMain::~ScreenMain() = default;

// Gives null for an index outside 0 to 6, for a chest whose node was not found at load, and for
// all chests after unload.
UINodeItemChest* ScreenMain::chestWidget(int32_t index) const
{
    return index >= 0 && index < 7 ? m_chests[index] : nullptr;
}

MatchSettings ScreenMain::trainingOptions()
{
    // Word 0 set, words 1, 6 and 10 none, 7 the meter item, 11 two players,
    // 12 the deck's first card, then every remaining word all bits.
    MatchSettings options;
    options.challengeOverride = 1;
    options.resultTarget = -1;
    options.aiParamA = options.aiParamB = options.aiKind = options.seedOverride = 0;
    options.levelOverride = -1;
    options.meterItemOverride = 13;
    options.reserved = options.flatLevels = 0;
    options.challengeParam = -1;
    options.playerCount = 2;
    // The fill has to come before the first entry is set, or it would overwrite the 1; the opaque
    // words below follow the same order.
    std::fill(std::begin(options.trainingDeck), std::end(options.trainingDeck), -1);
    options.trainingDeck[0] = 1;
    std::fill(std::begin(options.opaque), std::end(options.opaque), -1);
    options.opaque[0] = 1;
    return options;
}

// The scale argument is ignored. A null page is stored and ends the load at once, before anything
// is bound or created.
void ScreenMain::loadIntoParent(f::UINode* page, float)
{
    m_page = page;
    if (page == nullptr) {
        return;
    }
    mainnodes::bind(mainnodes::find(page, "BUTTON_TRAIN"), this, &ScreenMain::onTraining);
    mainnodes::show(mainnodes::find(page, "DEV_OPTIONS"), false);
    // The page's arena title lies over the far end of the road, where the
    // progress chests' markers stand: a tap on it would buy the chest under
    // it. The title takes its own tap and opens the player's arena.
    mainnodes::bind(mainnodes::find(page, "TITLE"), this, &ScreenMain::onArenaTitle);
    f::UINode* slots = mainnodes::find(page, "CHESTS");
    const float inset = sideInset();
    // The crown panel is searched from the page's parent when there is one, since it may stand
    // beside the page and not under it.
    m_crownPanel = mainnodes::find(page->getParent() != nullptr ? page->getParent() : page, "CHESTCROWNNODE");
    f::UINode* crown = nullptr;
    if (m_crownPanel != nullptr) {
        // The shift is relative to the current position, so loading the same nodes twice would
        // move the panel by the inset twice.
        m_crownPanel->x -= inset;
        crown = mainnodes::find(m_crownPanel, "CHESTCROWN");
    }
    f::UINode* freePanel = mainnodes::find(page, "CHESTFREENODE");
    f::UINode* free = nullptr;
    if (freePanel != nullptr) {
        freePanel->x -= inset;
        free = mainnodes::find(freePanel, "CHESTFREE");
    }
    f::UINode* secondFree = mainnodes::find(page, "CHESTFREE1");
    mainnodes::setText(mainnodes::find(page, "BUILD"), "Build: " + std::to_string(BuildNumber) + " (" +
                                                           f::Platform::getBundleVersion() + ")");
    mainnodes::setText(mainnodes::find(page, "BUILDC"), "Content: " + std::to_string(ContentVersion));
    ChestManager& chests = chestManager();
    chests.load(slots, m_crownPanel, freePanel);
    m_progress = mainnodes::find(page, "PROGRESS");
    mainnodes::show(m_progress, false);

    // Cleared first so that a chest whose node is missing stays null and no widget of an earlier
    // load remains.
    for (UINodeItemChest*& chest : m_chests) {
        chest = nullptr;
    }
    if (crown != nullptr) {
        // The second argument matches ChestManager's widget indexes, not this screen's order: 2
        // for the crown, 0 and 1 for the free chests, 3 to 6 for the slots.
        m_chests[kCrown] = UINodeItemChest::create(crown, 2, 2, 0, 0.0f);
    }
    if (free != nullptr) {
        m_chests[kFree] = UINodeItemChest::create(free, 0, 1, 0, 0.0f);
    }
    if (secondFree != nullptr) {
        m_chests[kSecondFree] = UINodeItemChest::create(secondFree, 1, 1, 0, -5.0f);
    }
    for (int32_t i = 0; i < ChestManager::SlotCount; ++i) {
        const std::string name = "CHEST" + std::to_string(i);
        if (f::UINode* node = mainnodes::find(slots, name.c_str())) {
            m_chests[kFirstSlot + i] = UINodeItemChest::create(node, i + 3, 3, 0, -0.1f * static_cast<float>(i));
        }
    }
    for (int32_t i = 0; i < ChestManager::SlotCount; ++i) {
        chests.setWidget(ChestManager::FirstSlotWidget + i, m_chests[kFirstSlot + i]);
    }
    // The two index orders are translated here: crown goes from 0 to 2, free from 1 to 0 and
    // second free from 2 to 1. A plain copy by index would swap the panels' widgets.
    chests.setWidget(ChestManager::CrownWidget, m_chests[kCrown]);
    chests.setWidget(ChestManager::FreeWidget, m_chests[kFree]);
    chests.setWidget(ChestManager::SecondFreeWidget, m_chests[kSecondFree]);

    // Until the navigation bar's centre button is bound to it, the page's
    // own play button asks for the battle.
    mainnodes::bind(page->findChild("PLAY", false), this, &ScreenMain::onPlay);
}

void ScreenMain::unload()
{
    // The widgets are not deleted here; their animation is cleared and the pointer dropped, after
    // which update and updateHighlights skip the null entries.
    for (UINodeItemChest*& chest : m_chests) {
        if (chest != nullptr) {
            chest->clearAnimation();
        }
        chest = nullptr;
    }
    // The hub deletes the page's nodes with its strip.
    chestManager().release();
    m_page = m_crownPanel = m_progress = nullptr;
}

void ScreenMain::enter(bool resumed)
{
    m_socialArmed = true;
    ChestManager& chests = chestManager();
    // The flag is inverted because the manager asks whether this is the first entry, while the
    // screen is told whether it is resumed.
    chests.enter(!resumed);
    chests.refreshPanels();
    screenServices().raiseStoryBadgeRefresh();
}

void ScreenMain::onShow(int32_t)
{
    screenServices().reportScreenShown("Main");
    m_clanWanted = true;
}

// The wanted flag is dropped only once a request has gone out. With no home, avatar or clan (null
// or zero id) it stays set, and the next update tries again. A request at second 100 moves the
// deadline to 130, so a show at 110 is served at 130.
void ScreenMain::clanRefreshStep()
{
    const uint32_t now = nowSeconds();
    if (!m_clanWanted || now < m_nextClan) {
        return;
    }
    LogicGameHome* game = home();
    const LogicClientAvatar* avatar = game != nullptr ? game->getAvatar() : nullptr;
    const LogicLong* clan = avatar != nullptr ? avatar->getAllianceId() : nullptr;
    if (clan == nullptr || (clan->getHigherInt() == 0 && clan->getLowerInt() == 0)) {
        return;
    }
    th::Alliance::askForAllianceData(clan->getHigherInt(), clan->getLowerInt());
    m_clanWanted = false;
    m_nextClan = now + ClanRefreshSeconds;
}

void ScreenMain::update(float dt)
{
    clanRefreshStep();
    const uint32_t now = nowSeconds();
    // Entering only arms this; the deadline counts from construction or from the last rebuild.
    // Entering again 90 seconds after a rebuild therefore triggers one on the next update, and it
    // then stays quiet until the next enter.
    if (m_socialArmed && now >= m_nextSocial) {
        SocialData::markForRebuild();
        m_socialArmed = false;
        m_nextSocial = now + SocialRefreshSeconds;
    }
    chestManager().update(dt);
    for (UINodeItemChest* chest : m_chests) {
        if (chest != nullptr) {
            chest->update(dt);
        }
    }
    updateHighlights();
    refreshSocialPlayers();
}

void ScreenMain::updateHighlights()
{
    LogicGameHome* game = home();
    if (game == nullptr) {
        return;
    }
    const LogicClientHome* chests = game->getClientHome();
    const LogicChest* free = chests->getFreeChest();
    // Counts the boosted free chests: the stored count, with negatives taken as 0, plus one if the
    // current free chest has a boost. A total of 1 lights only the first widget and 2 or more
    // lights both.
    const int32_t doubled = std::max(0, chests->getFreeChestsBoosted()) + (free != nullptr && free->getBoost() > 0 ? 1 : 0);
    if (m_chests[kFree] != nullptr) {
        m_chests[kFree]->setHighlight(doubled > 0);
    }
    if (m_chests[kSecondFree] != nullptr) {
        m_chests[kSecondFree]->setHighlight(doubled > 1);
    }
    for (int32_t i = 0; i < ChestManager::SlotCount; ++i) {
        const LogicChest* chest = chests->getChestSlot(i);
        if (m_chests[kFirstSlot + i] != nullptr) {
            m_chests[kFirstSlot + i]->setHighlight(chest != nullptr && chest->getBoost() > 0);
        }
    }
}

void ScreenMain::onTraining(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Down) {
        m_trainingDown = nowMilliseconds();
    } else if (event == f::UIFunctorBase::Up) {
        // Unsigned subtraction keeps the hold time right even when the millisecond counter wraps
        // between press and release. A hold of 500 ms still starts the normal battle; 501 ms
        // passes swapped as true.
        const bool swapped = static_cast<uint32_t>(nowMilliseconds() - m_trainingDown) > TrainingSwapMs;
        screenServices().startTrainingBattle(swapped, trainingOptions());
    }
}

void ScreenMain::onPlay(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        requestBattle();
    }
}

void ScreenMain::onArenaTitle(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        // The arena the trophies reach, as the road's own nodes name it.
        screenServices().openArenaInfo(LogicStaticData::getArenaForScore(std::max(screenServices().trophies(), 0)));
    }
}

void ScreenMain::requestBattle()
{
    ScreenServices& services = screenServices();
    // When the tutorial hook returns true the request ends here, before any of the checks below.
    if (services.tutorialPlayHook()) {
        return;
    }
    ClientLogic* logic = services.clientLogic();
    LogicGameHome* game = logic != nullptr ? logic->getHome() : nullptr;
    const LogicClientHome* chests = game != nullptr ? game->getClientHome() : nullptr;
    // Without a home this check and the tutorial one are skipped, and the connection check
    // decides. The guard also keeps chests from being read while null.
    if (game != nullptr && services.deckCardCount() != 8) {
        bool anyChest = false;
        for (int32_t i = 0; i < ChestManager::SlotCount; ++i) {
            anyChest = anyChest || chests->getChestSlot(i) != nullptr;
        }
        if (anyChest) {
            showNotice(kTextChestWaiting);
            services.setTutorialHintCounter(HintCounterStart);
        } else {
            showNotice(kTextDeckShort);
        }
        return;
    }
    // Only steps 32 and 50 let the battle through; any other step shows the notice.
    if (game != nullptr && services.tutorialStep() != 32 && services.tutorialStep() != 50) {
        showNotice(kTextTutorial);
        return;
    }
    if (services.connectionMode() != ClientLogic::STATE_HOME) {
        showNotice(kTextOffline);
        return;
    }
    if (chestManager().areSlotsFull()) {
        const LogicClientAvatar* avatar = game != nullptr ? game->getAvatar() : nullptr;
        const int32_t trophies = avatar != nullptr ? avatar->getScore() : 0;
        const int32_t wins = avatar != nullptr ? avatar->getDailyWinRewardCount() : 0;
        const int32_t limit = LogicStaticData::getDailyWinRewardLimit();
        // With at least 500 trophies and daily wins left under the limit, full slots do not hold
        // the battle back, and the warning is re-armed for later.
        if (trophies > SlotsFullTrophies && wins < limit) {
            // Otherwise the first request opens the popup and stops, and the next one goes through
            // because the flag is set. The flag is cleared again by a request made with a free
            // slot or under the condition above.
            g_slotsFullShown = false;
        } else if (!g_slotsFullShown) {
            services.openChestSlotsFull(wins >= limit);
            g_slotsFullShown = true;
            return;
        }
    } else {
        g_slotsFullShown = false;
    }
    services.requestBattle(0);
}

}  // namespace kv
