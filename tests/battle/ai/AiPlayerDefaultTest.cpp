/*
 * Checks how the computer opponents pace themselves, choose cards and plan plays, on a match that
 * the fixture has already started. Most tests set up the board, hand, mana and tick by hand, call
 * one step such as decide, think or chooseCard, and read the opponent's public fields. The match
 * clock moves only where a test moves it, so tick arithmetic is exact. Where a result depends on
 * random draws, the tests check a range or a set of allowed answers, or compare copies of the
 * generator to see whether a draw was made.
 */
#include "battle/ai/AiPlayerAttack.h"
#include "battle/ai/AiPlayerBlastBomber.h"
#include "battle/ai/AiPlayerDefault.h"
#include "battle/ai/AiPlayerDefense.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/ai/RunningMatchFixture.h"
#include "support/RecordingBattleHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class AiPlayerDefaultTest : public aitest::RunningMatchTest {
protected:
    void TearDown() override
    {
        // Tests install a home that lives on their own stack and is gone by now, so the match must
        // drop the pointer before the base class tears it down.
        match.setHome(nullptr);
        RunningMatchTest::TearDown();
    }

    // Fills slots from 0 upwards. Slots past the end of the list keep their cards, and the list
    // must not be longer than the hand.
    void setHand(int player, std::initializer_list<int32_t> units)
    {
        int i = 0;
        for (const int32_t u : units) {
            match.players[player].deck.hand[i++] = u;
        }
    }
};

TEST_F(AiPlayerDefaultTest, PaceByOpponentRating)
{
    struct Case {
        int32_t rating;
        kv::AiPlayerDefault::Pace pace;
    };
    // The figures fit 1020 - rating, 1440 - 3/4 rating and 840 - 4/5 rating with floors of 60, 120
    // and 50. Rating 400 gives 620, 1140 and 520; at 1000 the first and last are at their floors,
    // and at 5000 all three are.
    const Case cases[] = {{0, {1020, 1440, 840}}, {1000, {60, 690, 50}}, {400, {620, 1140, 520}}, {5000, {60, 120, 50}}};
    for (const Case& c : cases) {
        const kv::AiPlayerDefault::Pace p = kv::AiPlayerDefault::paceFor(c.rating);
        EXPECT_EQ(p.waitBase, c.pace.waitBase) << c.rating;
        EXPECT_EQ(p.randBase, c.pace.randBase) << c.rating;
        EXPECT_EQ(p.minGap, c.pace.minGap) << c.rating;
    }
}

TEST_F(AiPlayerDefaultTest, WarmsUpFor179TicksThenDecidesOnMultiplesOf60)
{
    kv::AiPlayerDefault ai(match, 1, 3, -1);
    ai.mode = 7;
    match.tick = 120;
    // A copy of the generator; it stays equal to the opponent's only as long as nothing is drawn.
    const kv::BattleRandom start = ai.random;
    // Runs ticks 120 to 298, passing the multiples 120, 180 and 240, so it is the warm-up and not
    // the tick that holds the opponent back.
    for (int t = 0; t < 179; ++t, ++match.tick) {
        kv::AiDecision d;
        ai.think(match, d, 0.0f);
    }
    EXPECT_TRUE(ai.random == start);
    EXPECT_EQ(ai.nextPlayTick, -1);
    ASSERT_EQ(match.tick, 299);
    kv::AiDecision d;
    ai.think(match, d, 0.0f); // tick 299: not a multiple of 60
    EXPECT_TRUE(ai.random == start);
    ++match.tick;
    ai.think(match, d, 0.0f); // tick 300: the first plan
    EXPECT_FALSE(ai.random == start);
    // The first play lies 120 to 959 ticks after tick 300. The exact tick is drawn, so only the
    // range is checked.
    EXPECT_GE(ai.nextPlayTick, 420);
    EXPECT_LT(ai.nextPlayTick, 1260);
    // 179 calls in the loop plus the two at ticks 299 and 300: calls during the warm-up count too.
    EXPECT_EQ(ai.thinkTicks, 181);
}

TEST_F(AiPlayerDefaultTest, RatingsOf128And140BringTheFirstEmoteEarly)
{
    // The rating is set on player 0, the opponent of the AI at player 1. Seeds 1 to 19 show that
    // the early emote does not hang on a lucky draw.
    for (const int32_t rating : {128, 140}) {
        for (uint32_t seed = 1; seed < 20; ++seed) {
            match.players[0].rating = rating;
            // Made anew for every seed, so that no emote tick is carried over from the run before.
            kv::AiPlayerDefault ai(match, 1, 0, -1);
            ai.random.setSeed(seed);
            match.tick = 360;
            kv::AiDecision d;
            ai.decide(match, d);
            EXPECT_LT(ai.nextEmoteTick, 600) << rating << " " << seed;
        }
    }
}

TEST_F(AiPlayerDefaultTest, AnEmoteEndsTheDecision)
{
    // Plenty of mana, so a missing play can only come from the emote and not from the cost.
    match.players[1].mana = 100000;
    kv::AiPlayerDefault ai(match, 1, 0, -1);
    match.tick = 1200;
    // The emote falls due on exactly this tick.
    ai.nextEmoteTick = 1200;
    ai.emoteInterval = 500;
    const size_t queued = match.events.size();
    kv::AiDecision d;
    ai.decide(match, d);
    EXPECT_EQ(d.kind, kv::AiDecision::EMOTE);
    EXPECT_GE(ai.nextEmoteTick, 1500);
    EXPECT_TRUE(ai.plannedPlays.empty());
    EXPECT_EQ(match.events.size(), queued);
    // The next call plays: a regular play is due.
    match.tick += 60;
    // Tick 1260 is still before the next emote, which is at 1500 or later, so this decision gets
    // as far as the cards.
    kv::AiDecision next;
    ai.decide(match, next);
    EXPECT_EQ(ai.plannedPlays.size(), 1u);
}

TEST_F(AiPlayerDefaultTest, CardChoiceByTheLists)
{
    kv::AiPlayerDefault ai(match, 1, 0, -1);
    struct Case {
        const char* what;
        std::vector<int32_t> hand;
        bool counter;
        bool lastResort;
        std::vector<int> slots; // the slots the choice may give
        int32_t placement;      // -1: left as it was
    };
    // Enemy threat 19 on the field in the AI's zone-0 corner.
    add(0, 19, 10.0f, -5.0f);
    // The scan has to follow add, because it is what counts the new enemy into its zone for the
    // choice.
    ai.scanBoard(match);
    // The hands are filled with units the case should pass over, so the expected slot stands out.
    // In the first, units 1 and 6 both qualify, which is why slots 1 and 3 are both accepted.
    const Case cases[] = {
        {"counters first", {65, 1, 67, 6}, true, false, {1, 3}, -1},
        {"fallback counters", {65, 3, 67, 68}, true, false, {1}, -1},
        {"corner answers when a threat sits in zone 0", {65, 11, 67, 68}, false, false, {1}, 2},
        {"general list", {65, 66, 67, 68}, false, false, {1}, -1},
        {"last resort 41", {65, 41, 67, 68}, false, true, {1}, 1},
        {"nothing: slot 0", {65, 67, 68, 69}, false, false, {0}, -1},
        {"nothing, no 41: slot 0", {65, 67, 68, 69}, false, true, {0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 4; ++i) {
            match.players[1].deck.hand[i] = c.hand[static_cast<size_t>(i)];
        }
        // Reset for each case, so that a choice which leaves the placement alone shows as -1.
        int32_t placement = -1;
        const int slot = ai.chooseCard(match, c.counter, true, c.lastResort, placement);
        EXPECT_NE(std::find(c.slots.begin(), c.slots.end(), slot), c.slots.end()) << slot;
        EXPECT_EQ(placement, c.placement);
    }
}

TEST_F(AiPlayerDefaultTest, CounterWithAnUnpaidSpecialStillActs)
{
    kv::AiPlayerDefault ai(match, 1, 0, -1);
    add(0, 2, -10.0f, -5.0f);
    ai.scanBoard(match);
    setHand(1, {7, 23, 65, 67});
    // Without mana the attempt still reports that it acted, but it starts no cooldown and does not
    // mark the special as used.
    match.players[1].mana = 0;
    EXPECT_TRUE(ai.tryCounter(match, 2, 7, 23, 1, 7, 20.0f, 4.0f));
    EXPECT_EQ(ai.cooldowns[2], 0);
    EXPECT_EQ(ai.usedMask, 0);
    match.players[1].mana = 100000;
    EXPECT_TRUE(ai.tryCounter(match, 2, 7, 23, 1, 7, 20.0f, 4.0f));
    // Once paid for, the same call sets a cooldown of 8 for enemy type 2 and marks the special as
    // used.
    EXPECT_EQ(ai.cooldowns[2], 8);
    EXPECT_EQ(ai.usedMask, 1);
    // Cooling down: eight refusals, then the primary (the special is used).
    for (int i = 0; i < 8; ++i) {
        // The cooldown runs down by calls and not by ticks, as the match clock stands still here.
        // Eight calls use it up and the ninth acts.
        EXPECT_FALSE(ai.tryCounter(match, 2, 65, 23, 1, 7, 20.0f, 4.0f));
    }
    EXPECT_TRUE(ai.tryCounter(match, 2, 65, 23, 1, 7, 20.0f, 4.0f));
    // Type 9 has had no cooldown set, so this refusal comes from the empty board count.
    EXPECT_FALSE(ai.tryCounter(match, 9, 65, 23, 1, 7, 20.0f, 4.0f)); // no enemy of type 9
}

TEST_F(AiPlayerDefaultTest, CollectionDeckStopsAtTheDistinctUnits)
{
    battletest::RecordingBattleHome home;
    // Three entries but only two distinct units, 5 and 9, far fewer than the eight places in a
    // deck.
    home.cards = {{5, 2}, {5, 3}, {9, 1}};
    match.setHome(&home);
    for (kv::MatchDeck::Card& card : match.players[0].deck.cards) {
        card.unit = 9;
    }
    kv::AiPlayerDefault ai(match, 1, 0, -1);
    int32_t deck[8];
    ai.chooseDeckFromCollection(match, deck);
    std::vector<int32_t> units;
    for (const int32_t entry : deck) {
        // Unfilled places hold -1. They must be skipped before masking, since -1 & 0xFFFF would
        // pass for unit 65535. In filled entries the low 16 bits are the unit.
        if (entry != -1) {
            units.push_back(entry & 0xFFFF);
        }
    }
    // Sorted because the order in which units are picked is not part of the check. An exact match
    // also shows that unit 5 was taken once only.
    std::sort(units.begin(), units.end());
    EXPECT_EQ(units, (std::vector<int32_t>{5, 9}));
    // reset takes the collection deck and the profile's identity.
    ai.reset(match, 640);
    EXPECT_EQ(ai.mode, 7);
    EXPECT_EQ(ai.rating, 640);
    EXPECT_EQ(match.players[1].deck.count, 2);
}

TEST_F(AiPlayerDefaultTest, AttackPaceByRatingAndDifficulty)
{
    struct Case {
        int32_t rating;
        int32_t difficulty;
        int32_t period;
        int32_t step;
    };
    // Difficulty 1 takes three quarters of the period and difficulty 2 half: 480 becomes 360 and
    // 240, and 150 becomes 75. Ratings below 100 stay at step 0, and the largest int32 still gives
    // 1000, so the step is capped without overflow.
    const Case cases[] = {{100, 0, 480, 0},     {100, 1, 360, 0},     {100, 2, 240, 0},       {-50, 0, 480, 0},
                          {5100, 0, 150, 1000}, {5100, 2, 75, 1000},  {2147483647, 0, 150, 1000}};
    for (const Case& c : cases) {
        EXPECT_EQ(kv::AiPlayerAttack::paceStep(c.rating), c.step) << c.rating;
        EXPECT_EQ(kv::AiPlayerAttack::planPeriod(c.rating, c.difficulty), c.period) << c.rating << " " << c.difficulty;
    }
}

TEST_F(AiPlayerDefaultTest, AttackPlansItsHandCardByTheEnemysZone)
{
    battletest::RecordingBattleHome home;
    match.setHome(&home);
    // Kind 3 at difficulty 1. With the rating of 100 set below, its plan period is 360, as in the
    // table of the previous test.
    std::unique_ptr<kv::AiPlayer> ai(kv::createAiPlayer(match, 1, 3, 1, 4, 11, -1));
    ASSERT_EQ(home.nameRequests.size(), 1u);
    EXPECT_EQ(ai->name, "Bot 1/4");
    match.players[1].rating = 100;
    add(0, 3, 0.0f, 0.0f); // zone 4 from either side
    // One tick short of the period. The first call brings the count to 360 and plans nothing; the
    // second plans and starts again from 0.
    ai->ticksSincePlan = 359;
    kv::AiDecision d;
    ai->think(match, d, 0.0f);
    EXPECT_EQ(ai->ticksSincePlan, 360);
    EXPECT_TRUE(ai->plannedPlays.empty());
    ai->think(match, d, 0.0f);
    ASSERT_EQ(ai->plannedPlays.size(), 1u);
    // The play is set 120 ticks ahead of the match tick, which does not move during this test.
    EXPECT_EQ(ai->plannedPlays[0].tick, match.tick + 120);
    EXPECT_EQ(ai->plannedPlays[0].placement, 6);
    EXPECT_EQ(ai->plannedPlays[0].level, 127);
    EXPECT_EQ(ai->ticksSincePlan, 0);
}

// The bomber waits by its mana and difficulty, then aims its visible card at
// the first zone holding a target (higher at unit 55) and, with no target
// on the field, plans nothing and keeps its count.
TEST_F(AiPlayerDefaultTest, BomberPacesByManaAndAimsAtTargets)
{
    struct Wait {
        int32_t mana, difficulty, ticks;
    };
    // Each difficulty step takes off 30 ticks. The last row feeds values outside the normal range:
    // mana -7 and difficulty 9 wait as long as mana 100 at difficulty 0.
    const Wait waits[] = {{100, 0, 480}, {100, 1, 450}, {100, 2, 420}, {5100, 0, 90}, {5100, 1, 60}, {-7, 9, 480}};
    for (const Wait& w : waits) {
        EXPECT_EQ(kv::AiPlayerBlastBomber::waitTicks(w.mana, w.difficulty), w.ticks) << w.mana << " " << w.difficulty;
    }
    battletest::RecordingBattleHome home;
    match.setHome(&home);
    std::unique_ptr<kv::AiPlayer> ai(kv::createAiPlayer(match, 1, 1, 2, 3, 11, -1));
    ASSERT_NE(dynamic_cast<kv::AiPlayerBlastBomber*>(ai.get()), nullptr);
    EXPECT_EQ(ai->name, "Bot 2/3");
    // Four cards: every card drawn is a visible one.
    const int32_t cards[kv::MatchDeck::CARD_COUNT] = {0, 2, 5, 7, -1, -1, -1, -1};
    kv::MatchDeck& deck = match.players[1].deck;
    // The deck must be loaded before the hand is dealt from it.
    deck.load(cards);
    deck.dealHand(match.random);
    // Mana 100 at difficulty 2 means a wait of 420, so the count of 419 below is one short.
    match.players[1].mana = 100;
    ai->ticksSincePlan = 419;
    kv::AiDecision d;
    ai->think(match, d, 0.0f);
    EXPECT_EQ(ai->ticksSincePlan, 420);
    ai->think(match, d, 0.0f); // no target anywhere
    // The count holds at 420 instead of starting over, so the bomber can plan as soon as a target
    // appears.
    EXPECT_EQ(ai->ticksSincePlan, 420);
    EXPECT_TRUE(ai->plannedPlays.empty());
    struct Aim {
        int8_t type;
        float x, y;
        int32_t placement, level;
        float aimY;
    };
    // Units 19 and 55 stand in zone 4 and differ only in aim height. Unit 59 at (8, -5) is in zone
    // 0 as seen from side 1, which changes the placement, level and aim.
    const Aim aims[] = {{19, 0.0f, 0.0f, 6, 127, 2.42f}, {55, 0.0f, 0.0f, 6, 127, 2.74f}, {59, 8.0f, -5.0f, 3, -1, 4.0f}};
    for (const Aim& a : aims) {
        ai->plannedPlays.clear();
        ai->ticksSincePlan = 420;
        kv::GameObject* target = add(0, a.type, a.x, a.y);
        ai->think(match, d, 0.0f);
        ASSERT_EQ(ai->plannedPlays.size(), 1u) << int{a.type};
        const kv::AiPlannedPlay& play = ai->plannedPlays[0];
        EXPECT_EQ(play.tick, match.tick + 120);
        EXPECT_EQ(play.placement, a.placement);
        EXPECT_EQ(play.level, a.level);
        EXPECT_EQ(play.aimY, a.aimY);
        EXPECT_TRUE(play.payMana);
        EXPECT_EQ(ai->ticksSincePlan, 0);
        target->side = -2; // scenery: no target for the next case
        // A y of 20 is beyond the field, so the old target also falls outside the nine zones.
        target->transform.position[1] = 20.0f;
    }
}

TEST_F(AiPlayerDefaultTest, DefenseWavesAndAnEmptyDeck)
{
    struct Case {
        int32_t difficulty;
        int32_t wave;
        int32_t cards, threats, swarms;
    };
    // Each row pairs a difficulty and wave with the card budget and the two limits that startWave
    // must set.
    const Case cases[] = {{2, 0, 6, 2, 1}, {0, 0, 2, 0, 0}, {1, 2, 13, 4, 2}};
    for (const Case& c : cases) {
        kv::AiPlayerDefense ai(1, c.difficulty, 3, 2);
        ai.startWave(c.wave);
        EXPECT_EQ(ai.cardsLeft, c.cards);
        EXPECT_EQ(ai.threatLimit, c.threats);
        EXPECT_EQ(ai.swarmLimit, c.swarms);
    }
    // No deck: the draw is taken and nothing is played.
    kv::AiPlayerDefense ai(1, 2, 3, 2);
    ai.startWave(0);
    // Far more than enough ticks since the last card, so only the empty deck can stop a play.
    ai.ticksSinceCard = 1000;
    match.players[1].deck.count = 0;
    const kv::BattleRandom before = ai.random;
    const size_t queued = match.events.size();
    kv::AiDecision d;
    ai.think(match, d, 0.0f);
    // The draw happens before the empty deck is noticed, so the generator moves on although no
    // card is spent and no event is queued.
    EXPECT_FALSE(ai.random == before);
    EXPECT_EQ(match.events.size(), queued);
    EXPECT_EQ(ai.cardsLeft, 6);
}

} // namespace
