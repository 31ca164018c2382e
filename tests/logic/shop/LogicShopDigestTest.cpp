#include "support/FakeShopHome.h"
#include "support/ShopTestSupport.h"
#include "support/StaticDataFixture.h"

#include "foundation/util/Fnv1a.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 365 successive days, seeds stepped as the debug action steps them, one day
// of server time apart: FNV-1a over the saved JSON of each day.
TEST(LogicShopDigest, YearOfGeneratedDays)
{
    ASSERT_TRUE(statictest::loadSample());
    FakeShopHome home;
    shoptest::setUpSampleHome(home);
    home.shop().generateShop(&home, 12345, 1);
    Fnv1a32 digest;
    for (int32_t day = 0; day < 365; ++day) {
        home.shop().fastForward(&home.avatar(), 86400, 1700000000 + day * 86400);
        shoptest::nextShopDay(home);
        const std::string json = shoptest::jsonOf(home.shop());
        digest.addBytes(json.data(), json.size());
    }
    EXPECT_EQ(digest.value(), 121412213u);
}

} // namespace
