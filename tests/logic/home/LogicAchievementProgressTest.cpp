/*
 * Checks how events in a home move the achievement counters and which changes the home's listener
 * hears about. Each counter is a word found through the sample table by a kind and a reference:
 * the general kinds use the reference -1, while kind 0 uses a card id. The tests raise events on
 * the home or on the progress record, then read the counters back and compare the recorded
 * reports. A last test, apart from the counters, checks that the chest gem values of the sample
 * data stay within twelve bits.
 */
#include "support/HomeFixture.h"

#include "foundation/data/tables/LogicChestData.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/records/LogicAchievementProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps each report as a pair of word index and reference, in the order of arrival.
class AchievementRecorder : public LogicHomeChangeListener {
public:
    void achievementProgressChanged(int32_t index, int32_t reference) override
    {
        changes.push_back({index, reference});
    }
    std::vector<std::pair<int32_t, int32_t>> changes;
};

class LogicAchievements : public hometest::HomeTest {
protected:
    void SetUp() override
    {
        // The base must run first, because it creates the home used below.
        HomeTest::SetUp();
        recorder = new AchievementRecorder();
        home->setChangeListener(recorder);
    }
    LogicAchievementProgress& progress() { return *home->getAchievementProgress(); }
    // The word of an entry of the sample table.
    static int32_t entryOf(int32_t kind, int32_t reference)
    {
        // Gives -1 when the table has no such entry; the result is used as an index into the
        // progress words, so tests check it before relying on it.
        const LogicAchievementEntryData* entry = LogicStaticData::getAchievementTable()->findAchievement(kind, reference);
        return entry != nullptr ? entry->m_id : -1;
    }

    AchievementRecorder* recorder = nullptr; // owned by the home
};

} // namespace

TEST_F(LogicAchievements, SampleTableDefinesEveryKindAndSomeCards)
{
    const LogicAchievementTable& table = *LogicStaticData::getAchievementTable();
    for (int32_t kind = 100; kind <= 108; ++kind) {
        const int32_t id = entryOf(kind, -1);
        ASSERT_GE(id, 0) << kind;
        EXPECT_LT(id, LogicAchievementProgress::WORD_COUNT);
        EXPECT_NE(table.findDefinition(kind), nullptr) << kind;
    }
    for (int32_t card : {0, 23, 64}) {
        EXPECT_GE(entryOf(0, card), 0) << card;
    }
    EXPECT_NE(table.findDefinition(0), nullptr);
    // Every id of the table is used as a word index, so one at or above the word count would point
    // outside the record.
    for (int32_t i = 0; i < table.getEntryCount(); ++i) {
        EXPECT_LT(table.getEntry(i)->m_id, LogicAchievementProgress::WORD_COUNT);
    }
}

TEST_F(LogicAchievements, HomeEventsCountTheirKinds)
{
    home->onChestOpened();
    home->onChestOpened();
    home->onAllianceJoined();
    home->addDonatedCardsProgress(7);
    home->addReceivedCardsProgress(3);
    home->onSocialButtonPressed0();
    home->onSocialButtonPressed1();
    progress().onChallengeRewardClaimed(home.get());
    // Kind 100 is listed with 0 to show that none of these events touches it.
    const std::pair<int32_t, int32_t> expected[] = {{104, 2}, {101, 1}, {102, 7}, {103, 3},
                                                    {106, 1}, {107, 1}, {108, 1}, {100, 0}};
    for (const auto& [kind, count] : expected) {
        EXPECT_EQ(progress().getProgressForKind(kind), count) << kind;
    }
    // Eight calls make eight reports: adding 7 donated cards is one report and not seven.
    EXPECT_EQ(recorder->changes.size(), 8u);
    EXPECT_EQ(recorder->changes.front(), std::make_pair(entryOf(104, -1), -1));

    // Unknown kinds change and report nothing.
    recorder->changes.clear();
    progress().addProgress(99, 5, home.get());
    EXPECT_TRUE(recorder->changes.empty());
    EXPECT_EQ(progress().getProgressForKind(99), 0);

    // Claimed tiers sit above the progress, which stops at 24 bits.
    const int32_t chests = entryOf(104, -1);
    progress().addClaimedTiers(chests, 2);
    EXPECT_EQ(progress().getClaimedTiers(chests), 2);
    EXPECT_EQ(progress().getProgress(chests), 2);
    // The counter already holds 2, so adding the largest int would overflow a plain 32-bit sum. It
    // must stop at 0xFFFFFF without spilling into the claimed tiers. No home is passed, so this
    // path has to work without a listener.
    progress().addProgress(104, 0x7FFFFFFF, nullptr);
    EXPECT_EQ(progress().getProgress(chests), 0xFFFFFF);
    EXPECT_EQ(progress().getClaimedTiers(chests), 2);
}

TEST_F(LogicAchievements, BattlesCountWinsAndBestCardScores)
{
    for (int32_t id : {23, 64, 5}) {
        auto* spell = new LogicSpell();
        spell->setDataId(id);
        spell->setScore(40);
        ASSERT_TRUE(home->getSpellCollection()->addSpell(spell));
    }
    // Card 0 is in the list but was not added to the collection, which covers a battle deck with a
    // card the home does not own.
    const int32_t cards[] = {23, 64, 5, 0};
    struct Case {
        const char* name;
        int32_t mode;
        bool ranked, won;
        int32_t crowns;
        int32_t threeCrowns, friendly;
    };
    // The expected numbers are running totals, so the order of the rows matters. A lost battle
    // counts nothing even with three crowns; a ranked win with three crowns counts in mode 1 but
    // not in mode 2. Friendly wins count in modes 3 and 5 but not in mode 4.
    const Case cases[] = {
        {"lost", 0, true, false, 3, 0, 0},
        {"ranked two crowns", 0, true, true, 2, 0, 0},
        {"ranked three crowns", 1, true, true, 3, 1, 0},
        {"ranked other mode", 2, true, true, 3, 1, 0},
        {"friendly mode 3", 3, false, true, 0, 1, 1},
        {"friendly mode 5", 5, false, true, 1, 1, 2},
        {"friendly mode 4", 4, false, true, 1, 1, 2},
    };
    for (const Case& c : cases) {
        progress().onBattleEnd(home.get(), c.mode, c.ranked, c.won, c.crowns, 0, cards, 4);
        EXPECT_EQ(progress().getProgressForKind(100), c.threeCrowns) << c.name;
        EXPECT_EQ(progress().getProgressForKind(105), c.friendly) << c.name;
    }
    // Cards with an entry keep their best score, reported from the list's end.
    EXPECT_EQ(progress().getProgress(entryOf(0, 23)), 40);
    EXPECT_EQ(progress().getProgress(entryOf(0, 64)), 40);
    EXPECT_EQ(progress().getProgress(entryOf(0, 0)), 0); // not owned
    // A score that falls to 10 must not lower the stored best of 40.
    home->getSpellByData(23)->setScore(10);
    progress().onBattleEnd(home.get(), 0, true, true, 1, 0, cards, 4);
    EXPECT_EQ(progress().getProgress(entryOf(0, 23)), 40);
    home->getSpellByData(23)->setScore(90);
    // Cleared so that only the next battle's reports remain. Card 64 still has its 40 and is not
    // reported again.
    recorder->changes.clear();
    progress().onBattleEnd(home.get(), 0, true, true, 1, 0, cards, 4);
    EXPECT_EQ(progress().getProgress(entryOf(0, 23)), 90);
    EXPECT_EQ(recorder->changes, (std::vector<std::pair<int32_t, int32_t>>{{entryOf(0, 23), 23}}));
}

TEST(LogicHomeSampleData, GemValuesFitTheTwelveBitState)
{
    ASSERT_TRUE(statictest::loadSample());
    for (int32_t type : {1, 2}) {
        const int32_t p = LogicStaticData::getChestGemChance(type);
        const int32_t average = (LogicStaticData::getChestMinGems(type) + LogicStaticData::getChestMaxGems(type)) / 2;
        // The two factors add up to 200, and each product has to fit into twelve bits, at most
        // 4095. With a chance of 25 and an average of 10, for example, they are 1500 and 500. The
        // average is rounded down by the integer division.
        EXPECT_LE((200 - 2 * p) * average, 0xFFF) << type;
        EXPECT_LE(2 * p * average, 0xFFF) << type;
        EXPECT_GE(p, 0);
    }
    LogicStaticData::unload();
}
