/*
 * Checks what the opponents share: zones and the board census, drop positions, paying for and
 * queueing cards, planned plays, saved records and suggestions. The fixture supplies a running
 * match and places objects with add; scanBoard must run after such changes before the census is
 * read. Records go through b2StateStream and are compared byte for byte, and a restored opponent
 * must go on making the same decisions. Positions inside the match are fixed point with 65536 to
 * the unit, while the opponents aim in floats, so several tests convert between the two.
 */
#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerDefault.h"
#include "battle/ai/AiPlayerDefense.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/ai/RunningMatchFixture.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "physics/common/b2StateStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A default opponent at player 1 on a running match.
class AiPlayerTest : public aitest::RunningMatchTest {
protected:
    // The base class starts the match first, because the opponent is built from it; TearDown goes
    // the other way, so the opponent never outlives the match.
    void SetUp() override
    {
        RunningMatchTest::SetUp();
        ai = std::make_unique<kv::AiPlayerDefault>(match, 1, 5, -1);
    }
    void TearDown() override
    {
        ai.reset();
        RunningMatchTest::TearDown();
    }

    std::unique_ptr<kv::AiPlayerDefault> ai;
};

TEST_F(AiPlayerTest, ZonesSeenFromEitherTeam)
{
    struct Case {
        int side;
        float x, y;
        int zone;
    };
    // The zone is column * 3 + row. Side 0 counts columns from the left and side 1 from the right,
    // so (-5, -4) is 0 for side 0 and 2 * 3 + 0 = 6 for side 1. An x of -4.5 is in the middle
    // column and 4.5 in the outer one; y of -3 starts the middle row and 1 the last. Points off
    // the field, and NaN, give 9.
    const Case cases[] = {
        {0, -5.0f, -4.0f, 0}, {1, -5.0f, -4.0f, 6}, {0, 0.0f, 0.0f, 4},    {0, 4.5f, 2.0f, 8},
        {1, 4.5f, 2.0f, 2},   {0, -4.5f, -3.0f, 4}, {0, 16.0f, 10.0f, 8},  {1, -16.0f, 1.0f, 8},
        {0, 16.01f, 0.0f, 9}, {0, 0.0f, 10.5f, 9},  {1, NAN, 0.0f, 9},     {0, 3.0f, 0.999f, 4},
    };
    for (const Case& c : cases) {
        ai->side = c.side;
        EXPECT_EQ(ai->getZone(c.x, c.y), c.zone) << c.side << " " << c.x << " " << c.y;
    }
}

TEST_F(AiPlayerTest, CensusCountsByGroupAndZoneAndSkipsOddTypes)
{
    add(0, 7, -10.0f, -5.0f);  // enemy, team 1 sees the left column as index 2: zone 6
    add(0, 7, -10.0f, -5.0f);
    add(1, 7, 10.0f, 2.0f);    // own, zone 2
    add(-1, 9, 0.0f, 0.0f);    // neutral, zone 4
    add(-2, 3, 0.0f, 20.0f);   // scenery counts as enemy, outside: zone 9
    add(0, -1, 0.0f, 0.0f);    // no unit type: skipped
    add(0, 100, 0.0f, 0.0f);   // past the counters: skipped
    ai->scanBoard(match);
    // Index 0 counts the whole field and index 1 + zone a single zone, so the two units in zone 6
    // show up at 0 and at 7.
    EXPECT_EQ(ai->censusCount(0, kv::AiPlayer::ENEMY, 7), 2);
    EXPECT_EQ(ai->censusCount(1 + 6, kv::AiPlayer::ENEMY, 7), 2);
    EXPECT_EQ(ai->censusCount(0, kv::AiPlayer::OWN, 7), 1);
    EXPECT_EQ(ai->censusCount(1 + 2, kv::AiPlayer::OWN, 7), 1);
    EXPECT_EQ(ai->censusCount(1 + 4, kv::AiPlayer::NEUTRAL, 9), 1);
    EXPECT_EQ(ai->censusCount(1 + 9, kv::AiPlayer::ENEMY, 3), 1);
    // The objects of type -1 and 100 must not end up in a neighbouring counter such as type 0.
    EXPECT_EQ(ai->censusCount(0, kv::AiPlayer::ENEMY, 0), 0);
    EXPECT_TRUE(ai->hasEnemyOnField());
    // The object added last had type 100 and was skipped; type 5 makes it countable.
    owned.back()->unitType = 5;
    for (kv::GameObject* o : match.units->units()) {
        o->side = 1;
    }
    // With every object on side 1, the second scan must start its counters from zero, or the
    // enemies of the first scan would still be reported.
    ai->scanBoard(match);
    EXPECT_FALSE(ai->hasEnemyOnField());
}

TEST_F(AiPlayerTest, DropBaseByPlacementAndItsDraws)
{
    // Converts the tower's fixed-point height to a float.
    const float towerY = match.getFrontTowerPosition(1).y / 65536.0f;
    struct Case {
        int placement;
        float y;
        bool draws;
    };
    const Case cases[] = {
        {1, 5.5f, false},
        {4, 5.5f, false},
        {2, towerY, false},
        {3, towerY, false},
        {5, towerY + (std::fabs(towerY) + 5.5f) / 2.0f, false},
        {7, NAN, true},
        {0, NAN, true},
    };
    for (const Case& c : cases) {
        // Copied before each call to show whether it drew a number. Fixed placements must not
        // draw, or the later choices of the opponent would shift.
        const kv::BattleRandom before = ai->random;
        float x = 0.0f;
        float y = 0.0f;
        ai->getDropBase(match, 1, c.placement, x, y);
        EXPECT_EQ(x, 18.0f) << c.placement;
        EXPECT_EQ(!(ai->random == before), c.draws) << c.placement;
        if (!c.draws) {
            // One fixed-point step of tolerance covers the rounding between float and fixed point.
            EXPECT_NEAR(y, c.y, 1.0f / 65536.0f) << c.placement;
        } else {
            // Drawn heights start at the tower line and stay below 5.5 for a tower with a negative
            // y.
            EXPECT_GE(y, towerY);
            EXPECT_LT(y, towerY + std::fabs(towerY) + 5.5f);
        }
    }
    float x = 0.0f;
    float y = 0.0f;
    ai->getDropBase(match, 0, 1, x, y);
    EXPECT_EQ(x, -18.0f);
    // Both teams' key objects gone: the tower line is -25.
    for (kv::MatchTeam& team : match.teams) {
        for (kv::MatchTeam::TowerSlot& slot : team.towerSlots) {
            // The slots are only emptied; the fixture still owns the objects.
            slot.object = nullptr;
        }
    }
    ai->getDropBase(match, 1, 2, x, y);
    EXPECT_EQ(y, -25.0f);
}

TEST_F(AiPlayerTest, PlayCardPaysTheHandCardAndQueuesItsDrop)
{
    kv::MatchPlayer& me = match.players[1];
    const int32_t unit = me.deck.hand[2];
    ASSERT_GE(unit, 0);
    const int32_t cost = kv::MatchPlayer::unitManaCost(unit);
    // Exactly the cost, so the play is just affordable and leaves 0.
    me.mana = cost;
    const size_t queued = match.events.size();
    ai->handSlot = 2;
    ai->ticksSinceCard = 99;
    ASSERT_TRUE(ai->playCard(match, unit, 7, true, -1, 10.0f, 4.0f));
    EXPECT_EQ(me.mana, 0);
    // A played slot keeps its unit shifted down by PLAYED_MARK, so the card can still be told from
    // the value.
    EXPECT_EQ(me.deck.hand[2], unit - kv::MatchDeck::PLAYED_MARK);
    // Playing uses up the chosen slot, so another card needs a new choice before it can be paid
    // from the hand.
    EXPECT_EQ(ai->handSlot, -1);
    EXPECT_EQ(ai->ticksSinceCard, 0);
    ASSERT_EQ(match.events.size(), queued + 1);
    EXPECT_EQ(match.events.nextTick(), match.tick + 30);
    // Short of mana nothing happens at all; committed mana pays first.
    const int32_t second = me.deck.hand[1];
    const int32_t secondCost = kv::MatchPlayer::unitManaCost(second);
    // One short of the cost. The refused play must leave the mana, the chosen slot and the event
    // queue alone, so that it can be tried again.
    me.mana = secondCost - 1;
    ai->handSlot = 1;
    EXPECT_FALSE(ai->playCard(match, second, 7, true, -1, 10.0f, 4.0f));
    EXPECT_EQ(me.mana, secondCost - 1);
    EXPECT_EQ(ai->handSlot, 1);
    EXPECT_EQ(match.events.size(), queued + 1);
    me.mana = secondCost;
    me.manaCommitted = 5;
    ASSERT_TRUE(ai->playCard(match, second, 7, true, -1, 10.0f, 4.0f));
    // With mana committed, the whole cost is taken from that amount even where it goes below zero,
    // and the plain mana stays as it was.
    EXPECT_EQ(me.manaCommitted, 5 - secondCost);
    EXPECT_EQ(me.mana, secondCost);
}

TEST_F(AiPlayerTest, PlannedPlaysWaitRunOnceAndDropWhatLeftTheHand)
{
    kv::MatchPlayer& me = match.players[1];
    me.mana = 100000;
    const int32_t a = me.deck.hand[0];
    const int32_t b = me.deck.hand[1];
    const size_t queued = match.events.size();
    // Points at card a; no slot is chosen for b, although two plans name it.
    ai->handSlot = 0;
    ai->planPlay(match, match.tick + 5, a, 7, true, -1, 10.0f, 4.0f);
    ai->planPlay(match, match.tick + 5, b, 7, true, -1, 10.0f, 4.0f);
    // This plan does not pay from the hand and so needs no chosen slot.
    ai->planPlay(match, match.tick + 9, b, 7, false, 3, 10.0f, 4.0f);
    ASSERT_EQ(ai->plannedPlays.size(), 3u);
    kv::AiDecision live;
    // Nothing is due yet, so the call returns false and keeps all three plans.
    EXPECT_FALSE(ai->runPlannedPlays(match, live));
    match.tick += 5;
    // The first due play takes the chosen slot; the second finds no slot
    // (never hand[-1]) and goes unplayed.
    EXPECT_TRUE(ai->runPlannedPlays(match, live));
    EXPECT_EQ(match.events.size(), queued + 1);
    ASSERT_EQ(ai->plannedPlays.size(), 1u);
    // A paid card that left the hand before its tick is dropped silently.
    ai->handSlot = 1;
    ai->planPlay(match, match.tick + 1, a, 7, true, -1, 10.0f, 4.0f);
    // Now 9 ticks after the start, which makes both the new plan (tick 6) and the unpaid one (tick
    // 9) due. Only the unpaid one adds an event.
    match.tick += 4;
    EXPECT_TRUE(ai->runPlannedPlays(match, live)); // the unpaid one still runs
    EXPECT_TRUE(ai->plannedPlays.empty());
    EXPECT_EQ(match.events.size(), queued + 2);
}

// Serialises into a buffer of 4096 bytes and cuts it to what was written, so that records can be
// compared whole. The failure check guards against a record that did not fit.
std::vector<uint8_t> writeRecord(const kv::AiPlayer& ai, bool shortOnly)
{
    std::vector<uint8_t> bytes(4096);
    b2StateStream out(bytes.data(), static_cast<int64_t>(bytes.size()));
    if (shortOnly) {
        ai.writeShortState(out);
    } else {
        ai.writeState(out);
    }
    EXPECT_FALSE(out.HasFailed());
    bytes.resize(static_cast<size_t>(out.GetPosition()));
    return bytes;
}

TEST_F(AiPlayerTest, ShortRecordIsThePeersLayout)
{
    ai->mode = 7;
    ai->deckChoice = 2;
    ai->ticksSinceCard = 123456;
    ai->handSlot = 3;
    ai->usedMask = 0x15;
    ai->thinkTicks = 4321;
    ai->nextPlayTick = 999;
    ai->random.setSeed(99);
    const std::vector<uint8_t> bytes = writeRecord(*ai, true);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kv::AiPlayerDefault::SHORT_STATE_SIZE));
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[1], 2);
    // The last byte of a four-byte value, so side 1 appears here and not at the start of the
    // field.
    EXPECT_EQ(bytes[13], 1); // side, big-endian
    // Built for the other side, so that a side of 1 after reading can only have come from the
    // record.
    kv::AiPlayerDefault copy(match, 0, 1, -1);
    b2StateStream in(static_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(copy.readShortState(in));
    EXPECT_EQ(copy.mode, 7);
    EXPECT_EQ(copy.side, 1);
    EXPECT_EQ(copy.handSlot, 3);
    EXPECT_EQ(copy.ticksSinceCard, 123456);
    EXPECT_EQ(copy.usedMask, 0x15);
    EXPECT_EQ(copy.thinkTicks, 4321);
    EXPECT_TRUE(copy.random == ai->random);
    EXPECT_EQ(copy.nextPlayTick, -1); // not in the short record
}

TEST_F(AiPlayerTest, RestoredOpponentDecidesAsTheOriginal)
{
    kv::MatchPlayer& me = match.players[1];
    me.mana = 100000;
    add(0, 19, 10.0f, -5.0f);
    ai->mode = 7;
    match.tick = 300;
    kv::AiDecision first;
    ai->decide(match, first); // the first plan: pace, emotes, snapshots
    // These fields get values that a fresh opponent would not have, so one left out of the record
    // shows up in the comparison.
    ai->handSlot = 0;
    ai->planPlay(match, match.tick + 200, me.deck.hand[0], 3, true, -1, 7.5f, 2.25f);
    ai->cooldowns[19] = 5;
    ai->usedMask = 3;
    ai->quickCard = true;
    ai->reactionTick = 900;
    ai->reactionEmote = 3;
    const std::vector<uint8_t> bytes = writeRecord(*ai, false);
    kv::AiPlayerDefault copy(match, 0, 1, -1);
    b2StateStream in(static_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(copy.readState(in));
    // The reader must take exactly what the writer wrote; leftover bytes would mean the two
    // disagree on the layout.
    EXPECT_EQ(in.GetRemaining(), 0);
    // Writing the copy again compares the whole saved state at once, without naming its fields.
    EXPECT_EQ(writeRecord(copy, false), bytes);
    // Suggesting decisions change nothing in the match: both run side by side.
    for (int call = 0; call < 40; ++call) {
        match.tick += 60;
        kv::AiDecision a;
        kv::AiDecision b;
        a.live = false;
        b.live = false;
        ai->decide(match, a);
        copy.decide(match, b);
        ASSERT_EQ(a.kind, b.kind) << call;
        ASSERT_EQ(a.value, b.value) << call;
        ASSERT_EQ(a.aimX, b.aimX) << call;
        ASSERT_EQ(a.aimY, b.aimY) << call;
    }
    // Equal generators show that both sides also made the same number of draws.
    EXPECT_TRUE(copy.random == ai->random);
    EXPECT_EQ(writeRecord(copy, false), writeRecord(*ai, false));
}

TEST_F(AiPlayerTest, BadRecordsAreRefused)
{
    ai->handSlot = 2;
    // One real plan, so the record holds a plan count of 1 with its entry behind it.
    ai->plannedPlays.push_back({700, 3, 7, true, -1, 10.0f, 4.0f});
    const std::vector<uint8_t> bytes = writeRecord(*ai, false);
    // The offset of the four-byte plan count, high byte first. Setting byte plans + 2 to 1 turns
    // the count 1 into 256 + 1 = 257, and setting plans + 3 to 100 asks for more entries than
    // there are bytes.
    const size_t plans = kv::AiPlayerDefault::SHORT_STATE_SIZE + 12;
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        size_t length;
    };
    const Case cases[] = {
        {"cut in the generator", 0, 7, 60},
        {"side 4", 13, 4, bytes.size()},
        {"hand slot 4", 9, 4, bytes.size()},
        {"generator index 11", 17, 11, bytes.size()},
        {"more plans than bytes", plans + 3, 100, bytes.size()},
        {"257 plans", plans + 2, 1, bytes.size()},
        {"cut in the cooldowns", 0, 0, bytes.size() - 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.length));
        // Offset 0 means that no byte is changed and only the length is cut, so byte 0 itself
        // cannot be patched by a case.
        if (c.offset < bad.size() && c.offset != 0) {
            bad[c.offset] = c.value;
        }
        kv::AiPlayerDefault target(match, 0, 1, -1);
        b2StateStream badIn(static_cast<const uint8_t*>(bad.data()), static_cast<int64_t>(bad.size()));
        EXPECT_FALSE(target.readState(badIn)) << c.what;
        // The stream must be marked as failed as well, so that code checking only the stream also
        // notices the refusal.
        EXPECT_TRUE(badIn.HasFailed()) << c.what;
    }
}

TEST_F(AiPlayerTest, DefenseRecordCarriesTheWave)
{
    kv::AiPlayerDefense defense(1, 2, 9, 2);
    defense.startWave(3);
    defense.lastCard = 19;
    defense.threatStreak = 2;
    const std::vector<uint8_t> bytes = writeRecord(defense, false);
    // Has another side and difficulty and never starts a wave, so its card budget can only come
    // from the record.
    kv::AiPlayerDefense copy(0, 0, 1, 2);
    b2StateStream in(static_cast<const uint8_t*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    ASSERT_TRUE(copy.readState(in));
    EXPECT_EQ(copy.cardsLeft, defense.cardsLeft);
    EXPECT_EQ(copy.lastCard, 19);
    EXPECT_EQ(copy.attackMode, 2);
    EXPECT_EQ(writeRecord(copy, false), bytes);
}

TEST_F(AiPlayerTest, SuggestionsLeaveTheMatchAsItWas)
{
    match.tick = 600;
    // Both players can afford their cards, so a lack of mana does not keep suggestions away.
    for (int player = 0; player < 2; ++player) {
        match.players[player].mana = 100000;
    }
    add(0, 0, -6.0f, -5.0f);
    // A copy by value, taken as the state to compare with after the suggestions.
    const kv::MatchPlayer before = match.players[0];
    const size_t queued = match.events.size();
    int kinds = 0;
    for (int call = 0; call < 8; ++call) {
        int32_t out[7];
        match.getAutoPlayDecision(0, out);
        // The first value is -1 when there is nothing to suggest.
        kinds += out[0] != -1 ? 1 : 0;
        match.tick += 60;
    }
    // At least one suggestion must have been made, or the unchanged match below would prove
    // nothing.
    EXPECT_GT(kinds, 0);
    EXPECT_EQ(match.players[0].mana, before.mana);
    EXPECT_EQ(match.players[0].manaCommitted, before.manaCommitted);
    for (int i = 0; i < kv::MatchDeck::HAND_SLOTS; ++i) {
        EXPECT_EQ(match.players[0].deck.hand[i], before.deck.hand[i]);
    }
    EXPECT_EQ(match.events.size(), queued);
    // Asking for a suggestion must not leave an opponent installed for the human's seat.
    EXPECT_EQ(match.aiPlayers[0], nullptr);
}

TEST_F(AiPlayerTest, FactoryMakesEachKind)
{
    struct Case {
        int kind;
        int32_t profile;
        int32_t expectKind;
        int32_t expectProfile;
    };
    // Kind 9 is unknown and falls back to kind 0. The profile is passed through, with -1 for none.
    const Case cases[] = {{3, -1, 3, -1}, {2, -1, 2, -1}, {1, -1, 1, -1}, {0, 30, 0, 30}, {9, -1, 0, -1}};
    for (const Case& c : cases) {
        std::unique_ptr<kv::AiPlayer> made(kv::createAiPlayer(match, 1, c.kind, 2, 0, 77, c.profile));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->kind, c.expectKind);
        EXPECT_EQ(made->getProfile(), c.expectProfile);
        EXPECT_EQ(made->side, 1);
    }
}

} // namespace

namespace {

// The live aim pulls back from the field on either side: the sling launches
// the unit away from the drag, towards the enemy. (For side 1 this is the
// base plus the offset; side 0 mirrors it, else its units fly backwards.)
TEST_F(AiPlayerTest, LiveAimPullsAwayFromTheFieldOnBothSides)
{
    struct Case {
        int side;
        float aimX;
        float aimY;
    };
    const Case cases[] = {{1, 10.0f, 4.0f}, {0, 10.0f, 4.0f}, {1, 2.75f, -1.5f}, {0, 2.75f, -1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + " aim " + std::to_string(c.aimX));
        kv::AiDecision d;
        d.live = true;
        // Full mana, so the card is affordable on both sides.
        match.players[c.side].mana = kv::BattleConfig::getManaTotal();
        // The opponent itself sits at side 1, but planCard takes the side as an argument, so one
        // object covers both.
        ai->planCard(match, c.side, match.players[c.side].deck.hand[0], 7, d, true, c.aimX, c.aimY);
        ASSERT_EQ(d.kind, kv::AiDecision::CARD);
        // Into fixed point: 2.75 becomes 180224, which is added to the base for side 1 and
        // subtracted for side 0.
        const int32_t offset = static_cast<int32_t>(c.aimX * 65536.0f);
        EXPECT_EQ(d.aimX, d.baseX + (c.side == 1 ? offset : -offset));
        // Height is not mirrored: both sides subtract it, so an aimY of -1.5 puts the aim 98304
        // above the base.
        EXPECT_EQ(d.aimY, d.baseY - static_cast<int32_t>(c.aimY * 65536.0f));
        // The sling accepts it as a pull (away from the field).
        kv::AimWindow w{d.baseX, d.baseY, d.aimX, d.aimY};
        ASSERT_TRUE(match.updateAimWindow(c.side, d.value, w, 0));
        // The bases are at x -18 for side 0 and 18 for side 1, so away from the field means a
        // smaller x for side 0 and a larger one for side 1.
        EXPECT_GT(c.side == 0 ? w.anchorX - w.dragX : w.dragX - w.anchorX, 0);
    }
}

} // namespace
