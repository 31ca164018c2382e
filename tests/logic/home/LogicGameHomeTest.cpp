/*
 * Checks the rules a home applies to itself and its avatar: ticking and its checksum, skipping the
 * tutorial, chest gems, histories, card lookup and shop days. Most tests take the home, avatar and
 * recording avatar listener from the fixture, call one home method and read the effect on both
 * sides. Much of the state lives on the avatar, so a home without one stays still. The test with
 * altered chest settings loads its own static data and unloads it at the end.
 */
#include "support/HomeFixture.h"

#include "foundation/util/Fnv1a.h"
#include "foundation/util/LogicIntArray.h"
#include "foundation/util/LogicMersenneTwister.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "foundation/data/tables/LogicUnitData.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "logic/shop/LogicShop.h"
#include "logic/time/LogicDonationTimers.h"

#include <gtest/gtest.h>

namespace {

class LogicGameHomeRules : public hometest::HomeTest {};

} // namespace

TEST_F(LogicGameHomeRules, ChecksumDigestOfAnHour)
{
    Fnv1a<uint32_t> digest;
    // 3600 seconds at 20 ticks each make the 72000 ticks expected below.
    for (int32_t tick = 0; tick < 3600 * 20; ++tick) {
        home->tick();
        // Adding the checksum after each tick means that a difference which later cancels out
        // still changes the digest.
        digest.addInt32(home->getChecksum());
    }
    digest.addInt32(home->getTick());
    EXPECT_EQ(home->getTick(), 72000);
    // The checksum is a plain sum of shop seed, tutorial step, diamonds and tick count, so a
    // change to one of the four moves it.
    EXPECT_EQ(home->getChecksum(),
              home->getShop()->getShopSeed() + home->getTutorialProgress()->getCurrentStep() + avatar->getDiamonds() +
                  72000);
    // Pins the whole hour, not only its end; a change to when one of the summed values moves gives
    // another digest.
    EXPECT_EQ(digest.value(), 2340290673u);
}

TEST_F(LogicGameHomeRules, NothingTicksWithoutAnAvatar)
{
    hometest::OwnedHome bare(new LogicGameHome());
    // Without an avatar the tick does nothing at all: even the counter stays at 0 and no free
    // chest appears.
    bare->tick();
    EXPECT_EQ(bare->getTick(), 0);
    EXPECT_FALSE(bare->getClientHome()->hasFreeChest());
    EXPECT_EQ(bare->getChecksum(), 0);
}

TEST_F(LogicGameHomeRules, SkipTutorialSpreadsTheScoreOverTheStarterCards)
{
    home->skipTutorial();
    // The ids stand in the order in which the score is handed out, so the last one, 10, gets what
    // is left.
    const int32_t ids[] = {23, 0, 64, 2, 19, 1, 7, 10};
    std::vector<int32_t> scores;
    for (int32_t id : ids) {
        const LogicSpell* spell = home->getSpellByData(id);
        ASSERT_TRUE(spell != nullptr) << id;
        scores.push_back(spell->getScore());
    }
    // 100 over 8 cards is 12.5, rounded up to 13. Seven cards take 91 and the eighth gets the
    // remaining 9, so the sum is exactly the avatar's 100.
    EXPECT_EQ(scores, (std::vector<int32_t>{13, 13, 13, 13, 13, 13, 13, 9}));
    EXPECT_EQ(home->getSpellDeck()->getSpellCount(), 8);
    EXPECT_EQ(home->getSpellCollection()->getSpellCount(), 0);
    EXPECT_EQ(avatar->getScore(), 100);
    EXPECT_EQ(home->getClientHome()->getStarCount(), 3);
    EXPECT_TRUE(home->getTutorialProgress()->isFinished());
    // The single entry shows that the new score is reported once, not once for each card.
    EXPECT_EQ(avatarListener->named("battleStatsChanged"), (std::vector<std::string>{"battleStatsChanged 100 1 0 0"}));

    // Already at 100: no score, no cards, but the tutorial ends.
    hometest::OwnedHome again(new LogicGameHome());
    // The second home shares the avatar, which already has its 100, so the avatar's score and not
    // the home decides whether cards are given.
    again->setAvatar(avatar.get());
    again->skipTutorial();
    EXPECT_EQ(again->getSpellCount(), 0);
    EXPECT_TRUE(again->getTutorialProgress()->isFinished());
}

TEST_F(LogicGameHomeRules, ChestGemsFollowTheDropState)
{
    // The free chest's row: the state starts a cycle from the chance.
    const int32_t p = LogicStaticData::getChestGemChance(1);
    const int32_t mn = LogicStaticData::getChestMinGems(1);
    const int32_t mx = LogicStaticData::getChestMaxGems(1);
    ASSERT_GT(p, 0);
    ASSERT_GT(mx, 0);
    // Integer division, so an odd sum rounds down; the expected fields below are multiples of this
    // value.
    const int32_t average = (mn + mx) / 2;
    LogicMersenneTwister random(7);
    int32_t gems = 0;
    int32_t misses = 0;
    for (int32_t draw = 0; draw < 20; ++draw) {
        // The state packs three fields: draws in the top 8 bits, the pool for misses in the next
        // 12 and the gem budget in the low 12. Reading it as unsigned keeps the shift by 24 from
        // spreading a sign bit.
        const auto before = static_cast<uint32_t>(home->getGemState(1));
        const int32_t found = home->rollChestGems(random, 1);
        const auto after = static_cast<uint32_t>(home->getGemState(1));
        const int32_t pool = static_cast<int32_t>((after >> 12) & 0xFFF);
        const int32_t budget = static_cast<int32_t>(after & 0xFFF);
        if (draw == 0) {
            // The first draw fills both fields and then spends from one, so the spent part is
            // added back. A miss costs the pool one average, and a find costs the budget the gems
            // found.
            EXPECT_EQ(pool + (found == 0 ? average : 0), (200 - 2 * p) * average);
            EXPECT_EQ(budget + found, 2 * p * average);
        } else if (found == 0) {
            ++misses;
            EXPECT_EQ(pool, static_cast<int32_t>((before >> 12) & 0xFFF) - average);
        }
        // Hits and misses both count as a draw, and twenty of them stay well within the 8 bits.
        EXPECT_EQ(after >> 24, (before >> 24) + 1);
        gems += found;
    }
    // Seed 7 has to produce at least one miss after the first draw and at least one find, or one
    // of the branches above would go unchecked.
    EXPECT_GT(misses, 0);
    EXPECT_GT(gems, 0);
    EXPECT_EQ(home->getGemState(2), 0); // the star chest keeps its own state
}

TEST(LogicGameHomeGems, TwelveBitFieldsDoNotSpill)
{
    // p 20, mn 2, mx 4: pool 480 and budget 120 on a fresh state.
    const std::string settings = [] {
        Json::Value root = statictest::parse(statictest::sample().settings);
        Json::Value& chests = root["Meta"]["Chests"];
        chests[1]["GemChance"] = 20;
        chests[1]["MinGems"] = 2;
        chests[1]["MaxGems"] = 4;
        chests[2]["GemChance"] = 1;
        chests[2]["MinGems"] = 4000;
        chests[2]["MaxGems"] = 4000;
        return statictest::write(root);
    }();
    // The altered settings must be in place before a roll reads them, so this test loads the
    // tables itself and does not use the fixture.
    ASSERT_TRUE(LogicStaticData::loadFromTexts(statictest::sample().liveops.c_str(), statictest::sample().story.c_str(),
                                               settings.c_str()));
    hometest::OwnedHome home(new LogicGameHome());
    LogicMersenneTwister random(1);
    const int32_t found = home->rollChestGems(random, 1);
    const auto state = static_cast<uint32_t>(home->getGemState(1));
    EXPECT_EQ(state >> 24, 1u);
    // The average is (2 + 4) / 2 = 3, so the pool starts at (200 - 40) x 3 = 480. A miss has
    // already taken 3 from it, which is added back.
    EXPECT_EQ(static_cast<int32_t>((state >> 12) & 0xFFF) + (found == 0 ? 3 : 0), 480);
    // The budget starts at 40 x 3 = 120, less whatever this draw found.
    EXPECT_EQ(static_cast<int32_t>(state & 0xFFF) + found, 120);

    // 198 x 4000 and 2 x 4000 do not fit 12 bits: both fields stop at 4095.
    home->rollChestGems(random, 2);
    const auto star = static_cast<uint32_t>(home->getGemState(2));
    // A pool wider than 12 bits would run into the draw count above it, so a count of exactly 1
    // shows that it was held back.
    EXPECT_EQ(star >> 24, 1u);
    EXPECT_LE((star >> 12) & 0xFFF, 4095u);
    LogicStaticData::unload();
}

TEST_F(LogicGameHomeRules, ReplayRequestAndEpicLists)
{
    LogicIntArray ids;
    for (int32_t id = 1; id <= 12; ++id) {
        ids.add(id);
    }
    home->addRequestHistory(&ids);
    // Only the newest ten of the twelve ids stay: 1 and 2 fall out, so the oldest left is 3.
    ASSERT_EQ(home->getRequestHistoryCount(), 10);
    EXPECT_EQ(home->getRequestHistoryItem(0), 3);
    EXPECT_EQ(home->getRequestHistoryItem(9), 12);
    home->addRequestHistory(nullptr);

    // The second 4 is ignored, leaving 4, 5, 6. Removing 5 closes the gap and keeps the order, so
    // 6 moves to index 1.
    for (int32_t id : {4, 5, 4, 6}) {
        home->addSeenReplay(id);
    }
    EXPECT_EQ(home->getSeenReplayCount(), 3);
    home->removeSeenReplay(5);
    EXPECT_FALSE(home->hasSeenReplay(5));
    EXPECT_EQ(home->getSeenReplay(1), 6);

    EXPECT_TRUE(home->isTvVersion(0, 0, 0));
    home->setTvVersion(1, 2, 3);
    EXPECT_FALSE(home->isTvVersion(1, 2, 4));

    home->setEpicRequestCount(-4);
    // A negative count is raised to 0, which also means that no request is available.
    EXPECT_EQ(home->getEpicRequestCount(), 0);
    EXPECT_FALSE(home->isEpicRequestAvailable());
}

TEST_F(LogicGameHomeRules, CollectionStatsTakeThePendingCounts)
{
    for (int32_t id : {3, 8}) {
        auto* spell = new LogicSpell();
        spell->setDataId(id);
        ASSERT_TRUE(home->getSpellCollection()->addSpell(spell));
    }
    avatar->setPendingSpellCount(8, 5);
    avatar->setPendingSpellCount(3, 2);
    home->refreshCollectionStats();
    EXPECT_EQ(avatar->getMaxSpellsFound(), 2);
    // The 8 is a card id, not an amount: card 8 had the larger pending count, 5 against 2.
    EXPECT_EQ(avatar->getMaxSpellCount(), 8);
    // The count moves from the avatar to the card's own statistic; leaving it pending would let
    // the next refresh count it twice.
    EXPECT_EQ(avatar->getPendingSpellCount(8), 0);
    EXPECT_EQ(home->getSpellByData(8)->getStatCount(), 5);

    home->getSpellByData(3)->setScore(30);
    home->syncScoreWithCards();
    EXPECT_EQ(avatar->getScore(), 30);
    EXPECT_EQ(home->getSpellCountByRarity(LogicStaticData::getUnitRarity(3)) >= 1, true);
}

TEST_F(LogicGameHomeRules, UnlockAllAndCardIndexes)
{
    auto* first = new LogicSpell();
    first->setDataId(2);
    // Card 2 is owned before the unlock, so the test can see that it is neither replaced nor added
    // a second time.
    ASSERT_TRUE(home->getSpellDeck()->putSpell(1, first));
    home->unlockAllSpells();
    int32_t cards = 0;
    for (int32_t unit = 0; unit < LogicStaticData::UNIT_COUNT; ++unit) {
        const LogicUnitData* data = LogicStaticData::getUnit(unit);
        // Repeats the unlock rule from the table: the unit must be a card and its level must not
        // be negative. Other units have to stay locked.
        const bool card = data != nullptr && data->m_isCard == 1 && data->m_availableAtLevel >= 0;
        cards += card ? 1 : 0;
        EXPECT_EQ(home->hasSpell(unit), card) << unit;
    }
    EXPECT_EQ(home->getSpellCount(), cards);
    // One less than all cards, because card 2 already sits in the deck.
    EXPECT_EQ(home->getSpellCollection()->getSpellCount(), cards - 1);
    EXPECT_EQ(home->getSpellByData(2), first); // the owned card stays in the deck
    EXPECT_EQ(home->getSpellCollection()->getSpellAt(0)->getTime(), 1);
    // Indexes run over the collection, then the deck slots.
    const int32_t collection = home->getSpellCollection()->getSpellCount();
    EXPECT_EQ(home->getSpellByIndex(0), home->getSpellCollection()->getSpellAt(0));
    EXPECT_EQ(home->getSpellByIndex(collection + 1), first);
    // The first index after the collection is deck slot 0, which is empty here. A null therefore
    // doesn't mark the end of the cards; the indexes run on through all eight slots.
    EXPECT_TRUE(home->getSpellByIndex(collection) == nullptr);
    EXPECT_TRUE(home->getSpellByIndex(collection + 8) == nullptr);
}

TEST_F(LogicGameHomeRules, ShopDaysReachTheShop)
{
    avatar->setDailyWinRewardCount(7);
    home->updateShopDay(home->getShop()->getShopSeed(), 3); // same seed: the count stays
    EXPECT_EQ(avatar->getDailyWinRewardCount(), 7);
    home->updateShopDay(4242, 3);
    // Only a different seed starts a new shop day for the avatar and clears its daily win count.
    EXPECT_EQ(avatar->getDailyWinRewardCount(), 0);
    EXPECT_EQ(home->getShop()->getShopSeed(), 4242);
    // No tick has run in this test, so the tick term of the checksum is 0.
    EXPECT_EQ(home->getChecksum(), 4242 + home->getTutorialProgress()->getCurrentStep() + avatar->getDiamonds());

    // A new weekday grants the epic request.
    home->setShopDay(3600, 2, 40);
    EXPECT_EQ(home->getEpicRequestCount(), 1);
    EXPECT_EQ(home->getShop()->getShopDay(), 2);
    // A request in hand is not enough, the day must be an epic one too. With the count at 1 the
    // two answers must agree.
    EXPECT_EQ(home->isEpicRequestAvailable(), home->getShop()->isEpicDay());
}

TEST_F(LogicGameHomeRules, OneTickRunsThePartsInOrder)
{
    // Gives the survival record an active id to report, so that its place in the tick can be seen.
    home->getSurvivalProgress()->setActiveId(7);
    avatarListener->calls.clear();
    home->tick();
    std::vector<std::string> reported;
    for (const std::string& call : avatarListener->calls) {
        // Other calls may be recorded in the same tick; only these two kinds are kept, in the
        // order they arrived.
        if (call.rfind("freeChestCreated", 0) == 0 || call.rfind("survivalProgressChanged", 0) == 0) {
            reported.push_back(call);
        }
    }
    // The chests tick before the survival record; the tick counter comes last.
    EXPECT_EQ(reported, (std::vector<std::string>{"freeChestCreated 0", "survivalProgressChanged 3 7"}));
    EXPECT_EQ(home->getTick(), 1);
    EXPECT_EQ(home->getTutorialProgress()->getChosenNextStep(), 100);
    EXPECT_EQ(home->getDonationTimers()->getCapacityTimer().getRemainingSeconds(),
              LogicDonationTimers::CAPACITY_PERIOD_SECONDS);
}
