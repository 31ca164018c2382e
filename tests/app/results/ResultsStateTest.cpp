// The results state over a local battle of the sample data, driven through
// the application object's frames on the dummy platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/MainApp.h"
#include "app/fight/FightNodes.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "app/fight/FightSling.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "app/flow/StateGameLoading.h"
#include "app/results/ResultsServerSeam.h"
#include "app/results/RendererFlagResults.h"
#include "app/results/StateGameResults.h"
#include "online/web/WebProfile.h"
#include "screens/bars/ResourceFlyIn.h"
#include "visual/world/Rewards.h"
#include "app/states/StateRegistry.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/File.h"
#include "foundation/text/String.h"
#include "protocol/wire/home/BattleResultMessage.h"
#include "screens/ToolTip.h"
#include "support/ModeBattle.h"
#include "support/app/BattleScreenFixture.h"
#include "logic/chests/LogicChest.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "platform/analytics/Analytics.h"
#include "platform/services/Platform.h"
#include "support/RecordingAnalyticsSink.h"
#include "visual/world/BattleViewState.h"

namespace {

using kv::fightui::hidden;
using kv::fightui::textOf;

std::vector<std::pair<int32_t, bool>> g_resultsHookCalls;
void recordResultsHook(int32_t step, bool won) { g_resultsHookCalls.emplace_back(step, won); }

class ResultsStateFixture : public apptest::BattleScreenFixture<> {
protected:
    void SetUp() override
    {
        BattleScreenFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        g_resultsHookCalls.clear();
        kv::setResultsTutorialHook(&recordResultsHook);
        results = kv::resultsState();
        ASSERT_NE(results, nullptr) << "state 28 is the results state";
    }
    void TearDown() override
    {
        BattleScreenFixture::TearDown();
        kv::setResultsTutorialHook(nullptr);
    }
    // A local battle under the screen over the hub, ended at once: the end
    // pushes the results.
    void endLocalBattle(int32_t aiProfile = 40)
    {
        startLocalBattle(aiProfile);
        frames(5);
        battle.match.endMatch();
        ASSERT_EQ(battle.match.state, kv::Match::FINISHED);
        frames(1);
        ASSERT_EQ(f::StateMachine::topStateId(), kv::StateGameResults::Id);
    }
    void untilUnderlayEnds()
    {
        for (int i = 0; i < 400 && results->time() < kv::StateGameResults::UnderlayTime - 0.02f; ++i) {
            frames(1);
        }
    }
    void untilDone()
    {
        for (int i = 0; i < 2000 && results->phase() != kv::StateGameResults::DonePhase; ++i) {
            frames(1);
        }
    }
    std::vector<int32_t> soundIndexes() const
    {
        std::vector<int32_t> out;
        for (const kv::FightSoundCall& s : sounds) {
            out.push_back(s.index);
        }
        return out;
    }
    kv::ResultsScores scores(int32_t own, int32_t other) const
    {
        kv::ResultsScores s;
        s.ownCrowns = own;
        s.opponentCrowns = other;
        return s;
    }
    // A blank spot: no button there.
    void tapBlank() { tap(4, 667, 330); }

    kv::StateGameResults* results = nullptr;
};

TEST_F(ResultsStateFixture, ALocalBattleEndsInTheResultsAndContinueLeadsBackToTheHub)
{
    endLocalBattle();
    EXPECT_EQ(results->phase(), 1);
    EXPECT_TRUE(results->hasRewards());
    EXPECT_TRUE(results->hasScores()) << "a local battle's crowns are its result";
    // The battle screen keeps running underneath for the first 4 s.
    const float before = results->time();
    frames(60);
    EXPECT_GT(results->time(), before);
    EXPECT_EQ(results->phase(), 1) << "nothing of the reveal in the first 4 s";
    untilUnderlayEnds();
    frames(2);
    EXPECT_EQ(results->phase(), 2);
    const int32_t tick = battle.match.tick;
    frames(10);
    EXPECT_GT(battle.match.tick, tick) << "the finished battle's world keeps moving behind the veil";
    untilDone();
    ASSERT_EQ(results->phase(), kv::StateGameResults::DonePhase);
    frames(30);
    // The back key reaches the results, whose back does nothing: the
    // button is the way home.
    app.keyEvent("Escape", true);
    frames(30);
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateGameResults::Id);
    f::UINode* base = results->node("OK_SQUAD");
    ASSERT_NE(base, nullptr);
    EXPECT_FALSE(hidden(base)) << "a ladder opponent's battle offers the squad beside the button";
    EXPECT_TRUE(hidden(results->node("OK_BASE")));
    EXPECT_NEAR(base->scale, 1.0f, 1e-3f);
    // The button, tapped at its place on the screen.
    f::UINode* ok = kv::fightui::find(base, "OK_BUTTON");
    ASSERT_NE(ok, nullptr);
    const f::Vector3 p = ok->getWorldPosition();
    app.touchBegan(2, static_cast<int>(p.x), static_cast<int>(p.y), 1.0f);
    app.touchEnded(2, static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_EQ(kv::StateGameLoading::mode(), 1);
    for (int i = 0; i < 300 && f::StateMachine::topStateId() != kv::StateIdMain; ++i) {
        frames(1);
    }
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdMain);
    EXPECT_LT(f::StateMachine::findInStack(kv::StateGameResults::Id), 0);
}

TEST_F(ResultsStateFixture, EachEndingRunsItsPhasesAndSounds)
{
    struct Ending {
        const char* name;
        int32_t mode;
        int32_t aiProfile;
        int32_t players;
        int32_t own;
        int32_t other;
        int32_t gold;
        int32_t chest;
        std::vector<int32_t> phases;
        std::vector<int32_t> sounds;
        bool plainButton;
        int32_t challenge = -1;
    };
    const Ending endings[] = {
        {"win", 2, 40, 2, 3, 1, 20, 0, {1, 2, 3, 4, 5, 6, 10}, {52, 141, 141, 141, 141, 37, 53, 146, 10}, false},
        {"loss", 2, 40, 2, 0, 2, 0, -1, {1, 2, 3, 6, 10}, {52, 141, 141, 35, 53}, false},
        {"draw", 2, 40, 2, 1, 1, 0, -1, {1, 2, 3, 6, 10}, {52, 141, 141, 53}, false},
        {"won without gold online", 0, 40, 2, 1, 0, 0, -1, {1, 2, 3, 4, 5, 6, 10}, {52, 141, 37, 53, 10}, false},
        {"lost tutorial battle", 2, 10, 2, 0, 1, 0, -1, {1, 2, 10}, {52, 141, 35}, true},
        {"replay", 3, 40, 2, 2, 1, 0, -1, {1, 2, 10}, {52, 141, 141, 141, 37}, true},
        {"four players", 2, 40, 4, 2, 0, 10, -1, {1, 2, 9, 8, 10}, {52, 141, 141, 37, 146}, true},
        // A challenge's battle ends at its crowns: no gold, chest or deck.
        {"challenge won online", 0, -1, 2, 2, 1, 20, 0, {1, 2, 10}, {52, 141, 141, 141, 37}, true, 4},
    };
    endLocalBattle();
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        // Each ending gets the state anew over the same finished battle.
        f::StateMachine::removeFromStack(kv::StateGameResults::Id, false);
        f::StateMachine::push(kv::StateGameResults::Id, 1);
        ASSERT_EQ(f::StateMachine::topStateId(), kv::StateGameResults::Id);
        battle.match.aiProfile = e.aiProfile;
        battle.match.mode = e.mode;
        battle.match.settings.playerCount = e.players;
        battle.match.settings.challengeParam = e.challenge;
        kv::ResultsRewards rewards;
        rewards.gold = e.gold;
        rewards.bonus = e.players == 4 ? 5 : 0;
        results->setRewards(rewards, e.chest);
        results->setBattleResult(scores(e.own, e.other));
        untilUnderlayEnds();
        sounds.clear();
        untilDone();
        frames(10);
        EXPECT_EQ(results->phaseTrail(), e.phases);
        EXPECT_EQ(soundIndexes(), e.sounds);
        // The winner mark: none on a draw.
        EXPECT_EQ(results->winnerShown(), e.own == e.other ? -1 : e.own > e.other ? 0 : 1);
        EXPECT_EQ(hidden(results->node("OK_BASE")), !e.plainButton);
        EXPECT_EQ(hidden(results->node("OK_SQUAD")), e.plainButton);
    }
    battle.match.settings.playerCount = 2;
    battle.match.settings.challengeParam = -1;
    ASSERT_FALSE(g_resultsHookCalls.empty());
    EXPECT_EQ(g_resultsHookCalls.front(), std::make_pair(10, false)) << "the lost tutorial battle's hook";
    EXPECT_EQ(g_resultsHookCalls.size(), 1u);
}

TEST_F(ResultsStateFixture, CrownPitchGoldLimitAndTheChestTexts)
{
    endLocalBattle();
    battle.match.mode = 0;
    results->setRewards(kv::ResultsRewards{}, -1);
    results->setBattleResult(scores(3, 0));
    untilUnderlayEnds();
    sounds.clear();
    untilDone();
    std::vector<float> pitch;
    for (const kv::FightSoundCall& s : sounds) {
        if (s.index == 141) {
            pitch.push_back(s.parameter);
        }
    }
    EXPECT_EQ(pitch, (std::vector<float>{0.0f, 0.1f, 0.2f}));
    f::UINode* gold = results->node("GOLDNODE");
    EXPECT_FALSE(hidden(gold));
    EXPECT_FALSE(hidden(kv::fightui::find(gold, "TEXT_GOLD_LIMIT")));
    EXPECT_TRUE(hidden(kv::fightui::find(gold, "PILE")));
    f::UINode* chest = results->node("CHESTNODE");
    EXPECT_FALSE(hidden(kv::fightui::find(chest, "CHEST_FULL")));
    EXPECT_EQ(textOf(kv::fightui::find(chest, "TEXT")), kv::Localization::getTextByIndex(562).c_str());
}

TEST_F(ResultsStateFixture, ATapShowsEveryCrownAtOnceWithOneWinnerSound)
{
    endLocalBattle();
    results->setRewards(kv::ResultsRewards{}, -1);
    results->setBattleResult(scores(2, 1));
    untilUnderlayEnds();
    frames(80);  // into the crowns: the first one grows
    ASSERT_EQ(results->phase(), 2);
    sounds.clear();
    tapBlank();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(results->crownShown(i), i < 2 || i == 3) << i;
    }
    EXPECT_EQ(results->phase(), 3);
    frames(200);
    EXPECT_LE(soundCount(37), 1);
    EXPECT_EQ(soundCount(35), 0);
    EXPECT_EQ(results->winnerShown(), 0);
}

TEST_F(ResultsStateFixture, ServerCrownsAreClampedAndAnOpenBattleWaitsForTheServersTick)
{
    endLocalBattle();
    BattleResultMessage message;
    message.setValue9(9);
    message.setValue10(-4);
    results->setBattleResult(message);
    EXPECT_EQ(results->ownCrowns(), 3);
    EXPECT_EQ(results->opponentCrowns(), 0);
    // An online battle still running: the result holds it until the tick.
    battle.match.state = kv::Match::RUNNING;
    battle.match.mode = 0;
    message.setValue9(1);
    message.setValue10(0);
    // The final tick is field 6; field 11 is only shown.
    message.setValue6(battle.match.tick + 30);
    message.setValue11(battle.match.tick + 500);
    results->setBattleResult(message);
    EXPECT_EQ(battle.match.state, kv::Match::SERVER_RESULT);
    EXPECT_EQ(battle.match.serverEndTick, battle.match.tick + 30);
}

TEST_F(ResultsStateFixture, AReplayReturnsThroughLoadingModeThree)
{
    endLocalBattle();
    battle.match.mode = 3;
    results->onContinue();
    EXPECT_EQ(kv::StateGameLoading::mode(), 3);
}

}  // namespace

namespace {

TEST_F(ResultsStateFixture, TheServersResultReachesTheStateThroughItsSeam)
{
    endLocalBattle();
    BattleResultMessage message;
    message.setValue9(2);
    message.setValue10(1);
    kv::resultsServerSeam().onBattleResult(message);
    EXPECT_EQ(results->ownCrowns(), 2);
    EXPECT_EQ(results->opponentCrowns(), 1);
}

}  // namespace

#include "support/app/ResultsHomeRig.h"

namespace {

// The deck row of a won third tutorial battle: each card with a record pops
// and shows its change, only the first eight records count, and the trophy
// tip sits at the sixth card only when there is one.
TEST_F(ResultsStateFixture, TheDeckRowShowsEachCardsChangeAndTheTipSitsAtTheSixthCard)
{
    resultstest::ResultsHomeRig rig;
    ASSERT_TRUE(rig.loaded);
    endLocalBattle(20);
    struct Case {
        const char* name;
        int32_t deckCards;
        bool tip;
    };
    for (const Case& c : {Case{"eight cards", 8, true}, Case{"five cards", 5, false}}) {
        SCOPED_TRACE(c.name);
        battle.match.players[battle.match.localPlayer].deck.count = c.deckCards;
        f::StateMachine::removeFromStack(kv::StateGameResults::Id, false);
        f::StateMachine::push(kv::StateGameResults::Id, 1);
        kv::ResultsRewards rewards;
        rewards.hasCardChanges = true;
        // Eight records (two for units outside the deck), then a ninth that is never read.
        const kv::ResultsCardChange records[] = {{0, 3}, {1, -2}, {2, 0}, {3, 1}, {4, 0}, {5, 0}, {50, 0}, {51, 0},
                                                 {7, 4}};
        rewards.cards.assign(std::begin(records), std::end(records));
        results->setRewards(rewards, -1);
        results->setBattleResult(scores(2, 1));
        untilUnderlayEnds();
        sounds.clear();
        untilDone();
        frames(5);
        EXPECT_EQ(results->phaseTrail(), (std::vector<int32_t>{1, 2, 3, 6, 7, 10}));
        const char* shown[] = {"+3", "-2", "0", "+1", "0", "0", "70", "80"};
        for (int32_t i = 0; i < c.deckCards; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "CARDNODE%d", i);
            f::UINode* card = results->node(name);
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(textOf(kv::fightui::find(card, "TROPHIES")), shown[i]) << i;
            EXPECT_NEAR(card->scale, 1.0f, 1e-3f) << i;
        }
        // Sound 165 follows the i-th record: cards 0 and 3 gain.
        EXPECT_EQ(soundCount(165), 2);
        const kv::UINodeItemToolTip* tip = kv::ToolTipManager::find(results->tooltip());
        ASSERT_EQ(tip != nullptr, c.tip);
        if (c.tip) {
            f::UINode* trophies = kv::fightui::find(results->node("CARDNODE5"), "TROPHIES");
            EXPECT_EQ(tip->getParent(), trophies) << "a tooltip of the card's trophies";
            EXPECT_EQ(tip->side, 3);
            EXPECT_EQ(tip->textArea.text, kv::Localization::getTextByIndex(581).c_str());
            EXPECT_LT(tip->getWorldPosition().y, trophies->getWorldPosition().y) << "above the card's trophies";
            tapBlank();
            EXPECT_EQ(results->tooltip(), 0) << "a tap dismisses the tip";
        }
    }
}

}  // namespace

#include "logic/commands/home/LogicCompleteChallengeHomeCommand.h"
#include "codec/ByteStream.h"

namespace {

// The bytes the client logic sends for a challenge's outcome.
std::vector<uint8_t> resultsChallengePayload(int32_t challenge, int32_t outcome, int64_t account)
{
    LogicCompleteChallengeHomeCommand command;
    command.setChallenge(challenge, outcome);
    LogicLong executor;
    executor.setInt64(account);
    command.setExecutorAccountId(executor);
    ByteStream stream(64);
    command.encode(stream);
    std::vector<uint8_t> out(stream.getByteArray(), stream.getByteArray() + stream.getOffset());
    command.destruct();
    return out;
}

// The scores of a finished battle report a challenge only when the battle
// had one (its id in the match's options), won (1) or not (3).
// A tap on a deck card shows that card's information, not the last one
// the panel was prepared with.
TEST_F(ResultsStateFixture, ATappedDeckCardIsTheOneTheInformationShows)
{
    resultstest::ResultsHomeRig rig;
    ASSERT_TRUE(rig.loaded);
    endLocalBattle(20);
    results->setBattleResult(scores(1, 0));
    untilUnderlayEnds();
    untilDone();
    ASSERT_NE(kv::StateMenuCardInfo::instance(), nullptr);
    for (const char* name : {"CARDNODE2", "CARDNODE0"}) {
        f::UINode* card = results->node(name);
        ASSERT_NE(card, nullptr) << name;
        ASSERT_GE(card->userValue, 1000u) << name;
        ASSERT_NE(card->getListener(), nullptr) << name;
        card->getListener()->invoke(card, f::UIFunctorBase::Up, nullptr);
        EXPECT_EQ(kv::StateMenuCardInfo::instance()->shownCard(), static_cast<int32_t>(card->userValue) - 1000)
            << name;
    }
}

TEST_F(ResultsStateFixture, OnlyAChallengeBattleReportsItsOutcome)
{
    resultstest::ResultsHomeRig rig;
    ASSERT_TRUE(rig.loaded);
    endLocalBattle();
    struct Case {
        const char* name;
        int32_t challenge;
        int32_t own, other;
        int32_t outcome;  // 0: nothing sent
    };
    const Case cases[] = {
        {"ladder battle", -1, 2, 1, 0},
        {"challenge won", 4, 2, 1, 1},
        {"challenge lost", 4, 0, 1, 3},
        {"challenge drawn", 6, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.session.sent.clear();
        battle.match.settings.challengeParam = c.challenge;
        results->setBattleResult(scores(c.own, c.other));
        std::vector<const LogicEncodedCommand*> reports;
        for (const auto& record : rig.session.sent) {
            if (record->getType() == 550) {
                reports.push_back(record.get());
            }
        }
        ASSERT_EQ(reports.size(), c.outcome == 0 ? 0u : 1u);
        if (c.outcome != 0) {
            const std::vector<uint8_t> sent(reports[0]->getPayload(),
                                            reports[0]->getPayload() + reports[0]->getPayloadLength());
            EXPECT_EQ(sent, resultsChallengePayload(c.challenge, c.outcome, rig.session.accountId));
        }
    }
    battle.match.settings.challengeParam = -1;
}

}  // namespace

namespace {

// A tap the UI does not take ends the running phase at once (silently), and
// does nothing in a tutorial battle.
TEST_F(ResultsStateFixture, ATapEndsEachPhaseAtOnceExceptInATutorialBattle)
{
    resultstest::ResultsHomeRig rig;
    ASSERT_TRUE(rig.loaded);
    endLocalBattle();
    struct Case {
        const char* name;
        int32_t aiProfile;
        int32_t gold;
        int32_t phase;  // tapped as it starts
        int32_t after;  // the phase the tap leads to
    };
    const Case cases[] = {
        {"opponent banner", 40, 20, 3, 4},
        {"gold, then the chest with it", 40, 20, 4, 6},
        {"chest", 40, 0, 5, 6},
        {"card pops", 40, 0, 7, 10},
        {"tutorial battle", 20, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f::StateMachine::removeFromStack(kv::StateGameResults::Id, false);
        f::StateMachine::push(kv::StateGameResults::Id, 1);
        battle.match.aiProfile = c.aiProfile;
        kv::ResultsRewards rewards;
        rewards.gold = c.gold;
        rewards.hasCardChanges = true;
        rewards.cards = {{0, 2}, {1, 1}};
        results->setRewards(rewards, 3);
        results->setBattleResult(scores(2, 1));
        for (int i = 0; i < 3000 && results->phase() != c.phase; ++i) {
            frames(1);
        }
        ASSERT_EQ(results->phase(), c.phase);
        sounds.clear();
        tapBlank();
        EXPECT_EQ(results->phase(), c.after);
        if (c.after != 4) {
            frames(1);  // what the tap showed does not sound later either
        }
        for (const int32_t quiet : {53, 146, 26, 165, 141}) {
            EXPECT_EQ(soundCount(quiet), 0) << quiet;
        }
        if (c.phase == 4 || c.phase == 5) {
            f::UINode* chest = results->node("CHESTNODE");
            EXPECT_FALSE(hidden(chest));
            EXPECT_EQ(textOf(kv::fightui::find(chest, "TEXT")), kv::Localization::getTextByIndex(94).c_str());
        }
        if (c.phase == 4) {
            f::UINode* gold = results->node("GOLDNODE");
            EXPECT_FALSE(hidden(gold));
            EXPECT_EQ(textOf(kv::fightui::find(gold, "TEXT")), "+20");
        }
        if (c.phase == 7) {
            for (const char* name : {"CARDNODE0", "CARDNODE1", "CARDNODE7"}) {
                EXPECT_FLOAT_EQ(results->node(name)->scale, 1.0f) << name;
            }
        }
    }
    battle.match.aiProfile = 40;
}

}  // namespace

#include "app/results/TrophyInfoText.h"

namespace {

std::string trophyInfoSampleTexts(int32_t index)
{
    switch (index) {
        case 949: return "<baseScore> <partyTrophies><partyTrophiesText> <totalTrophies><totalTrophiesText>";
        case 950: return "<baseScore> <partyTrophies><partyTrophiesText>";
        case 951: return "%d behind";
        case 952: return "%d total behind";
        case 953: return "%d ahead";
        case 954: return "%d total ahead";
        case 955: return "%d even";
        default: return "%n%s";  // 956: a hostile translation
    }
}

uint32_t trophyRecord(bool bonus, int32_t base, int32_t party, int32_t total)
{
    return (bonus ? 0x80000000u : 0u) | static_cast<uint32_t>(base + 70) |
           (static_cast<uint32_t>(party + 100) << 8) | (static_cast<uint32_t>(total + 100) << 16);
}

TEST(TrophyInfoText, TheTeamBonusBreakdownFromTheBannerRecord)
{
    struct Case {
        const char* name;
        uint32_t record;
        int32_t score, own, other;
        const char* want;
    };
    const Case cases[] = {
        {"no team bonus", trophyRecord(false, 30, 5, 3), 10, 2, 1, ""},
        {"nothing to tell", trophyRecord(true, 30, 0, 0), 10, 2, 1, ""},
        {"won ahead", trophyRecord(true, 150, 5, 3), 10, 2, 1, "150 [C9]+5:5 ahead [C9]+3:3 total ahead"},
        {"lost behind: 60 less", trophyRecord(true, 100, -4, 0), -2, 0, 1, "40 [C5]-4:4 behind"},
        {"even, hostile text untouched", trophyRecord(true, 12, 2, -7), 5, 1, 1, "12 [C9]+2:2 even [C5]-7:%n%s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kv::formatTrophyInfo(c.record, c.score, c.own, c.other, &trophyInfoSampleTexts), c.want) << c.name;
    }
}

// The tip opens below "trophyinfo" only once the crowns show, with the
// record's breakdown.
TEST_F(ResultsStateFixture, TheTrophyTipOpensOnceTheCrownsShow)
{
    endLocalBattle();
    results->setRewards(kv::ResultsRewards{}, -1);
    kv::ResultsScores s = scores(2, 1);
    s.score = 40;
    results->setBattleResult(s);
    results->setBannerRecord(trophyRecord(true, 20, 5, 3));
    results->showTrophyInfo();
    EXPECT_EQ(results->tooltip(), 0) << "not before the crowns";
    untilUnderlayEnds();
    for (int i = 0; i < 400 && !results->ready(); ++i) {
        frames(1);
    }
    ASSERT_TRUE(results->ready());
    results->showTrophyInfo();
    const kv::UINodeItemToolTip* tip = kv::ToolTipManager::find(results->tooltip());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->side, 4);
    const f::Vector3 at = results->node("trophyinfo")->getWorldPosition();
    EXPECT_FLOAT_EQ(tip->getWorldPosition().x, at.x);
    EXPECT_GT(tip->getWorldPosition().y, at.y) << "below the trophy info";
    EXPECT_NE(tip->textArea.text.find("20"), std::string::npos);
}

}  // namespace

namespace {

// The opponent's banner line: its name, its level unless levels are
// equalised or a scripted opponent plays, its clan when it has a badge.
TEST_F(ResultsStateFixture, TheOpponentsNameLevelAndClanFollowTheBattle)
{
    endLocalBattle();
    kv::MatchPlayer& other = battle.match.players[1];
    other.display.name = "Rival";
    other.display.clanName = "Fox Den";
    other.level = 6;
    struct Case {
        const char* name;
        int32_t mode, aiProfile, flatLevels, badge;
        bool level, clan;
    };
    const Case cases[] = {
        {"online", 0, -1, 0, 5, true, true},
        {"online, equalised levels", 0, -1, 1, 5, false, true},
        {"online, no clan badge", 0, -1, 0, -1, true, false},
        {"built-in opponent", 2, 40, 0, 5, false, false},
    };
    f::UINode* info = results->node("OPPONENT_INFO");
    ASSERT_NE(info, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        battle.match.mode = c.mode;
        battle.match.aiProfile = c.aiProfile;
        battle.match.settings.flatLevels = c.flatLevels;
        other.display.values[0] = c.badge;
        results->setBattleResult(scores(1, 2));
        EXPECT_EQ(textOf(kv::fightui::find(info, "INFO0")), "Rival");
        f::UINode* icon = kv::fightui::find(info, "ICON");
        EXPECT_EQ(!hidden(icon), c.level);
        EXPECT_EQ(textOf(kv::fightui::find(icon, "LEVEL")), "7");
        // On the opponent's level badge, not alone.
        const auto* badge = dynamic_cast<const f::UINodeItemSprite*>(icon);
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->frame, 245);
        f::UINode* clan = kv::fightui::find(info, "INFO1");
        EXPECT_EQ(!hidden(clan), c.clan);
        EXPECT_EQ(textOf(clan), "Fox Den");
    }
    // The box's crown marks count the opponent's crowns: none in a 0-0 game.
    for (const int32_t taken : {2, 0, 3}) {
        SCOPED_TRACE(taken);
        results->setBattleResult(scores(0, taken));
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(!hidden(kv::fightui::find(info, ("CROWN_" + std::to_string(i)).c_str())), i < taken) << i;
        }
    }
    battle.match.mode = 2;
    battle.match.aiProfile = 40;
    battle.match.settings.flatLevels = 0;
}

}  // namespace

#include "app/results/TvReplaySeen.h"

namespace {

std::vector<std::vector<float>> g_tvReplaySeen;
void recordTvReplaySeen(int32_t first, int32_t second, float delay)
{
    g_tvReplaySeen.push_back({static_cast<float>(first), static_cast<float>(second), delay});
}

// The results of a replay take its crowns from the record; a replay of the
// replay feed is marked as seen a second later, any other replay is not.
TEST_F(ResultsStateFixture, AReplayFromTheFeedIsMarkedSeen)
{
    endLocalBattle();
    kv::setTvReplaySeenSink(&recordTvReplaySeen);
    battle.match.mode = 3;
    struct Case {
        int32_t first, second;
        bool marked;
    };
    for (const Case& c : {Case{7, 9, true}, Case{-1, 9, false}, Case{7, -1, false}}) {
        g_tvReplaySeen.clear();
        kv::setTvReplayEntry(c.first, c.second);
        f::StateMachine::removeFromStack(kv::StateGameResults::Id, false);
        f::StateMachine::push(kv::StateGameResults::Id, 1);
        EXPECT_TRUE(results->hasScores()) << "the record's crowns";
        if (c.marked) {
            EXPECT_EQ(g_tvReplaySeen, (std::vector<std::vector<float>>{{7.0f, 9.0f, 1.0f}}));
        } else {
            EXPECT_TRUE(g_tvReplaySeen.empty()) << c.first << " " << c.second;
        }
    }
    kv::setTvReplayEntry(-1, -1);
    kv::setTvReplaySeenSink(nullptr);
    battle.match.mode = 2;
}

}  // namespace

#include "support/app/RecordingAppServices.h"

namespace {

// The rewards raise the hub's refresh bits (chest 0x02, gold 0x08, card
// changes 0x104); a big chest's reveal (4, 6, 7) asks for a rating once,
// not when tapped past.
TEST_F(ResultsStateFixture, RewardsRefreshTheHubAndBigChestsAskForARating)
{
    apptest::RecordingAppServices services;
    endLocalBattle();
    struct Case {
        const char* name;
        int32_t gold, chest;
        bool cards, skipChest;
        uint32_t bits;
        bool rating;
    };
    const Case cases[] = {
        {"nothing", 0, -1, false, false, 0u, false},
        {"gold and a small chest", 20, 3, false, false, 0x0Au, false},
        {"card changes and a big chest", 0, 4, true, false, 0x106u, true},
        {"a big chest tapped past", 0, 6, false, true, 0x02u, false},
        {"the biggest chest", 0, 7, false, false, 0x02u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kv::takeResultsRatingEvent();
        services.refreshBits = 0;
        f::StateMachine::removeFromStack(kv::StateGameResults::Id, false);
        f::StateMachine::push(kv::StateGameResults::Id, 1);
        kv::ResultsRewards rewards;
        rewards.gold = c.gold;
        rewards.hasCardChanges = c.cards;
        if (c.cards) {
            rewards.cards = {{0, 1}};
        }
        results->setRewards(rewards, c.chest);
        EXPECT_EQ(services.refreshBits, c.bits);
        results->setBattleResult(scores(1, 0));
        for (int i = 0; i < 3000 && results->phase() != (c.skipChest ? 5 : kv::StateGameResults::DonePhase); ++i) {
            frames(1);
        }
        if (c.skipChest) {
            ASSERT_EQ(results->phase(), 5);
            tapBlank();
            untilDone();
        }
        EXPECT_EQ(kv::takeResultsRatingEvent(), c.rating);
        EXPECT_FALSE(kv::takeResultsRatingEvent()) << "taken once";
    }
}

// A reward record with what the home cannot hold: the valid part shows, the
// rest is refused with a line each; the record credits nothing, and a second
// one for the same battle is refused whole.
TEST_F(ResultsStateFixture, ARewardRecordShowsWhatIsValidAndReportsTheRest)
{
    resultstest::ResultsHomeRig rig;
    ASSERT_TRUE(rig.loaded);
    endLocalBattle();
    struct Case {
        const char* name;
        int32_t gold;
        std::vector<std::pair<int32_t, int32_t>> cards;
        int32_t chest;
        int32_t shownGold;
        std::vector<std::pair<int32_t, int32_t>> shownCards;
        int32_t shownChest;
        size_t refused;
    };
    const Case cases[] = {
        {"all valid", 12, {{0, 3}, {1, -2}}, 0, 12, {{0, 3}, {1, -2}}, 0, 0},
        {"unknown chest", 12, {{0, 3}}, 999, 12, {{0, 3}}, -1, 1},
        {"card past the card table", 0, {{0, 3}, {500, 4}, {-1, 2}}, -1, 0, {{0, 3}}, -1, 2},
        {"a card twice", 0, {{2, 1}, {2, 5}}, -1, 0, {{2, 1}}, -1, 1},
        {"nine cards", 0, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}, -1, 0,
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}, -1, 1},
        {"negative gold", -40, {}, -1, 0, {}, -1, 1},
    };
    LogicHome* home = rig.logic.getHome();
    ASSERT_NE(home, nullptr);
    const int32_t goldBefore = rig.avatar->getGold();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f::StateMachine::removeFromStack(kv::StateGameResults::Id, false);
        f::StateMachine::push(kv::StateGameResults::Id, 1);
        LogicAddBattleRewardsCommand data;
        data.setRewards(1, 2, true, 1, nullptr, c.gold, 0);
        for (const auto& [unit, change] : c.cards) {
            data.addSpellScore(unit, change);
        }
        results->setBattleData(data, c.chest);
        EXPECT_EQ(results->rewards().gold, c.shownGold);
        EXPECT_EQ(results->chestType(), c.shownChest);
        std::vector<std::pair<int32_t, int32_t>> shown;
        for (const kv::ResultsCardChange& card : results->rewards().cards) {
            shown.emplace_back(card.unitType, card.change);
        }
        if (!c.shownCards.empty()) {
            EXPECT_EQ(shown, c.shownCards);
        }
        EXPECT_EQ(results->refusedRewards().size(), c.refused);
        // The same battle's record again: nothing changes.
        LogicAddBattleRewardsCommand again;
        again.setRewards(1, 2, true, 1, nullptr, 500, 0);
        results->setBattleData(again, 3);
        EXPECT_EQ(results->rewards().gold, c.shownGold);
        EXPECT_EQ(results->chestType(), c.shownChest);
        EXPECT_EQ(results->refusedRewards().size(), c.refused + 1);
    }
    // The avatar listener's report: the command and the chest it granted.
    f::StateMachine::removeFromStack(kv::StateGameResults::Id, false);
    f::StateMachine::push(kv::StateGameResults::Id, 1);
    LogicAddBattleRewardsCommand granted;
    granted.setRewards(1, 3, true, 1, nullptr, 30, 0);
    granted.addSpellScore(4, 6);
    const LogicChest chest(LogicChest::BATTLE_CHEST_DATA_ID, 3, 1);
    kv::resultsBattleRewardsAdded(&granted, &chest);
    EXPECT_EQ(results->rewards().gold, 30);
    EXPECT_EQ(results->chestType(), 3);
    ASSERT_EQ(results->rewards().cards.size(), 1u);
    EXPECT_EQ(results->rewards().cards[0].change, 6);
    kv::resultsBattleRewardsAdded(nullptr, &chest);
    EXPECT_EQ(results->chestType(), 3) << "no command: nothing";
    // Shown, never credited: the card values and the gold are the home's own.
    EXPECT_EQ(rig.avatar->getGold(), goldBefore);
    for (int32_t unit = 0; unit < 8; ++unit) {
        EXPECT_EQ(home->getSpellDeck()->getSpell(unit)->getScore(), 10 * (unit + 1)) << unit;
    }
}

// The results report their state and the battle's end to analytics and let
// the screen dim again; a tutorial battle reports its step instead.
TEST_F(ResultsStateFixture, TheResultsReportTheirStateAndTheBattlesEnd)
{
    kvtest::RecordingAnalyticsSink analytics;
    kv::Analytics::setSink(&analytics);
    f::Platform::setIdleTimerDisabled(true);
    endLocalBattle();
    EXPECT_FALSE(f::Platform::isIdleTimerDisabled());
    const std::vector<std::string> states =
        analytics.texts(kv::AnalyticsService::CrashReporter, "key", "value");
    EXPECT_NE(std::find(states.begin(), states.end(), "State Results"), states.end());
    struct Case {
        const char* name;
        int32_t mode, aiProfile, own, other;
        const char* event;  // null: none of the two
    };
    const Case cases[] = {
        {"a ladder battle (no profile) in mode 0", 0, -1, 2, 1, "Battle Result"},
        {"a won tutorial battle", 2, 10, 1, 0, kv::Analytics::tutorialStepName(10)},
        {"a lost tutorial battle", 2, 20, 0, 1, kv::Analytics::tutorialStepName(20)},
        {"a local battle without a profile", 2, -1, 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        analytics.entries.clear();
        f::StateMachine::removeFromStack(kv::StateGameResults::Id, false);
        f::StateMachine::push(kv::StateGameResults::Id, 1);
        battle.match.mode = c.mode;
        battle.match.aiProfile = c.aiProfile;
        results->setRewards(kv::ResultsRewards{}, -1);
        results->setBattleResult(scores(c.own, c.other));
        for (int i = 0; i < 2000 && results->phase() <= 2; ++i) {
            frames(1);
        }
        const std::vector<std::string> names = analytics.customEventNames();
        const bool battleResult = std::find(names.begin(), names.end(), "Battle Result") != names.end();
        const bool tutorial = c.aiProfile > 0 && std::find(names.begin(), names.end(), c.event) != names.end();
        if (c.event == nullptr) {
            EXPECT_FALSE(battleResult);
        } else if (c.aiProfile > 0) {
            EXPECT_TRUE(tutorial);
        } else {
            EXPECT_TRUE(battleResult);
        }
    }
    kv::Analytics::setSink(nullptr);
}

}  // namespace

namespace {

// The results step the finished battle's world through the runner: once the
// application shut down (its states deleted without leaving), the runner
// must not call into the deleted battle screen.
TEST_F(ResultsStateFixture, TheRunnerOutlivesTheDeletedBattleScreenSafely)
{
    endLocalBattle();
    app.deinit();
    kv::battleRunner().start(&battle.match);
    kv::battleRunner().update(3.0f / 60.0f);
    kv::battleRunner().stop();
    SUCCEED();
}

}  // namespace

namespace {

// The server's reward record can come before the results show (the next
// home follows the battle's result at once): showing them keeps it.
TEST_F(ResultsStateFixture, ARewardRecordThatCameFirstIsKeptWhenTheResultsShow)
{
    resultstest::ResultsHomeRig rig;
    ASSERT_TRUE(rig.loaded);
    startLocalBattle(40);
    frames(2);
    LogicAddBattleRewardsCommand granted;
    granted.setRewards(1, 3, true, 1, nullptr, 30, 0);
    granted.addSpellScore(4, 6);
    const LogicChest chest(LogicChest::BATTLE_CHEST_DATA_ID, 3, 1);
    kv::resultsBattleRewardsAdded(&granted, &chest);
    kv::showResultsForBattle(&battle.match, -1);
    ASSERT_EQ(f::StateMachine::pendingId() == kv::StateGameResults::Id ||
                  f::StateMachine::topStateId() == kv::StateGameResults::Id,
              true);
    EXPECT_EQ(results->rewards().gold, 30);
    EXPECT_EQ(results->chestType(), 3);
    ASSERT_EQ(results->rewards().cards.size(), 1u);
    EXPECT_EQ(results->rewards().cards[0].change, 6);
}

}  // namespace

namespace {

// A banner's cloth moves at 40.6 units a second between its two ends.
TEST(RendererFlagResults, SlidesAtItsSpeedBetweenItsEnds)
{
    const struct {
        int32_t side;
        bool in;
        float seconds;
        float x;
    } cases[] = {{0, true, 0.0f, -29.9f}, {0, true, 0.25f, -29.9f + 10.15f}, {0, true, 3.0f, -9.6f},
                 {0, false, 0.25f, -9.6f - 10.15f}, {0, false, 3.0f, -29.9f}, {1, true, 0.25f, 19.5f - 10.15f},
                 {1, true, 3.0f, -0.8f}, {1, false, 0.25f, -0.8f + 10.15f}, {1, false, 3.0f, 19.5f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(kv::RendererFlagResults::slideX(c.side, c.in, c.seconds), c.x, 1e-4f)
            << c.side << " " << c.in << " " << c.seconds;
    }
}

// The battle's gold is not counted on the hub's bar at once: it flies in
// from the screen's centre after the button, and the bar counts it as it
// lands. The score after the battle is a total, not a gain: the trophies
// fly in with the next home, never from the results.
TEST_F(ResultsStateFixture, TheBattlesGoldFliesInOnTheHub)
{
    kv::webProfile().flags = 0;
    kv::resourceFlyIn().reset();
    kv::setRewardFlightSink(&kv::particleRewardFlight());
    endLocalBattle();
    kv::ResultsRewards rewards;
    rewards.gold = 40;
    results->setRewards(rewards, -1);
    kv::ResultsScores s = scores(2, 1);
    s.score = 25;
    results->setBattleResult(s);
    untilDone();
    ASSERT_EQ(results->phase(), kv::StateGameResults::DonePhase);
    results->onContinue();
    EXPECT_EQ(kv::resourceFlyIn().pending(1), 40);
    EXPECT_EQ(kv::resourceFlyIn().pending(3), 0);
    for (int i = 0; i < 300 && f::StateMachine::topStateId() != kv::StateIdMain; ++i) {
        frames(1);
    }
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateIdMain);
    // This fixture has no home: the bar keeps the values it shows, and only
    // what lands moves them.
    const float gold = kv::resourceFlyIn().shownGold;
    const float trophies = kv::resourceFlyIn().shown(3);
    // They wait for the hub's transition to end.
    for (int i = 0; i < 300 && f::StateMachine::isTransitioning(); ++i) {
        frames(1);
        EXPECT_FALSE(kv::hasFlyingRewards());
    }
    EXPECT_EQ(kv::resourceFlyIn().pending(1), 40);
    // Launched on the hub's first frames after it, they fly.
    bool flew = false;
    for (int i = 0; i < 10; ++i) {
        frames(1);
        flew = flew || kv::hasFlyingRewards();
    }
    EXPECT_TRUE(flew) << "the hub's tokens fly instead of landing at once";
    EXPECT_EQ(kv::resourceFlyIn().shownGold, gold) << "nothing landed yet";
    for (int i = 0; i < 600 && (kv::hasFlyingRewards() || kv::resourceFlyIn().pending(3) > 0); ++i) {
        frames(1);
    }
    EXPECT_EQ(kv::resourceFlyIn().shownGold, gold + 40.0f);
    EXPECT_EQ(kv::resourceFlyIn().shown(3), trophies);
    kv::setRewardFlightSink(nullptr);
}

}  // namespace

namespace {

// The banners slide in at the crowns' phase: from then on the emoji bubbles
// sit by the screen's sides, the own side's at the left edge, flipped; the
// results' exit drops the flag with the received emojis.
TEST_F(ResultsStateFixture, EmojiBubblesMoveBesideTheBannersOnceTheySlideIn)
{
    endLocalBattle();
    EXPECT_FALSE(kv::Emojis::bannerPhase()) << "the banners are not up yet";
    untilUnderlayEnds();
    frames(2);
    ASSERT_EQ(results->phase(), 2);
    EXPECT_TRUE(kv::Emojis::bannerPhase());
    kv::Emojis* panel = kv::Emojis::top();
    ASSERT_NE(panel, nullptr);
    const int32_t local = battle.match.localPlayer;
    panel->showReceivedEmoji(local, 0);
    panel->showReceivedEmoji(1 - local, 1);
    frames(1);
    const float width = f::g_screenMetrics.uiWidth;
    const f::UINode* own = panel->bubble(0).bubble;
    const f::UINode* other = panel->bubble(1).bubble;
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(own->y, 100.0f);
    EXPECT_FLOAT_EQ(other->y, 100.0f);
    EXPECT_FLOAT_EQ(own->x, 100.0f + own->w * 0.5f) << "flipped beside the own banner";
    EXPECT_FLOAT_EQ(other->x, width - 100.0f - other->w * 0.5f);
    results->onContinue();
    for (int i = 0; i < 300 && f::StateMachine::topStateId() != kv::StateIdMain; ++i) {
        frames(1);
    }
    EXPECT_FALSE(kv::Emojis::bannerPhase()) << "a next battle's bubbles start at the leaders";
}

}  // namespace
