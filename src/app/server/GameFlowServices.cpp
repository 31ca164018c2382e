/*
 * Routes the flow states' requests to analytics, the platform, the deck screen and the attached
 * client logic, and starts replay and training battles. The home's figures are read afresh on each
 * call, and a missing logic, home or avatar gives zero or an empty list. A training battle takes
 * two steps: setNextTraining leaves a side and options in file-level state, and the next
 * startTrainingBattle uses them once. For a replay, replayRecordOf joins the handed-over players
 * with the fetched bytes before the battle start is called.
 */
#include "app/server/GameFlowServices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/fight/FightSound.h"
#include "app/platform/AppClientSeams.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "menus/hub/StateMain.h"
#include "screens/deck/ScreenDeck.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "online/social/LoginProviders.h"
#include "platform/analytics/Analytics.h"
#include "platform/services/Platform.h"
#include "visual/world/BattleStarts.h"

namespace kv {

namespace {

constexpr int32_t kNoticePageText = 1838;
constexpr uint32_t kToastWhite = 0xFFFFFFFFu;

// Callers can pass clientLogic() unchecked: a missing logic and a missing home both come back as
// null, so one test covers both.
LogicGameHome* homeOf(const ClientLogic* logic) { return logic != nullptr ? logic->getHome() : nullptr; }

const LogicClientAvatar* avatarOf(const ClientLogic* logic)
{
    LogicGameHome* home = homeOf(logic);
    return home != nullptr ? home->getAvatar() : nullptr;
}

// The flow's matchmaking reports carry "<game type> <n> [<n>]": the numbers
// are the last words (the type's name may hold spaces).
struct TypeAndNumbers {
    std::string type;
    float numbers[2] = {0.0f, 0.0f};
};

// Takes count words off the end, last one first, and fills numbers from index count - 1 down, so
// they keep their written order. With count 2, "Some Mode 1200 35" yields 35, then 1200, and
// leaves "Some Mode" as the type. count must not exceed 2, the size of numbers.
TypeAndNumbers splitTypeAndNumbers(const std::string& detail, int count)
{
    TypeAndNumbers out;
    std::string rest = detail;
    for (int i = count - 1; i >= 0; --i) {
        const size_t space = rest.rfind(' ');
        // Without a space the whole rest is the word and the type ends up empty. A word that is
        // not a number reads as 0 through atof.
        const std::string word = space == std::string::npos ? rest : rest.substr(space + 1);
        out.numbers[i] = static_cast<float>(std::atof(word.c_str()));
        rest = space == std::string::npos ? std::string() : rest.substr(0, space);
    }
    out.type = rest;
    return out;
}

}  // namespace

void GameFlowServices::reportActiveState(const char* name) { Analytics::logActivateState(name); }

// Picks the analytics call by the exact event name. Names with a call of their own pass detail on,
// split it or drop it; an unlisted name goes out as a custom event, with detail as its one
// attribute unless it is empty.
void GameFlowServices::reportEvent(const std::string& name, const std::string& detail)
{
    if (name == "Login") {
        // Login outcomes also reach the run's output.
        std::printf("login: %s (%s)\n", name.c_str(), detail.c_str());
        std::fflush(stdout);
        // A detail of exactly "success" is sent as an empty string; other text is passed on
        // unchanged.
        Analytics::logLogin(true, detail == "success" ? "" : detail.c_str());
    } else if (name == "Login failed") {
        std::printf("login: %s (%s)\n", name.c_str(), detail.c_str());
        std::fflush(stdout);
        Analytics::logLogin(false, detail.c_str());
    } else if (name == "Matchmake started") {
        // The count must agree with how the detail was written: two numbers here, one for a found
        // match. Too high a count would pull a word of the type into the numbers, too low a one
        // would leave a number in the type.
        const TypeAndNumbers d = splitTypeAndNumbers(detail, 2);
        Analytics::logMatchmakeStarted(d.type.c_str(), d.numbers[0], d.numbers[1]);
    } else if (name == "Matchmake cancelled") {
        const TypeAndNumbers d = splitTypeAndNumbers(detail, 2);
        Analytics::logMatchmakeCancelled(d.type.c_str(), d.numbers[0], d.numbers[1]);
    } else if (name == "Match found") {
        const TypeAndNumbers d = splitTypeAndNumbers(detail, 1);
        Analytics::logMatchFound(d.type.c_str(), d.numbers[0]);
    } else if (name == "Matchmake Force Cancel Disconnect") {
        Analytics::logMatchmakeForceCancelDisconnect();
    } else if (name == "Login from Another Device Disconnect") {
        Analytics::logLoginFromAnotherDeviceDisconnect();
    } else if (name == "Opponent left") {
        Analytics::logOpponentLeft();
    } else if (name == "Opponent rejoined") {
        Analytics::logOpponentRejoined();
    } else if (detail.empty()) {
        Analytics::sendCustomEventAndLog(name);
    } else {
        Analytics::sendCustomEventAndLog(name, Analytics::makeAttributeList({"Detail", detail}));
    }
}

void GameFlowServices::playSound(int32_t id) { playFightSound(id); }

void GameFlowServices::showToast(const std::string& text, int32_t style)
{
    appClientPlatform().showTextToast(text, style, kToastWhite);
}

void GameFlowServices::vibrate() { f::Platform::vibrate(); }

void GameFlowServices::openNoticePage()
{
    // The address is itself a localised text, so it is looked up when the page is opened.
    f::Platform::openUrl(Localization::getTextByIndex(kNoticePageText).c_str());
}

void GameFlowServices::offerUpdatePrompt(const std::string& title, const std::string& message,
                                         const std::string& button)
{
    f::Platform::showUpdateAlert(title.c_str(), message.c_str(), "", button.c_str());
}

void GameFlowServices::loadProviderFriends() { LoginProviders::loadAllFriends(); }

void GameFlowServices::reportPushNotificationsEnabled() { Analytics::logPushNotificationsEnabled(); }

void GameFlowServices::showTooltip(const char* node, f::UINode* anchor)
{
    appClientPlatform().showTooltip(node != nullptr ? node : "");
    // The squad trophies explain themselves as on the deck tab, on the node
    // tapped: the deck tab's own is not drawn under the search.
    StateMain* hub = StateMain::instance();
    // The cast also gives null when the tab has no screen or one of another type, and the tip is
    // then skipped. Below, node is tested before a std::string is built from it, as building one
    // from null is undefined.
    auto* deck = hub != nullptr ? dynamic_cast<ScreenDeck*>(hub->getTabEntry(ScreenDeck::Tab).screen) : nullptr;
    if (deck != nullptr && node != nullptr && std::string(node) == "SQUAD_TROPHIES") {
        deck->showSquadTrophiesTip(anchor);
    }
}

FlowServices::SquadLook GameFlowServices::squadLook()
{
    // Both values come from static functions of ScreenDeck, so no deck screen has to exist.
    SquadLook look;
    look.trophyFrame = static_cast<uint32_t>(ScreenDeck::getSquadTrophyIcon());
    ScreenDeck::getSquadTrophyColour(look.scoreColour);
    return look;
}

int32_t GameFlowServices::trophies()
{
    const LogicClientAvatar* avatar = avatarOf(clientLogic());
    return avatar != nullptr ? avatar->getScore() : 0;
}

int32_t GameFlowServices::combinedTrophies()
{
    const LogicGameHome* home = homeOf(clientLogic());
    return home != nullptr ? home->getTotalSpellScore() : 0;
}

std::vector<int32_t> GameFlowServices::deckCards()
{
    // Empty slots are left out, so an index in this list is not a slot number: with only slots 0
    // and 2 filled, the card of slot 2 is at index 1. Without a deck the loop ends before its
    // first pass.
    std::vector<int32_t> cards;
    const LogicGameHome* home = homeOf(clientLogic());
    const LogicSpellDeck* deck = home != nullptr ? home->getSpellDeck() : nullptr;
    for (int32_t slot = 0; deck != nullptr && slot < LogicSpellDeck::getSize(); ++slot) {
        if (const LogicSpell* spell = deck->getSpell(slot)) {
            cards.push_back(spell->getDataId());
        }
    }
    return cards;
}

int32_t GameFlowServices::deckScore()
{
    const LogicGameHome* home = homeOf(clientLogic());
    const LogicSpellDeck* deck = home != nullptr ? home->getSpellDeck() : nullptr;
    return deck != nullptr ? deck->getTotalScore() : 0;
}

int32_t GameFlowServices::battleCount()
{
    const LogicClientAvatar* avatar = avatarOf(clientLogic());
    return avatar != nullptr ? avatar->getBattleCount() : 0;
}

int32_t GameFlowServices::tutorialBattleCount() { return LogicTutorialProgress::getTutorialBattleCount(); }

void GameFlowServices::startReplayBattle(const std::vector<uint8_t>& data)
{
    // The players come from the hand-over of the screen that started the
    // replay; without them the start refuses the replay with its toast.
    ReplayRecord replay = replayRecordOf(replayPlayback(), data);
    const LogicClientAvatar* avatar = avatarOf(clientLogic());
    const LogicLong* id = avatar != nullptr ? avatar->getAccountId() : nullptr;
    // The kv:: is needed because this method hides the free function of the same name. Without an
    // avatar or account id, 0 is passed.
    kv::startReplayBattle(replay, id != nullptr ? id->toInt64() : 0);
}

// Copies each player's details and works the trophies at the battle's start back from the log:
// 5030 with a change of +30 gives 5000, and 4970 with -30 gives 5000 too.
ReplayRecord replayRecordOf(const ReplayPlayback& playback, const std::vector<uint8_t>& data)
{
    ReplayRecord replay;
    replay.battleData = data;
    // A playerCount above MAX_PLAYERS is cut to it; zero or less gives a replay without players.
    for (int32_t i = 0; i < playback.playerCount && i < ReplayPlayback::MAX_PLAYERS; ++i) {
        const ReplayPlayerInfo& info = playback.players[i];
        ReplayPlayer player;
        player.accountId = info.accountId;
        player.level = info.level;
        player.name = info.name;
        player.clanName = info.clanName;
        // The battle was played at the trophies before its change.
        player.extra = info.trophies - info.trophyChange;
        player.secondScore = info.scoreT;
        // A player without deck in the log has a row of zeros: no cards.
        const int32_t* row = playback.decks[i];
        if (std::any_of(row, row + 8, [](int32_t card) { return card != 0; })) {
            // One nonzero card is enough to copy the whole row of eight, zeros included. Otherwise
            // player.deck keeps the value it was constructed with.
            std::copy(row, row + 8, player.deck);
        }
        replay.players.push_back(player);
    }
    return replay;
}

namespace {
// Hand-over from setNextTraining to startTrainingBattle. The side and options count only while the
// flag is set; they stay stored, but unread, once it is cleared.
bool g_trainingAsked = false;
int32_t g_trainingSide = 0;
MatchSettings g_trainingOptions;
}  // namespace

void setNextTraining(int32_t localPlayer, const MatchSettings& options)
{
    g_trainingAsked = true;
    // Only the lowest bit is kept, so the side is 0 or 1: 2 becomes 0 and 3 becomes 1. A further
    // call before the start replaces the whole request.
    g_trainingSide = localPlayer & 1;
    g_trainingOptions = options;
}

void GameFlowServices::startTrainingBattle()
{
    TrainingSetup setup;
    // -1 stands for no tutorial battle and remains when there is no home or the next tutorial step
    // is not a battle.
    int32_t tutorialStep = -1;
    if (const LogicGameHome* home = homeOf(clientLogic())) {
        setup.hasHome = true;
        for (int32_t i = 0; i < home->getSpellCount(); ++i) {
            if (const LogicSpell* spell = home->getSpellByIndex(i)) {
                setup.collection.push_back(TrainingCard{spell->getDataId(), spell->getLevel()});
            }
        }
        const LogicSpellDeck* deck = home->getSpellDeck();
        for (int32_t slot = 0; slot < LogicSpellDeck::getSize(); ++slot) {
            const LogicSpell* spell = deck != nullptr ? deck->getSpell(slot) : nullptr;
            // An empty slot still adds a default TrainingCard, so with a home setup.deck has one
            // entry per slot and its index is the slot number, unlike in deckCards. The collection
            // above skips its empty entries.
            setup.deck.push_back(spell != nullptr ? TrainingCard{spell->getDataId(), spell->getLevel()}
                                                  : TrainingCard{});
        }
        setup.deckScore = deck != nullptr ? deck->getTotalScore() : 0;
        // The tutorial's battle is the step it goes to next; its number is
        // the opponent's profile, which picks the scripted battle.
        const LogicTutorialProgress* tutorial = home->getTutorialProgress();
        if (tutorial != nullptr && tutorial->isNextStepBattle()) {
            tutorialStep = tutorial->getChosenNextStep();
        }
    }
    const bool asked = g_trainingAsked;
    // Cleared before the start, so a request serves one battle and the following start goes back
    // to the tutorial step or the defaults.
    g_trainingAsked = false;
    // A request wins over the tutorial. With side 1 asked and tutorialStep 3, the start gets -1,
    // side 1 and the asked options; without a request it gets 3, side 0 and the default settings.
    kv::startTrainingBattle(asked ? -1 : tutorialStep, asked ? g_trainingSide : 0, asked ? g_trainingOptions : defaultBattleSettings(),
                            setup);
}

}  // namespace kv
