// The pre-match banners as the game builds them: each side's slot holds the
// waving cloth, stepped where the banner slides and drawn with the side's
// banner texture, which the pre-match state owns.
#include "AppFrameFixture.h"

#include "app/visual/PreMatchFlagCloth.h"

namespace apptest {
namespace {

TEST_F(AppFrameFixture, PreMatchBannersAreClothsFollowingTheirSlide)
{
    startApp(0);
    startLocalBattle(5, 0, true);
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateGamePreMatch::Id);
    frames(20);
    const auto* preMatch = dynamic_cast<const kv::StateGamePreMatch*>(f::StateMachine::getState(kv::StateGamePreMatch::Id));
    ASSERT_NE(preMatch, nullptr);
    for (int32_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const auto* flag = dynamic_cast<const kv::PreMatchFlagCloth*>(kv::RendererFlagPreMatch::cloth(side));
        ASSERT_NE(flag, nullptr);
        const kv::FlagCloth& cloth = flag->cloth();
        EXPECT_EQ(cloth.points().size(), 88u);
        EXPECT_EQ(cloth.constraints().size(), 157u);
        // The top-left corner rides the banner's slide (between out and in).
        const kv::Banner::Point& corner = cloth.points()[static_cast<size_t>(cloth.pointIndex(7, 0))];
        const float out = kv::RendererFlagPreMatch::BannerOut[side];
        const float in = kv::RendererFlagPreMatch::BannerIn[side];
        EXPECT_GE(corner.position[0], std::min(out, in));
        EXPECT_LE(corner.position[0], std::max(out, in));
        EXPECT_FLOAT_EQ(corner.position[1], -3.4f + 10.0f);
        ASSERT_NE(preMatch->bannerTexture(side), nullptr);
        EXPECT_EQ(cloth.texture(), preMatch->bannerTexture(side));
        EXPECT_NE(preMatch->bannerTexture(0), preMatch->bannerTexture(1));
        EXPECT_GT(cloth.drawCount(), 0);
    }
}

}  // namespace
}  // namespace apptest
