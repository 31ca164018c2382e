#include "battle/match/MatchSettings.h"
#include "battle/modes/ChallengeSpTraining.h"
#include "battle/modes/TrainingSettings.h"
#include "support/ModeBattle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A collection of owned cards, each at level unit % 5.
class OwnedCards : public kv::TrainingCollection {
public:
    explicit OwnedCards(std::vector<int32_t> units) : m_units(std::move(units)) {}
    bool hasCard(int32_t unit) const override
    {
        for (const int32_t u : m_units) {
            if (u == unit) {
                return true;
            }
        }
        return false;
    }
    int32_t cardLevel(int32_t unit) const override { return unit % 5; }
    int32_t cardCount() const override { return static_cast<int32_t>(m_units.size()); }
    int32_t cardAt(int32_t index) const override { return m_units[static_cast<size_t>(index)]; }

private:
    std::vector<int32_t> m_units;
};

// A host generator that replays a list and then counts up.
std::vector<int> g_trainingDraws;
size_t g_trainingDrawAt = 0;
int trainingDraw()
{
    const int v = g_trainingDrawAt < g_trainingDraws.size() ? g_trainingDraws[g_trainingDrawAt]
                                                            : static_cast<int>(g_trainingDrawAt);
    ++g_trainingDrawAt;
    return v;
}

int32_t unitOf(int32_t word)
{
    return word == -1 ? -1 : static_cast<int16_t>(word & 0xFFFF);
}

TEST(TrainingSettings, CompanionTableKeepsTheFirstPair)
{
    EXPECT_EQ(kv::trainingCompanions(16), (std::vector<int32_t>{19, 59, 8, 44, 25}));
    EXPECT_EQ(kv::trainingCompanions(3).size(), 0u);
    EXPECT_EQ(kv::trainingCompanions(99).size(), 0u);
    EXPECT_EQ(kv::trainingCompanions(66), kv::trainingCompanions(4));
}

TEST(TrainingSettings, DecksFromCompanionsAndTheCollection)
{
    struct Case {
        const char* name;
        int32_t unit;
        std::vector<int32_t> owned;
        std::vector<int> draws;
        std::vector<int32_t> deck; // unit types of words 12.., -1 beyond
    };
    const Case cases[] = {
        // Unit 16 owns 19, 8, 25 of its companions: one of three is dropped (index 1: 8).
        {"three companions", 16, {16, 19, 8, 25, 40, 41}, {1, 4}, {16, 19, 25, 40}},
        // Exactly two owned companions stay in table order; one random card follows.
        {"two companions", 16, {16, 44, 19, 40}, {0, 3}, {16, 19, 44, 40}},
        // No owned companion: three random owned cards, repeats drawn again.
        {"no companions", 3, {3, 30, 31, 32}, {0, 1, 1, 2, 3}, {3, 30, 31, 32}},
        // Fewer than four distinct cards: the deck stays short instead of looping.
        {"small collection", 16, {16, 19, 16}, {}, {16, 19, -1, -1}},
    };
    for (const Case& c : cases) {
        OwnedCards cards(c.owned);
        g_trainingDraws = c.draws;
        g_trainingDrawAt = 0;
        kv::MatchSettings settings;
        ASSERT_TRUE(kv::makeTrainingSettings(c.unit, cards, trainingDraw, settings)) << c.name;
        EXPECT_EQ(settings.challengeOverride, 2);
        EXPECT_EQ(settings.levelOverride, -1);
        EXPECT_EQ(settings.playerCount, 2);
        for (size_t i = 0; i < c.deck.size(); ++i) {
            EXPECT_EQ(unitOf(settings.trainingDeck[i]), c.deck[i]) << c.name << " word " << 12 + i;
            if (c.deck[i] >= 0) {
                EXPECT_EQ(settings.trainingDeck[i] >> 16, c.deck[i] % 5) << c.name;
            }
        }
        EXPECT_EQ(settings.trainingDeck[4], -1);
    }
    OwnedCards none({1, 2});
    kv::MatchSettings untouched;
    untouched.aiKind = 9;
    EXPECT_FALSE(kv::makeTrainingSettings(16, none, trainingDraw, untouched));
    EXPECT_EQ(untouched.aiKind, 9);
}

using TrainingBattle = battletest::ModeBattle;

// The training player gets its four cards as the hand in deck order with no
// next card; the opponent's hand is dealt. Then a seeded battle.
TEST_F(TrainingBattle, ScriptedBattleDigest)
{
    match.settings.challengeOverride = 2;
    const int32_t training[8] = {pack(16, 2), pack(19, 1), pack(8, 1), pack(3, 0), -1, -1, -1, -1};
    for (int i = 0; i < 8; ++i) {
        match.settings.trainingDeck[i] = training[i];
    }
    ASSERT_EQ(prepare(2, 21), kv::Match::PREPARE_OK);
    ASSERT_EQ(match.challenge->getMode(), 2);
    EXPECT_EQ(match.manaPerTick, kv::BattleConfig::getManaAddPerTick());
    const int32_t hand[5] = {16, 19, 8, 3, -1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(match.players[0].deck.hand[i], hand[i]);
    }
    EXPECT_EQ(match.players[0].deck.count, 4);
    EXPECT_NE(match.players[1].deck.hand[0], -1);
    const uint64_t digest = play(2400);
    EXPECT_GT(humanPlays, 3);
    ASSERT_NE(screen.first("intro"), nullptr);
    EXPECT_EQ(screen.first("intro")->tick, 300);
    EXPECT_EQ(screen.first("intro")->text.rfind("Training: ", 0), 0u);
    EXPECT_EQ(digest, 15415865335339792752ull);
}

} // namespace
