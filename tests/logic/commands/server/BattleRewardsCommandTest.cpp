/*
 * Checks how battle rewards are shared out among the cards of a deck, how they reach the avatar,
 * and how a damaged reward message is refused. The sharing tests build a deck with chosen scores,
 * let the command compute one share for each card and compare the list it holds afterwards. A
 * table covers the borders and a repeatable random run covers the general rules on sums and signs.
 * The remaining tests follow the shares into the deck's scores, feed a bad list count to the
 * decoder and pay out gold and diamonds.
 */
#include "support/RecordingAvatarChangeListener.h"
#include "support/StaticDataFixture.h"
#include "support/logic/CommandTestSupport.h"

#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "logic/home/records/LogicTutorialProgress.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<int32_t, int32_t>>;

// A deck holding cards 10, 11, ... with the given scores in its first slots.
LogicSpellDeck* deckWithScores(const std::vector<int32_t>& scores)
{
    // The caller owns the deck and its cards, and must call destroySpells before deleting the
    // deck.
    auto* deck = new LogicSpellDeck();
    for (size_t i = 0; i < scores.size(); ++i) {
        auto* spell = new LogicSpell();
        // Ids follow the slot, so a test can turn an id back into the index of its score by
        // subtracting 10.
        spell->setDataId(10 + static_cast<int32_t>(i));
        spell->setScore(scores[i]);
        deck->putSpell(static_cast<int32_t>(i), spell);
    }
    return deck;
}

// Returns the shares as pairs of card id and amount, in the order the command lists them. The deck
// is freed before they are read, so the list must not depend on it.
Entries distribute(const std::vector<int32_t>& scores, int32_t amount)
{
    LogicSpellDeck* deck = deckWithScores(scores);
    LogicAddBattleRewardsCommand command;
    command.distributeSpellScore(*deck, amount);
    deck->destroySpells();
    delete deck;
    Entries out;
    for (int32_t i = 0; i < command.getSpellScoreCount(); ++i) {
        out.emplace_back(command.getSpellScore(i)->dataId, command.getSpellScore(i)->amount);
    }
    return out;
}

} // namespace

TEST(LogicAddBattleRewardsCommand, DistributeSpellScore)
{
    struct Case {
        const char* name;
        std::vector<int32_t> scores;
        int32_t amount;
        Entries expected;
    };
    // A gain favours the weaker card: 10 points over scores 0 and 10 become 7 and 3, giving 7 and
    // 13. A loss takes no card below zero, and a card that has nothing to give still gets an entry
    // with 0. An amount of 0 or a deck without cards gives an empty list.
    const Case cases[] = {
        {"gain over 0 and 10", {0, 10}, 10, {{10, 7}, {11, 3}}},
        {"loss over 4 and 0", {4, 0}, -3, {{10, -3}, {11, 0}}},
        {"nothing for 0", {5, 5}, 0, {}},
        {"no cards", {}, 5, {}},
        {"equal scores split evenly", {2, 2, 2, 2}, 8, {{10, 2}, {11, 2}, {12, 2}, {13, 2}}},
        // More than the deck holds: every card gives all it has, and it ends.
        {"loss beyond the deck", {3, 1}, -50, {{10, -3}, {11, -1}}},
        {"loss from an empty deck", {0, 0}, -5, {{10, 0}, {11, 0}}},
        // Each share stays below 1024 points.
        {"huge gain is capped", {0}, 2000000000, {{10, 1023}}},
        {"minimum int loss", {7}, INT32_MIN, {{10, -7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(distribute(c.scores, c.amount), c.expected);
    }
}

// The shares are the same 7 and 3 as in the table, but here they are also added to the cards: 0 +
// 7 is 7 and 10 + 3 is 13.
TEST(LogicAddBattleRewardsCommand, TutorialBattleGivesEachDeckCardItsShare)
{
    LogicSpellDeck* deck = deckWithScores({0, 10});
    LogicAddBattleRewardsCommand command;
    LogicTutorialProgress::applyBattleRewards(nullptr, command, deck, 10);
    ASSERT_EQ(command.getSpellScoreCount(), 2);
    EXPECT_EQ(command.getSpellScore(0)->amount, 7);
    EXPECT_EQ(deck->getSpellByData(10)->getScore(), 7);
    EXPECT_EQ(deck->getSpellByData(11)->getScore(), 13);
    LogicTutorialProgress::applyBattleRewards(nullptr, command, nullptr, 10); // no deck: nothing
    deck->destroySpells();
    delete deck;
}

TEST(LogicAddBattleRewardsCommand, DistributedSharesSumToTheAmountWhenTheDeckCanTakeIt)
{
    // A fixed start value makes the 200 rounds the same on every run, so a failing round can be
    // repeated.
    uint32_t state = 12345;
    for (int32_t round = 0; round < 200; ++round) {
        std::vector<int32_t> scores;
        int32_t total = 0;
        for (int32_t i = 0; i < 8; ++i) {
            // Unsigned arithmetic wraps without undefined behaviour. The upper bits are used
            // because the low bits of such a generator repeat after short periods.
            state = state * 1103515245u + 12345u;
            scores.push_back(static_cast<int32_t>((state >> 16) % 300));
            total += scores.back();
        }
        state = state * 1103515245u + 12345u;
        // The remainder runs from 0 to 80, so the amount lies between -40 and 40.
        const int32_t amount = static_cast<int32_t>((state >> 16) % 81) - 40;
        int32_t sum = 0;
        const Entries entries = distribute(scores, amount);
        for (const auto& [dataId, share] : entries) {
            sum += share;
            EXPECT_TRUE(amount >= 0 ? share >= 0 : share <= 0);
            // A loss may take a card down to 0 but not below it; for a gain the added term is 0
            // and the check is trivially met.
            EXPECT_GE(scores[static_cast<size_t>(dataId - 10)] + std::min(share, 0), 0);
        }
        // A loss larger than the deck's total stops at the total: with 12 points in the deck, an
        // amount of -40 gives shares that sum to -12. In all other rounds the sum must be exact,
        // with no point lost to rounding.
        EXPECT_EQ(sum, amount < 0 && -amount > total ? -total : amount) << round;
    }
}

TEST(LogicAddBattleRewardsCommand, ScoreListCountIsBounded)
{
    // The reset fields, then a list count beyond the bound or below 0.
    for (int32_t count : {LogicAddBattleRewardsCommand::MAX_SPELL_SCORES + 1, -2}) {
        // The fields are written in the order in which the command reads them, so that the bad
        // value lands on the list count.
        ByteStream patched(64);
        patched.writeVInt(-1);
        patched.writeBoolean(false);
        patched.writeVInt(-1);
        patched.writeString(nullptr);
        for (int32_t v : {0, 0, 0, 0, -1, -1, 0, 0}) {
            patched.writeVInt(v);
        }
        patched.writeVInt(count);
        // Filler keeps the stream from ending right behind the count.
        for (int32_t i = 0; i < 200; ++i) {
            patched.writeBoolean(false);
        }
        const std::vector<uint8_t> input = commandtest::bytesOf(patched);
        ByteStream in(input.data(), static_cast<int32_t>(input.size()));
        LogicAddBattleRewardsCommand command;
        EXPECT_FALSE(command.decodeChecked(in)) << count;
        // A refused count must leave the list empty and not partly filled.
        EXPECT_EQ(command.getSpellScoreCount(), 0);
    }
}

TEST(LogicAddBattleRewardsCommand, GoldAndDiamondsWithoutAHome)
{
    // This test has no fixture, so it loads and unloads the static data itself. Only non-fatal
    // checks follow, which means the unload at the end is reached even when one of them fails.
    ASSERT_TRUE(statictest::loadSample());
    commandtest::AvatarLevel level;
    auto* listener = new RecordingAvatarChangeListener();
    level.avatar.setChangeListener(listener);
    LogicAddBattleRewardsCommand command;
    command.setRewards(0, 1, false, -1, nullptr, 100, 5);
    EXPECT_EQ(command.execute(&level, 3), 0);
    EXPECT_EQ(level.avatar.getGold(), 0); // chest level -1: nothing
    // The same command is filled again with chest level 2, the one value that differs from the
    // first call. Now the gold and diamonds arrive, and the listener holds a single report for the
    // two executions.
    command.setRewards(0, 1, false, 2, nullptr, 100, 5);
    EXPECT_EQ(command.execute(&level, 3), 0);
    EXPECT_EQ(level.avatar.getGold(), 100);
    EXPECT_EQ(level.avatar.getDiamonds(), 5);
    EXPECT_EQ(listener->named("battleRewardsAdded"), (std::vector<std::string>{"battleRewardsAdded 0"}));
    LogicStaticData::unload();
}
