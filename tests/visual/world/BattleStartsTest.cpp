/*
 * Starts battles from replays, training setups and a resume on headless data, and checks what the
 * start code leaves behind. The fixture installs a hook object that writes state and logic calls
 * down as text, so a test compares a whole start, order included, with a literal list. Two tests
 * record a battle with HeadlessBattle, put its bytes into a replay record and start that. The
 * hooks, local player index and next mode are process-wide, so the fixture resets them after
 * stopping the battle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/ai/AiPlayer.h"
#include "battle/match/Match.h"
#include "battle/runner/HeadlessBattle.h"
#include "foundation/battleconfig/BattleRandom.h"
#include "support/HeadlessDataFixture.h"
#include "visual/world/BattleStarts.h"
#include "visual/world/BattleWorld.h"

namespace {

// The different calls share a single list, so a comparison checks their order against each other
// as well as their arguments.
class WorldStartRecordingHooks : public kv::BattleStartHooks {
public:
    // Pushes and pops do not change this answer: a test sets top by hand before the start it wants
    // to steer.
    int32_t topState() const override { return top; }
    void pushState(int32_t id, int32_t flag) override { calls.push_back("push " + std::to_string(id) + " " + std::to_string(flag)); }
    void popStates(int32_t count) override { calls.push_back("pop " + std::to_string(count)); }
    void popUntil(int32_t id) override { calls.push_back("popUntil " + std::to_string(id)); }
    void createBattleLogic() override { calls.push_back("create"); }
    void destroyBattleLogic() override { calls.push_back("destroy"); }
    void toast(const std::string& text) override { calls.push_back("toast " + text); }
    int32_t top = -1;
    std::vector<std::string> calls;
};

class BattleStartsTest : public HeadlessDataTest {
protected:
    void SetUp() override { kv::setBattleStartHooks(&hooks); }
    // The battle stops while the hooks are still installed, and the hooks are unset before the
    // fixture that owns them goes away; otherwise the global setting would point at a dead object.
    void TearDown() override
    {
        kv::stopBattle();
        kv::setBattleStartHooks(nullptr);
        kv::setLocalPlayerIndex(0);
        kv::setNextBattleMode(0);
    }
    WorldStartRecordingHooks hooks;
};

// Accounts run from 100 and names from P0, so player i is account 100 + i. The battle data stays
// as the record's default until a test fills it in.
kv::ReplayRecord worldReplayOf(int count)
{
    kv::ReplayRecord r;
    for (int i = 0; i < count; ++i) {
        kv::ReplayPlayer p;
        p.accountId = 100 + i;
        p.name = "P" + std::to_string(i);
        r.players.push_back(p);
    }
    return r;
}

TEST_F(BattleStartsTest, ReplayRecordsAreCheckedBeforeAnythingStarts)
{
    struct Case {
        int players;
        bool missing;
    };
    // Counts of 3, 1, 0 and 5 are refused, and so is a pair whose second player is marked not
    // present. The toast being the only call shows that no state was pushed before the check.
    for (const Case& c : {Case{3, false}, Case{1, false}, Case{0, false}, Case{2, true}, Case{5, false}}) {
        hooks.calls.clear();
        kv::ReplayRecord r = worldReplayOf(c.players);
        if (c.missing) {
            r.players[1].present = false;
        }
        EXPECT_FALSE(kv::startReplayBattle(r, 100));
        EXPECT_EQ(hooks.calls, std::vector<std::string>{"toast Fraxle replay not available"});
        EXPECT_FALSE(kv::isBattleWorldRunning());
    }
    // Battle data the level cannot be prepared from: back below the battle screen.
    hooks.calls.clear();
    kv::ReplayRecord broken = worldReplayOf(2);
    broken.battleData = {0xFF, 0x01, 0x02};
    EXPECT_FALSE(kv::startReplayBattle(broken, 101));
    // Unreadable bytes come to light only after both states are pushed and the logic exists, so
    // the start has to undo itself: destroy the logic, pop exactly the two states it pushed, then
    // report.
    const std::vector<std::string> expected = {"push 45 0", "push 31 1", "create", "destroy", "pop 2",
                                               "toast Fraxle replay not available"};
    EXPECT_EQ(hooks.calls, expected);
    EXPECT_FALSE(kv::isBattleWorldRunning());

    const kv::ReplayRecord four = worldReplayOf(4);
    struct Own {
        int64_t id;
        int32_t local;
    };
    // The result is a side, not a slot: account 102 sits in slot 2 and gives 0, account 103 in
    // slot 3 gives 1. Account 7 is not in the record and falls back to 0.
    for (const Own& o : {Own{100, 0}, Own{101, 1}, Own{102, 0}, Own{103, 1}, Own{7, 0}}) {
        EXPECT_EQ(kv::replayLocalIndex(o.id, four), o.local) << o.id;
    }
}

// A started replay's slots hold its players' scores, as a live battle's
// do: the banners weigh the trophy exchange by them.
TEST_F(BattleStartsTest, AStartedReplaysSlotsHoldItsPlayersScores)
{
    kv::HeadlessBattleOptions options;
    options.seed = 5;
    options.players = kv::HeadlessBattleOptions::RANDOM_ONLINE;
    // A short recording is enough, as the replay is only started here and not stepped.
    options.maxTicks = 120;
    const kv::HeadlessBattleResult recorded = kv::HeadlessBattle::run(options);
    ASSERT_FALSE(recorded.recording.empty());
    kv::ReplayRecord r = worldReplayOf(2);
    r.battleData = recorded.recording;
    r.players[0].extra = 2745;
    r.players[0].secondScore = 960;
    r.players[1].extra = 3560;
    r.players[1].secondScore = 1240;
    // Account 7 is neither of the record's players, which are 100 and 101; the start succeeds all
    // the same.
    ASSERT_TRUE(kv::startReplayBattle(r, 7));
    const kv::Match* match = kv::getBattleMatch();
    ASSERT_NE(match, nullptr);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(match->players[i].rating, r.players[i].extra) << i;
        EXPECT_EQ(match->players[i].secondValue, r.players[i].secondScore) << i;
        EXPECT_EQ(match->players[i].data, nullptr) << i << ": nothing points at the start's locals";
        EXPECT_EQ(match->players[i].display.name, r.players[i].name) << i;
    }
}

// A replay plays the recorded battle again to its end: the cards it was
// played with (their levels make the units) go to the match, so it ends at
// the recorded tick with the recorded crowns and checksum.
TEST_F(BattleStartsTest, AReplayWithItsCardsEndsAsTheRecordedBattleDid)
{
    kv::HeadlessBattleOptions options;
    options.seed = 11;
    options.players = kv::HeadlessBattleOptions::RANDOM_ONLINE;
    for (int32_t p = 0; p < 2; ++p) {
        for (int32_t slot = 0; slot < 8; ++slot) {
            // The level goes in the upper 16 bits and the card stays in the lower 16. Levels run
            // from 2 to 5 and are shifted by one between the players: slot 3 gets 5 for player 0
            // and 2 for player 1, so swapped decks would show.
            options.decks[p][slot] = ((2 + (slot + p) % 4) << 16) | (options.decks[p][slot] & 0xFFFF);
        }
    }
    const kv::HeadlessBattleResult recorded = kv::HeadlessBattle::run(options);
    ASSERT_EQ(recorded.prepareResult, kv::Match::PREPARE_OK);
    ASSERT_FALSE(recorded.recording.empty());
    kv::ReplayRecord r = worldReplayOf(2);
    r.battleData = recorded.recording;
    for (int32_t p = 0; p < 2; ++p) {
        std::copy(std::begin(options.decks[p]), std::end(options.decks[p]), r.players[p].deck);
    }
    ASSERT_TRUE(kv::startReplayBattle(r, 7));
    // Taken in the step that finishes the battle: the world idles on after.
    struct End {
        bool seen = false;
        int32_t result[4] = {};
        uint32_t checksum = 0;
    } end;
    // A lambda without captures is needed for a plain function pointer, so the result travels
    // through the context. The hook is cleared below while the local it writes to is still alive.
    kv::setBattleStepHook(
        [](int32_t, void* context) {
            auto* e = static_cast<End*>(context);
            const kv::Match* m = kv::getBattleMatch();
            if (e->seen || m == nullptr || m->state != kv::Match::FINISHED)
                return;
            e->seen = true;
            m->getResult(e->result);
            e->checksum = m->getChecksum();
        },
        &end);
    // The frame limit turns a replay that does not finish into a failed check instead of an
    // endless loop.
    for (int32_t frame = 0; frame < 200000 && !end.seen; ++frame) {
        kv::updateBattle(1.0f / 60.0f);
    }
    kv::setBattleStepHook(nullptr, nullptr);
    ASSERT_TRUE(end.seen);
    EXPECT_EQ(end.result[1], recorded.crowns[0]);
    EXPECT_EQ(end.result[2], recorded.crowns[1]);
    EXPECT_EQ(end.result[3], recorded.ticks);
    EXPECT_EQ(end.checksum, recorded.finalChecksum);
}

TEST_F(BattleStartsTest, TrainingDecksFollowTheMatchSeed)
{
    std::vector<kv::TrainingCard> pool;
    for (int i = 0; i < 20; ++i) {
        // The level follows from the id, so a drawn card can be checked for its own level without
        // looking it up in the pool.
        pool.push_back({i, i % 3});
    }
    const std::vector<kv::TrainingCard> deck(pool.begin(), pool.begin() + 8);
    // Each draw seeds a generator of its own; sharing one would let the first draw move the
    // second.
    const auto draw = [&](uint32_t seed) {
        kv::BattleRandom random;
        random.setSeed(seed);
        return kv::drawTrainingDeck(pool, deck, random);
    };
    const auto a = draw(5);
    const auto b = draw(5);
    ASSERT_EQ(a.size(), 8u);
    std::vector<int32_t> ids;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].id, b[i].id);
        EXPECT_EQ(a[i].level, a[i].id % 3);
        // Counted before the id is added, so a count of 0 means that no earlier slot holds the
        // same card.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), a[i].id), 0);
        ids.push_back(a[i].id);
    }
    // A pool of three distinct cards fills three slots and keeps the rest.
    const std::vector<kv::TrainingCard> small = {{40, 1}, {41, 1}, {40, 1}};
    kv::BattleRandom random;
    const auto few = kv::drawTrainingDeck(small, deck, random);
    EXPECT_EQ(few[3].id, deck[3].id);

    kv::TrainingSetup setup;
    setup.hasHome = true;
    setup.collection = pool;
    setup.deck = deck;
    setup.deckScore = 1234;
    // The local player takes index 1 here, which leaves index 0 to the built-in opponent.
    const kv::TrainingStart start = kv::startTrainingBattle(-1, 1, kv::defaultBattleSettings(), setup);
    EXPECT_EQ(kv::aiPlayerIndex(), 0);
    EXPECT_EQ(kv::getLocalPlayerIndex(), 1);
    ASSERT_EQ(start.decks.size(), 2u);
    EXPECT_EQ(start.decks[1][0].id, deck[0].id);
    EXPECT_EQ(kv::getBattleMatch()->mode, 2);
    EXPECT_EQ(kv::getBattleMatch()->localPlayer, 1);
    // The opponent's strength is the own deck's, rounded down to 50; the
    // player gets their own avatar, deck score and that opponent score, and
    // the built-in opponent is reset with it.
    EXPECT_EQ(start.score, 1200);
    EXPECT_EQ(start.opponentLevel, 0);
    EXPECT_EQ(start.ownAvatar, (std::vector<bool>{false, true}));
    EXPECT_EQ(start.deckScores, (std::vector<int32_t>{0, 1234}));
    EXPECT_EQ(start.opponentScores, (std::vector<int32_t>{0, 1200}));
    EXPECT_FALSE(start.defaultAvatar);
    ASSERT_NE(kv::getBattleMatch()->aiPlayers[0], nullptr);
    EXPECT_EQ(kv::getBattleMatch()->aiPlayers[0]->rating, 1200);
    kv::stopBattle();

    // Four players: the partners play as the other side's players.
    kv::MatchSettings four = kv::defaultBattleSettings();
    four.playerCount = 4;
    const kv::TrainingStart teams = kv::startTrainingBattle(-1, 0, four, setup);
    ASSERT_EQ(teams.decks.size(), 4u);
    // With the local player at 0, the player's avatar, score and deck appear in slots 0 and 3, not
    // in 0 and 2.
    EXPECT_EQ(teams.ownAvatar, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(teams.deckScores, (std::vector<int32_t>{1234, 0, 0, 1234}));
    EXPECT_EQ(teams.decks[3][0].id, deck[0].id);
    kv::stopBattle();

    // The default setup brings no cards from the pool above, whose ids end at 19, so ids 30 and 56
    // show that other, fixed decks were used.
    const kv::TrainingStart fixed = kv::startTrainingBattle(-1, 0, kv::defaultBattleSettings(), kv::TrainingSetup());
    EXPECT_EQ(kv::aiPlayerIndex(), 1);
    EXPECT_EQ(fixed.decks[0][0].id, 30);
    EXPECT_EQ(fixed.decks[1][7].id, 56);
    EXPECT_TRUE(fixed.defaultAvatar);
}

// An id of -1 marks an empty slot, and its level is dropped with it, as for {-1, 3}. Filled slots
// keep their order and the tail is padded with -1; {9, 1} moves from slot 4 to slot 2 as 65536 + 9
// = 65545.
TEST(BattleStartDecks, FilledSlotsPackToTheFront)
{
    const kv::TrainingCard slots[8] = {{5, 2}, {-1, 0}, {7, 0}, {-1, 3}, {9, 1}, {-1, 0}, {-1, 0}, {11, 14}};
    int32_t out[8];
    kv::packMatchDeck(slots, out);
    const int32_t expected[8] = {(2 << 16) | 5, 7, (1 << 16) | 9, (14 << 16) | 11, -1, -1, -1, -1};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(out[i], expected[i]) << i;
    }
}

// The state on top picks the way in: from the login state, state 0 is pushed, while from the hub
// the stack is popped back to it. In both cases the logic is created before state 45 is pushed.
// The second list has no "destroy", although a world was running.
TEST_F(BattleStartsTest, ResumedAndPresetStartsBringUpTheBattleScreen)
{
    hooks.top = kv::STATE_LOGIN;
    kv::startResumedBattle();
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"push 0 0", "create", "push 45 0"}));
    EXPECT_TRUE(kv::isBattleWorldRunning());
    hooks.calls.clear();
    hooks.top = kv::STATE_HUB;
    kv::startResumedBattle();  // a second start replaces the running world
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"popUntil 0", "create", "push 45 0"}));
    const kv::MatchSettings settings = kv::defaultBattleSettings();
    EXPECT_EQ(settings.playerCount, 2);
    EXPECT_EQ(settings.resultTarget, -1);
    EXPECT_EQ(settings.opaque[23], -1);
}

}  // namespace
