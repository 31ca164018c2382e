#include "battle/ai/AiPlayerDefense.h"
#include "battle/match/MatchUnitList.h"
#include "battle/modes/ChallengeAttack.h"
#include "battle/modes/ChallengeDefense.h"
#include "battle/objects/GameObject.h"
#include "support/ModeBattle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using AttackDefenseBattle = battletest::ModeBattle;

// The stock by role of a sample deck: 0 and 2 attack (role 0), 1 and 8
// support (role 1), 11 and 27 (role 2) get ceil(5 / 2) rounds, 16 (role 3)
// half the attack rounds like role 1; the counts scale by (90 - 15d) / 30.
TEST_F(AttackDefenseBattle, CardCountsByRoleAndDifficulty)
{
    struct Case {
        int32_t difficulty;
        int32_t counts[8];
    };
    const Case cases[] = {
        {0, {405, 405, 135, 135, 9, 9, 405, 135}},
        {1, {337, 337, 112, 112, 7, 7, 337, 112}},
        {2, {270, 270, 90, 90, 6, 6, 270, 90}},
    };
    const int32_t units[8] = {0, 2, 1, 8, 11, 27, 16, 3};
    for (const Case& c : cases) {
        kv::MatchDeck deck;
        int32_t packed[8];
        for (int i = 0; i < 8; ++i) {
            packed[i] = pack(units[i], 1);
        }
        deck.load(packed);
        kv::ChallengeAttack::assignCardCounts(deck, c.difficulty);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(deck.cards[i].usesLeft, c.counts[i]) << "difficulty " << c.difficulty << " card " << units[i];
        }
    }
    // Difficulty 1 truncates after the multiplication: 3 becomes 7.
    kv::MatchDeck support;
    const int32_t supportOnly[8] = {pack(1, 1), -1, -1, -1, -1, -1, -1, -1};
    support.load(supportOnly);
    kv::ChallengeAttack::assignCardCounts(support, 1);
    EXPECT_EQ(support.cards[0].usesLeft, -1); // no attack card: the counts stay
}

// Ends the first tick the human has no card left and no unit on the field.
// The sample units never die on their own, so the test kills the last one
// once it has stood a while.
TEST_F(AttackDefenseBattle, AttackEndsWhenStockAndUnitsAreGone)
{
    match.settings.challengeOverride = 7;
    match.settings.aiKind = 3;
    match.settings.aiParamA = 1;
    ASSERT_EQ(prepare(2, 41), kv::Match::PREPARE_OK);
    ASSERT_EQ(match.challenge->getMode(), 7);
    EXPECT_FALSE(match.hasTimeLimit());
    EXPECT_EQ(screen.count("hideTurnMarkers"), 1);
    kv::MatchDeck& deck = match.players[0].deck;
    for (kv::MatchDeck::Card& card : deck.cards) {
        card.usesLeft = card.unit == deck.hand[0] ? 1 : 0;
    }
    const auto* attack = static_cast<const kv::ChallengeAttack*>(match.challenge);
    int32_t killAt = -1;
    bool blocked = true;
    while (match.state != kv::Match::FINISHED && match.tick < 6000) {
        blocked = attack->cardsRemaining() != 0 || match.units->countSide(0) != 0;
        if (killAt < 0 && humanPlays == 1 && attack->cardsRemaining() == 0 && match.units->countSide(0) != 0) {
            killAt = match.tick + 300;
        }
        if (match.tick == killAt) {
            match.units->killSide(&match, 0);
        }
        play(match.tick + 1);
    }
    ASSERT_EQ(match.state, kv::Match::FINISHED);
    ASSERT_GT(killAt, 0);
    EXPECT_GT(match.tick, killAt); // the stock alone did not end it
    EXPECT_LT(match.tick, 6000);   // time was left
    EXPECT_EQ(humanPlays, 1);
    EXPECT_TRUE(blocked); // the tick before the end still had a card or a unit
    EXPECT_EQ(attack->cardsRemaining(), 0);
    EXPECT_EQ(match.units->countSide(0), 0);
    EXPECT_EQ(match.challenge->adjustResultScore(0, 2, 1), 0);
    EXPECT_EQ(match.challenge->adjustResultScore(0, 3, 1), 3);
    EXPECT_EQ(match.challenge->adjustResultScore(1, 2, 1), 2);
    EXPECT_EQ(match.challenge->getResultBanner(1, 0).textIndex, 613);
}

TEST_F(AttackDefenseBattle, AttackScriptedBattleDigest)
{
    match.settings.challengeOverride = 7;
    match.settings.aiKind = 3;
    match.settings.aiParamA = 2;
    ASSERT_EQ(prepare(2, 43), kv::Match::PREPARE_OK);
    const uint64_t digest = play(4000);
    EXPECT_GT(humanPlays, 3);
    EXPECT_EQ(digest, 15518515413270872667ull);
}

// Waves 0, 1, 2 announced in turn, each once the previous wave's cards are
// spent and its units are gone; the match ends on the update the last
// wave's units are gone. The sample units never die on their own, so the
// test kills the opponent's side once a wave has stood a while.
TEST_F(AttackDefenseBattle, DefenseWavesDigest)
{
    match.settings.challengeOverride = 6;
    match.settings.aiKind = 2;
    match.settings.aiParamA = 2;
    ASSERT_EQ(prepare(2, 47), kv::Match::PREPARE_OK);
    ASSERT_EQ(match.challenge->getMode(), 6);
    EXPECT_EQ(match.world->settings().getFloat(17), 32.5f);
    EXPECT_EQ(match.world->settings().getFloat(19), 33.5f);
    EXPECT_GT(match.teams[1].towerSlots[0].object->initialTransform.position[0], 25.0f);
    playTo(560, true);
    const auto* ai = static_cast<const kv::AiPlayerDefense*>(match.aiPlayers[1]);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->cardsLeft, 0);
    EXPECT_EQ(screen.count("toast"), 0);
    playTo(561, true);
    // Wave 0 at difficulty 2: 6 cards, threat limit 2, swarm limit 1; the
    // opponent has waited long enough to play its first card at once.
    EXPECT_EQ(ai->cardsLeft, 5);
    EXPECT_EQ(ai->threatLimit, 2);
    EXPECT_EQ(ai->swarmLimit, 1);
    ASSERT_NE(screen.first("toast"), nullptr);
    EXPECT_EQ(screen.first("toast")->text.substr(screen.first("toast")->text.size() - 5), ": 1/3");
    const auto* defense = static_cast<const kv::ChallengeDefense*>(match.challenge);
    Fnv1a64 digest;
    std::vector<int32_t> waveStarts;
    int32_t killAt = -1;
    int32_t lastKill = -1;
    while (match.state != kv::Match::FINISHED && match.tick < 12000) {
        if (killAt < 0 && ai->cardsLeft == 0 && match.units->countSide(1) != 0) {
            killAt = match.tick + 240;
        }
        if (match.tick == killAt) {
            // Spent and standing: the next wave waits for the units.
            EXPECT_EQ(defense->wave(), static_cast<int32_t>(waveStarts.size()));
            match.units->killSide(&match, 1);
            lastKill = killAt;
            killAt = -1;
        }
        const int32_t wave = defense->wave();
        digest.addInt64(static_cast<int64_t>(play(match.tick + 1)));
        if (defense->wave() != wave) {
            waveStarts.push_back(match.tick);
            EXPECT_EQ(match.units->countSide(1), 0);
        }
    }
    ASSERT_EQ(match.state, kv::Match::FINISHED);
    EXPECT_EQ(waveStarts.size(), 3u);
    EXPECT_EQ(screen.count("toast"), 3);
    EXPECT_EQ(defense->wave(), 3);
    EXPECT_GT(match.tick, lastKill);
    EXPECT_EQ(match.challenge->adjustResultScore(0, 0, 2), 3);
    EXPECT_EQ(match.challenge->adjustResultScore(0, 0, 3), 0);
    EXPECT_EQ(digest.value(), 16617093225958431017ull);
}

} // namespace
