/*
 * Checks which local notifications kv::ClientLogic plans for a given home, and with what delays in
 * seconds. The fixture loads the sample language table, so expected titles are looked up by text
 * index, and the recording platform keeps what was scheduled. Each test shapes the chests, the
 * tutorial or the offer first, then calls scheduleLocalNotifications and compares the delays found
 * under a title. The number text used in boosted titles has its own test.
 */
#include "support/PackFixture.h"
#include "support/logic/ClientLogicFixture.h"

#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/text/BonusMultiplier.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "logic/shop/LogicShop.h"

#include <algorithm>

namespace {

// The sample language table: "Text N" at index N, 1691 is "x%s".
class ClientNotifications : public clienttest::ClientLogicTest {
protected:
    void SetUp() override
    {
        clienttest::ClientLogicTest::SetUp();
        // The order matters: the pack is opened from the bundle directory, and the language table
        // is loaded once the pack is open.
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        kv::Localization::clear();
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", nullptr, 0));
    }
    // Undoes the setup in reverse, because the directory, the pack and the texts are global and
    // would leak into other tests.
    void TearDown() override
    {
        kv::Localization::clear();
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
        clienttest::ClientLogicTest::TearDown();
    }

    // The English text at index (a notification's title or text).
    static std::string text(int32_t index) { return kv::Localization::getTextByIndex(index).c_str(); }

    // Delays come in scheduling order. The title must match exactly, so a boosted title with its "
    // (x2)" suffix is not found under the plain one.
    std::vector<int32_t> delaysOfTitle(const std::string& title) const
    {
        std::vector<int32_t> delays;
        for (const auto& n : platform.notifications) {
            if (n.title == title) {
                delays.push_back(n.delay);
            }
        }
        return delays;
    }

    packtest::PackDir m_dir;
};

} // namespace

TEST(BonusMultiplier, FactorText)
{
    // The factor is 1 + percent / 100 without trailing zeros: 125 gives 2.25 and 210 gives 3.1.
    // Zero and negative bonuses give no text. The largest int32_t would overflow if 100 were added
    // in 32 bits.
    const std::pair<int32_t, const char*> cases[] = {
        {50, "1.5"}, {125, "2.25"}, {100, "2"}, {5, "1.05"}, {210, "3.1"}, {0, ""}, {-20, ""}, {2147483647, "21474837.47"},
    };
    for (const auto& [percent, text] : cases) {
        EXPECT_STREQ(kv::formatBonusMultiplier(percent).c_str(), text) << percent;
    }
}

TEST_F(ClientNotifications, NoChestAfterTheTutorialPlansThreeReminders)
{
    clientHome()->getClientHome()->clear();
    logic.scheduleLocalNotifications();
    EXPECT_EQ(platform.calls.front(), "cancelAll");
    // 6, 24 and 86 hours.
    EXPECT_EQ(delaysOfTitle(text(958)), (std::vector<int32_t>{21600, 86400, 309600}));
    EXPECT_TRUE(delaysOfTitle(text(514)).empty());
    // The come-back reminders and the shop reminder are always there.
    EXPECT_EQ(delaysOfTitle(text(532)), (std::vector<int32_t>{432000, 1209600, 18000000}));
    const LogicShop* shop = clientHome()->getShop();
    EXPECT_EQ(platform.notifications.back().text, "Epic day deals");
    // 633600 is 7 days and 8 hours, counted from the start of the shop's day 0. On day 2 with 3600
    // seconds left the delay is 3600 - 172800 + 633600 = 464400, which is 5 days and 9 hours.
    EXPECT_EQ(platform.notifications.back().delay,
              shop->getRemainingSeconds() - shop->getShopDay() * 86400 + 633600);

    clientHome()->getTutorialProgress()->reset();
    logic.scheduleLocalNotifications();
    // The first run had planned these reminders, so this also shows that scheduling again drops
    // the old ones.
    EXPECT_TRUE(delaysOfTitle(text(958)).empty());
}

TEST_F(ClientNotifications, UnlockingChestWinsOverLockedOnes)
{
    LogicClientHome* chests = clientHome()->getClientHome();
    const LogicChest* unlocking = nullptr;
    for (int32_t slot = 0; slot < LogicClientHome::SLOT_COUNT; ++slot) {
        const LogicChest* chest = chests->getChestSlot(slot);
        if (chest != nullptr && chest->isUnlocking()) {
            unlocking = chest;
        }
    }
    ASSERT_NE(unlocking, nullptr);
    ASSERT_EQ(unlocking->getType(), 4);
    logic.scheduleLocalNotifications();
    const int32_t left = unlocking->getRemainingUnlockSeconds();
    ASSERT_GT(left, 0);
    std::string title = text(108);
    // A boost of 100 percent adds " (x2)" to the title.
    if (unlocking->getBoost() > 0) {
        title += " (x" + std::string(kv::formatBonusMultiplier(unlocking->getBoost()).c_str()) + ")";
    }
    // One reminder when the chest is ready, then 6 hours, 36 hours, 12.5 days and 187.5 days after
    // that.
    EXPECT_EQ(delaysOfTitle(title),
              (std::vector<int32_t>{left, left + 21600, left + 129600, left + 1080000, left + 16200000}));
    EXPECT_TRUE(delaysOfTitle(text(514)).empty());
    EXPECT_TRUE(delaysOfTitle(text(958)).empty());
}

TEST_F(ClientNotifications, LockedChestsAndBoostedFreeChest)
{
    LogicClientHome* chests = clientHome()->getClientHome();
    // An unlocking chest would suppress the reminder for locked ones, so the slots are emptied
    // first.
    chests->clear();
    LogicChest* chest = chests->createChest(1, 3, 0);
    ASSERT_TRUE(chests->putChestInSlot(chest, 1, false));
    chests->setFreeChestsBoosted(1);
    platform.offerDays = 2;
    platform.offer = 7;
    logic.scheduleLocalNotifications();
    EXPECT_EQ(delaysOfTitle(text(514)), (std::vector<int32_t>{300}));
    // The free chest after the next one comes 14400 seconds, or 4 hours, later. With 600 seconds
    // left the delays are 600 and 15000; with none left only the 14400 remains.
    const int32_t freeNext = chests->getFreeChestTimer().getRemainingSeconds() + 14400;
    std::vector<int32_t> expected;
    if (chests->getFreeChestTimer().getRemainingSeconds() > 0) {
        expected.push_back(chests->getFreeChestTimer().getRemainingSeconds());
    }
    expected.push_back(freeNext);
    EXPECT_EQ(delaysOfTitle(text(519) + " (x2)"), expected);
    const int32_t shopLeft = clientHome()->getShop()->getRemainingSeconds();
    const auto offer = std::find_if(platform.notifications.begin(), platform.notifications.end(),
                                    [](const auto& n) { return n.text == text(874); });
    ASSERT_NE(offer, platform.notifications.end());
    // 16 hours before the shop day that is two days ahead ends: with 3600 seconds left today,
    // 172800 + 3600 - 57600 = 118800, or 33 hours.
    EXPECT_EQ(offer->delay, 2 * 86400 + shopLeft - 57600);
    EXPECT_EQ(platform.calls.back(), "offer 2 7");
}

TEST_F(ClientNotifications, NothingWithoutHome)
{
    logic.releaseHomeAndBattle(false);
    logic.scheduleLocalNotifications();
    // Old notifications are cancelled even when there is no home to plan new ones from.
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"cancelAll"}));
    EXPECT_TRUE(platform.notifications.empty());
}
