#include "support/FakeShopHome.h"
#include "support/ShopTestSupport.h"
#include "support/StaticDataFixture.h"

#include "foundation/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A player part-way through the arenas: a deck, a few collection cards and
// clan requests, so every path of the card picks and offers is taken.
void setUpSampleHome(FakeShopHome& home)
{
    home.avatar().setExpLevel(9);
    home.avatar().setArena(3);
    home.avatar().setScore(1000);
    home.avatar().setCommodityCount(LogicAvatar::TYPE_STATISTICS, LogicAvatar::MAX_SCORE, 1000);
    const int32_t deck[8] = {0, 1, 2, 3, 4, 5, 16, 17};
    for (int32_t slot = 0; slot < 8; ++slot) {
        home.putInDeck(slot, deck[slot], slot, 1);
    }
    home.addToCollection(18, 30, 1);
    home.addToCollection(19, 2, 0);
    home.addToCollection(21, 0, 0);
    home.requests = {19, 19, 2};
}

// 365 successive days, seeds stepped as the debug action steps them, one day
// of server time apart: FNV-1a over the saved JSON of each day.
TEST(LogicShopDigest, YearOfGeneratedDays)
{
    ASSERT_TRUE(statictest::loadSample());
    FakeShopHome home;
    setUpSampleHome(home);
    home.shop().generateShop(&home, 12345, 1);
    Fnv1a32 digest;
    for (int32_t day = 0; day < 365; ++day) {
        home.shop().fastForward(&home.avatar(), 86400, 1700000000 + day * 86400);
        shoptest::nextShopDay(home);
        const std::string json = shoptest::jsonOf(home.shop());
        digest.addBytes(json.data(), json.size());
    }
    EXPECT_EQ(digest.value(), 919053071u);
}

} // namespace
