/*
 * Checks the static device profile against expected values: detect turns a model name into
 * settings, which the tests read back from public fields and getters. Safe-area insets are a
 * second input whose effect depends on the system version, so the version is set before each read
 * that relies on it. Profile and version are shared by the whole process, hence the fixture that
 * puts both back around each test. The content-scale and version tests pass all their input as
 * arguments and need no fixture.
 */
#include "platform/device/DeviceProfile.h"

#include <limits>
#include "platform/device/SystemVersion.h"

#include <gtest/gtest.h>

namespace {

// Rows fill these fields by position, and neighbours share a type, so swapping textureSet with
// tier, or the two flags, would still compile.
struct DeviceModelCase {
    const char* model;
    int textureSet, tier;
    float renderScale;
    bool multisampling, edgeGesture;
    int frameRate;
};

class DeviceProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        f::DeviceProfile::reset();
        f::setSystemVersion("14.0");
    }
    void TearDown() override {
        f::DeviceProfile::reset();
        f::setSystemVersion("14.0");
    }
};

TEST_F(DeviceProfileTest, ModelNamesGiveTheirProfiles) {
    const DeviceModelCase cases[] = {
        {"iPhone10,3", 3, 2, 1.0f, true, false, 60},  // no rule: the defaults with multisampling
        {"x86_64", 3, 2, 1.0f, true, false, 60},      // a desktop likewise
        {"iPad3,4", 3, 2, 1.0f, false, true, 60},     // only the generic tablet rule
        {"iPad3,2", 1, 2, 0.5f, false, true, 60},
        {"iPod4,1", 3, 0, 0.8f, false, false, 30},
        {"iPhone3,1", 3, 0, 0.8f, false, false, 30},
        {"iPad2,5", 3, 1, 1.0f, false, true, 60},
        {"iPhone4,1", 3, 2, 1.0f, false, false, 60},
        {"iPod6,1", 3, 2, 1.0f, false, false, 60},
        {"iPhone7,1", 3, 2, 1.0f, false, false, 60},
        {"iPhone7,2", 3, 2, 1.0f, true, false, 60},  // the plus rule names 7,1 only
        {"", 3, 2, 1.0f, true, false, 60},
    };
    for (const auto& c : cases) {
        // Each row starts from the defaults: iPad2,5 ends at tier 1, and iPhone4,1 right after it
        // expects 2.
        f::DeviceProfile::reset();
        f::DeviceProfile::detect(c.model);
        EXPECT_EQ(f::DeviceProfile::textureSet, c.textureSet) << c.model;
        EXPECT_EQ(f::DeviceProfile::performanceTier, c.tier) << c.model;
        EXPECT_FLOAT_EQ(f::DeviceProfile::renderScale, c.renderScale) << c.model;
        EXPECT_EQ(f::DeviceProfile::multisampling, c.multisampling) << c.model;
        // No insets have been read here, so a true can only come from the model, as it does for
        // the iPad rows.
        EXPECT_EQ(f::DeviceProfile::hasBottomEdgeGesture(), c.edgeGesture) << c.model;
        EXPECT_EQ(f::DeviceProfile::frameRate(), c.frameRate) << c.model;
        EXPECT_EQ(f::DeviceProfile::textureFormats, 0x1e000) << c.model;
    }
}

TEST_F(DeviceProfileTest, SafeAreaInsetsScaledFromSystemElevenOnly) {
    f::DeviceProfile::detect("iPhone10,3");
    f::DeviceProfile::Insets insets;
    // Four different values, so that mixing up two sides would show.
    insets.bottom = 34;
    insets.left = 44;
    insets.right = 10;
    insets.top = 20;
    f::setSystemVersion("10.3");
    f::DeviceProfile::readSafeAreaInsets(insets);
    EXPECT_EQ(f::DeviceProfile::safeAreaBottom, 0.0f);
    EXPECT_EQ(f::DeviceProfile::safeAreaLeft, 0.0f);
    EXPECT_EQ(f::DeviceProfile::safeAreaTop, 0.0f);
    EXPECT_FALSE(f::DeviceProfile::hasBottomEdgeGesture());

    // From 11.0 on, the bottom inset is scaled by 0.9 (34 to 30.6), left and right by 1.2 (44 to
    // 52.8, 10 to 12), and the top stays as given. The bottom inset also turns the edge gesture on
    // for this phone.
    f::setSystemVersion("11.0");
    f::DeviceProfile::readSafeAreaInsets(insets);
    EXPECT_NEAR(f::DeviceProfile::safeAreaBottom, 30.6f, 1e-5);
    EXPECT_NEAR(f::DeviceProfile::safeAreaLeft, 52.8f, 1e-5);
    EXPECT_NEAR(f::DeviceProfile::safeAreaRight, 12.0f, 1e-5);
    EXPECT_EQ(f::DeviceProfile::safeAreaTop, 20.0f);
    EXPECT_TRUE(f::DeviceProfile::hasBottomEdgeGesture());
}

TEST_F(DeviceProfileTest, TabletsKeepTheEdgeGestureWithoutInsetAndArtScaleFollowsTheSet) {
    f::DeviceProfile::detect("iPad8,1");
    f::DeviceProfile::readSafeAreaInsets(f::DeviceProfile::Insets());
    EXPECT_TRUE(f::DeviceProfile::hasBottomEdgeGesture());
    const std::pair<int, float> scales[] = {{0, 1.0f}, {1, 1.0f}, {2, 2.0f}, {3, 1.0f}, {-1, 1.0f}};
    for (auto [set, scale] : scales) {
        // artScale follows the field as it stands at the call, so the set can be written directly
        // without another detect.
        f::DeviceProfile::textureSet = set;
        EXPECT_EQ(f::DeviceProfile::artScale(), scale) << set;
    }
}

// The desktop's content scale: a high-density drawable (pixels per point)
// or a dense display (its dots per inch over 96), whichever says more;
// never below 1, at most 4, unknown values ignored.
TEST(DeviceProfileContentScale, FollowsTheDrawableAndTheDisplaysDensity) {
    struct Case {
        int pixels, points;
        float dpi, expected;
    };
    // 144 dpi gives 1.5 and loses to the drawable's 2; 72 dpi gives 0.75 and is raised to 1; 960
    // dpi gives 10 and is cut to 4. Zero points must not be divided by.
    const Case cases[] = {
        {1280, 1280, 96.0f, 1.0f},  {2560, 1280, 96.0f, 2.0f},  {1280, 1280, 192.0f, 2.0f},
        {2560, 1280, 144.0f, 2.0f}, {1280, 1280, 72.0f, 1.0f},  {1280, 1280, 0.0f, 1.0f},
        {0, 0, 0.0f, 1.0f},         {1280, 0, 96.0f, 1.0f},     {1280, 1280, 960.0f, 4.0f},
        {1280, 1280, std::numeric_limits<float>::quiet_NaN(), 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(f::DeviceProfile::contentScaleFor(c.pixels, c.points, c.dpi), c.expected)
            << c.pixels << " " << c.points << " " << c.dpi;
}

TEST(SystemVersionCompare, ComparesComponentsNumerically) {
    // Components left out count as zero, so 11 equals 11.0. Numeric order puts 8.10 above 8.2,
    // where comparing text would not. The twenty-digit component exceeds 64 bits and must still
    // rank above 1.
    struct {
        const char *a, *b;
        int sign;
    } const cases[] = {
        {"10.3", "11", -1}, {"11", "11.0", 0},   {"11.4", "11.0", 1}, {"9.0", "10.0", -1},
        {"12.0", "12", 0},  {"8.1.3", "8.2", -1}, {"8.10", "8.2", 1}, {"", "0", 0},
        {"11.0.1", "11", 1}, {"99999999999999999999", "1", 1},
    };
    for (const auto& c : cases) {
        const int r = f::compareVersions(c.a, c.b);
        // Only the sign of the result is relied on, and swapping the arguments must flip it.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        const int back = f::compareVersions(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

}  // namespace
