// The navigation bar's tab widths, its selection animation with the play
// button's crossfade and glow, and its badges.
#include <string>
#include <vector>

#include "screens/bars/BarFixture.h"

namespace {

// Drives one loaded navigation bar directly. A test sets counts and flags in the services or the
// shared badge data, calls a refresh, and reads the outcome back from the layout nodes. Animation
// advances only when a test calls update, so run supplies the frames. Taps go to a node's own
// listener: a tab's tap returns through the handler into tapped, while the play button's tap ends
// up in services.
class NavBar : public bartest::BarTest {
protected:
    void SetUp() override
    {
        bartest::BarTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the lines below would go on with a fixture that is only half built.
        if (HasFatalFailure()) {
            return;
        }
        // 1024 units wide: the play button (256) leaves 192 for a tab.
        f::setScreenSize(1024, 576, 1.0f);
        for (f::UINode* root : {&top, &nav}) {
            root->x = 512.0f;
            root->y = 288.0f;
            root->w = 1024.0f;
            root->h = 576.0f;
        }
        navBar.load(nav.findChild("NAVBAR", true), 6);
        navBar.setTabHandler([this](int32_t tab) { tapped.push_back(tab); });
    }
    std::vector<float> widths() const
    {
        std::vector<float> w;
        for (int32_t tab = 0; tab < navBar.tabCount(); ++tab) {
            w.push_back(navBar.tabWidth(tab));
        }
        return w;
    }
    // The 0.5 rounds to the nearest whole frame, as a product a hair below a whole number would
    // lose a frame when cut to an int. run(2.0f) makes 120 updates.
    void run(float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60.0f + 0.5f); ++i) {
            navBar.update(1.0f / 60.0f);
        }
    }
    // Folds three outcomes into one string: "hidden" for a badge that is absent or has its Hidden
    // flag up, the text of its NUMBER node, or "shown" for a visible badge without such a text. A
    // misspelt badge name therefore also reads as "hidden".
    std::string badgeNumber(int32_t tab, const char* badge) const
    {
        const f::UINode* b = navBar.tabNode(tab)->findChild(badge, false);
        if (b == nullptr || (b->flags & f::UINode::Hidden) != 0) {
            return "hidden";
        }
        auto* number = dynamic_cast<f::UINodeItemText*>(b->findChild("NUMBER", false));
        return number != nullptr ? number->text : "shown";
    }
    std::vector<int32_t> tapped;
};

TEST_F(NavBar, TheMainTabTakesThePlayButtonsWidth)
{
    EXPECT_EQ(widths(), (std::vector<float>{192, 192, 256, 128, 128, 128}));
    // A node's x is its middle, so x here carries the left edge of the next tab. Tab 2 starts at
    // 192 + 192 = 384 and is 256 wide, which puts its middle, and the play button's, at 512. The
    // final sum shows that the six tabs fill the screen without a gap.
    float x = 0.0f;
    for (int32_t tab = 0; tab < 6; ++tab) {
        EXPECT_FLOAT_EQ(navBar.tabNode(tab)->x, x + navBar.tabWidth(tab) * 0.5f) << tab;
        x += navBar.tabWidth(tab);
    }
    EXPECT_FLOAT_EQ(x, 1024.0f);
    EXPECT_FLOAT_EQ(navBar.playButton()->x, navBar.tabNode(2)->x);
}

TEST_F(NavBar, LeavingTheMainTabFadesThePlayButtonBeforeTheTabsMove)
{
    const float restY = navBar.tabNode(4)->y;
    std::vector<float> xs;
    for (int32_t tab = 0; tab < 6; ++tab) {
        xs.push_back(navBar.tabNode(tab)->x);
    }
    navBar.select(4);
    EXPECT_EQ(navBar.crossfadeMode(), 1);
    int frames = 0;
    // Positions are compared before each update, so they are checked for as long as the button's
    // alpha is 0.1 or more. The cap of 600 frames, ten seconds, keeps a fade that stalls from
    // hanging the test.
    while (navBar.playButton()->a >= 0.1f && frames < 600) {
        for (int32_t tab = 0; tab < 6; ++tab) {
            ASSERT_EQ(navBar.tabNode(tab)->x, xs[static_cast<size_t>(tab)]) << "frame " << frames << " tab " << tab;
            // Tab 2 shares the play button's height during the fade, while the other five stay on
            // the resting row.
            ASSERT_EQ(navBar.tabNode(tab)->y, tab == 2 ? navBar.playButton()->y : restY) << frames;
        }
        navBar.update(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_TRUE(navBar.crossfadeDone());
    run(2.0f);
    EXPECT_TRUE(navBar.crossfadeDone());
    EXPECT_NE(navBar.playButton()->flags & f::UINode::Hidden, 0u);
    const std::vector<float> settled = widths();
    // The total stays 1024: tab 2 gives up 64 of its 256, and tab 4 grows by the same 64 from 128
    // to 192.
    const float expected[6] = {192, 192, 192, 128, 192, 128};
    for (int32_t tab = 0; tab < 6; ++tab) {
        EXPECT_NEAR(settled[static_cast<size_t>(tab)], expected[tab], 0.01f) << tab;
    }
    // y grows downwards, so a tab that rises ends with the smaller value.
    EXPECT_FLOAT_EQ(navBar.tabNode(4)->y, restY - 40.0f) << "the selected tab rose";
    EXPECT_FLOAT_EQ(navBar.tabNode(3)->y, restY);
    // The play button neither shows nor glows away from the main tab; back
    // on it, it sweeps a glow one second in six.
    navBar.select(2);
    EXPECT_EQ(navBar.crossfadeMode(), 0);
    run(3.0f);
    EXPECT_EQ(navBar.playButton()->flags & f::UINode::Hidden, 0u);
    EXPECT_NEAR(widths()[2], 256.0f, 0.01f);
}

TEST_F(NavBar, BadgesCountAndTapsSelectTheTabByName)
{
    services.bars.inClan = true;
    kv::navBadges().socialCount = 150;
    navBar.refreshSocialBadge(false, false, false);
    EXPECT_EQ(badgeNumber(3, "NOTIFICATION"), "99+");
    kv::navBadges().socialCount = 7;
    navBar.refreshSocialBadge(false, false, false);
    EXPECT_EQ(badgeNumber(3, "NOTIFICATION"), "7");
    navBar.onSocialOpened();
    EXPECT_EQ(badgeNumber(3, "NOTIFICATION"), "hidden");
    EXPECT_EQ(badgeNumber(3, "GM_2V2_NOTI_BG"), "hidden");

    navBar.refreshReplaysBadge(false);
    EXPECT_EQ(badgeNumber(5, "NOTIFICATION"), "1") << "the replays tab was never opened";
    navBar.onReplaysOpened();
    navBar.refreshReplaysBadge(false);
    EXPECT_EQ(badgeNumber(5, "NOTIFICATION"), "hidden");

    services.bars.deckUpgradable = 3;
    navBar.refreshDeckBadge();
    EXPECT_EQ(badgeNumber(1, "NOTIFICATION_UP"), "3");
    EXPECT_EQ(badgeNumber(1, "NOTIFICATION2"), "hidden");
    // The count stands beside a picture of an upgrade, not a plain square.
    const auto* upgrade = dynamic_cast<const f::UINodeItemSprite*>(
        navBar.tabNode(1)->findChild("NOTIFICATION_UP", false)->findChild("ICON", false));
    ASSERT_NE(upgrade, nullptr) << "the deck badge's icon is a picture";
    ASSERT_NE(upgrade->atlas, nullptr);
    EXPECT_STREQ(upgrade->atlas->name, "UI:Menu");
    EXPECT_EQ(upgrade->frame, 342);
    const f::Ui::AtlasFrames::Frame* arrow = upgrade->atlas->frames.getFrame(upgrade->frame);
    ASSERT_NE(arrow, nullptr);
    EXPECT_GE(arrow->width, 32.0f) << "an icon drawn for it, not a stand-in swatch";

    navBar.refreshShopBadge(false);
    EXPECT_EQ(badgeNumber(0, "NOTIFICATION"), "1");
    services.complete = false;
    navBar.refreshShopBadge(false);
    EXPECT_EQ(badgeNumber(0, "NOTIFICATION"), "hidden") << "not during the tutorial";

    // The taps are out of tab order on purpose of the check below: tapped must repeat 4, 0, 5
    // exactly, which a handler given the wrong index would not do.
    for (int32_t tab : {4, 0, 5}) {
        f::UINode* node = navBar.tabNode(tab);
        node->getListener()->invoke(node, f::UIFunctorBase::Up, nullptr);
    }
    EXPECT_EQ(tapped, (std::vector<int32_t>{4, 0, 5}));
    EXPECT_EQ(services.count("sound 168"), 3);
    f::UINode* play = navBar.playButton();
    // The play button has its own listener, and its tap is looked up in services, not in tapped.
    play->getListener()->invoke(play, f::UIFunctorBase::Up, nullptr);
    EXPECT_TRUE(services.called("battle 0"));
}

// The shop's offer and a running challenge event each light their tab's
// notice until that tab is opened; a new offer or event lights it again.
TEST_F(NavBar, OfferAndChallengeNoticesLastUntilTheirTabOpens)
{
    services.tab = 2;
    // Refreshes both notices and returns them as one string, the shop's first. The shop's is
    // refreshed by a direct call; the challenges' has no such call here and relies on one 10 s
    // step to run out its timer.
    const auto notices = [this] {
        navBar.refreshShopBadge(false);
        navBar.update(10.0f);  // the challenges timer's refresh
        return badgeNumber(0, "SHOP_NOTI_BG") + " " + badgeNumber(4, "TRIALS_NOTI_BG");
    };
    EXPECT_EQ(notices(), "hidden hidden") << "no offer, no event running";

    services.bars.specialOfferId = 12;
    // Event 0 must light the notice, so 0 counts as a real event and cannot stand for "none
    // running".
    services.bars.runningChallengeEvent = 0;
    EXPECT_EQ(notices(), "shown shown");

    navBar.onShopOpened();
    navBar.onChallengesOpened();
    EXPECT_TRUE(services.called("save")) << "the seen event is saved";
    EXPECT_EQ(notices(), "hidden hidden");

    services.bars.specialOfferId = 13;
    services.bars.runningChallengeEvent = 1;
    EXPECT_EQ(notices(), "shown shown") << "the next offer and event";
    // Offer 13 and event 1 have not been opened yet, so the unfinished tutorial is the only thing
    // left that can hide the notices.
    services.complete = false;
    EXPECT_EQ(notices(), "hidden hidden") << "not during the tutorial";
}

}  // namespace
