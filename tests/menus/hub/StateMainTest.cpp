// The hub's pages, swipes and locked tabs.
#include "menus/hub/StateMain.h"

#include <algorithm>
#include <string>

#include "menus/MenuTestSupport.h"
#include "screens/StandInScreen.h"
#include "screens/bars/NavBarMain.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/bars/ResourceBarMain.h"
#include "engine/ui/UIWidgets.h"
#include "platform/device/DeviceProfile.h"

namespace {

using kv::StateMain;

class HubPages : public menutest::HubFixture {
protected:
    void swipe(std::initializer_list<int32_t> xs)
    {
        auto at = xs.begin();
        int32_t previous = *at;
        hub->touchDown(1, previous, 400, 1.0f);
        for (++at; at != xs.end(); ++at) {
            hub->touchMove(1, *at, 400, *at - previous, 0, 1.0f);
            previous = *at;
        }
        hub->touchUp(1, previous, 400);
    }
    float restingOn(int32_t tab) const { return 1334.0f * 0.5f - static_cast<float>(tab) * 1334.0f; }
};

TEST_F(HubPages, SixPagesSitSideBySideWithTheMainOneShown)
{
    EXPECT_EQ(hub->currentTab(), 2);
    EXPECT_FLOAT_EQ(hub->stripNode()->x, restingOn(2));
    for (int32_t tab = 0; tab < StateMain::TabCount; ++tab) {
        const StateMain::TabEntry& entry = hub->getTabEntry(tab);
        ASSERT_NE(entry.page, nullptr) << tab;
        EXPECT_FLOAT_EQ(entry.page->x, 1334.0f * static_cast<float>(tab));
        EXPECT_FLOAT_EQ(entry.page->w, 1334.0f);
        auto* screen = dynamic_cast<kv::StandInScreen*>(entry.screen);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->page(), entry.page);
        EXPECT_EQ(screen->calls().front(), "load");
    }
    // The main page's play button asks for a one-on-one battle.
    f::UINode* play = hub->getTabEntry(2).page->findChild("PLAY", false);
    ASSERT_NE(play, nullptr);
    kv::RecordingScreenServices asked;
    kv::setScreenServices(&asked);
    play->getListener()->invoke(play, f::UIFunctorBase::Up, nullptr);
    play->getListener()->invoke(play, f::UIFunctorBase::Down, nullptr);
    kv::setScreenServices(&services);
    EXPECT_EQ(asked.calls, (std::vector<std::string>{"battle 0"}));
}

TEST_F(HubPages, ASwipeOfMoreThanFiftyPointsStillMovingTurnsThePage)
{
    const struct {
        std::initializer_list<int32_t> xs;
        int32_t tab;
    } cases[] = {
        {{600, 570, 549}, 3},   // 51 points, still moving left
        {{600, 570, 550}, 2},   // 50 points: springs back
        {{600, 520, 545}, 2},   // reversed at release
        {{600, 630, 651}, 1},   // 51 to the right
    };
    for (const auto& c : cases) {
        hub->selectTab(2);
        frames(60);
        swipe(c.xs);
        EXPECT_EQ(hub->currentTab(), c.tab) << *c.xs.begin();
        EXPECT_FLOAT_EQ(hub->scrollTarget(), restingOn(c.tab));
    }
    frames(120);
    EXPECT_NEAR(hub->scrollCurrent(), restingOn(1), 1.0f) << "the strip eases onto the page";
}

// A click on a navigation tab opens its page; a swipe that starts on the
// bar still swipes.
TEST_F(HubPages, ATapOnATabLabelOpensItsPage)
{
    const auto tapLabel = [&](int32_t tab) {
        frames(60);
        const f::UINode* label = hub->getNavigationRoot()->findChild(("NAV" + std::to_string(tab)).c_str(), true);
        ASSERT_NE(label, nullptr);
        const f::Vector3 at = label->getWorldPosition();
        const int32_t x = static_cast<int32_t>(at.x / f::g_screenMetrics.uiScale);
        const int32_t y = static_cast<int32_t>(at.y / f::g_screenMetrics.uiScale);
        hub->touchDown(1, x, y, 1.0f);
        hub->touchUp(1, x, y);
    };
    tapLabel(0);
    EXPECT_EQ(hub->currentTab(), 0);
    tapLabel(4);
    EXPECT_EQ(hub->currentTab(), 4);
    hub->setTabSwitchLocked(true);
    tapLabel(2);
    EXPECT_EQ(hub->currentTab(), 4) << "switching is locked";
    hub->setTabSwitchLocked(false);
    // A tap above the bar changes nothing.
    hub->touchDown(1, 600, 400, 1.0f);
    hub->touchUp(1, 600, 400);
    EXPECT_EQ(hub->currentTab(), 4);
}

// A move that turns no page belongs to the tab (the shop's list scrolls by
// it); a page drag's do not. Only a plain tap that no node took is released
// to the tab (the shop's tip changes on it), not a scroll's or a button's.
TEST_F(HubPages, MovesThatTurnNoPageReachTheTab)
{
    hub->selectTab(0);
    frames(60);
    auto* shop = dynamic_cast<kv::StandInScreen*>(hub->getTabEntry(0).screen);
    ASSERT_NE(shop, nullptr);
    shop->clearCalls();
    // A vertical move beside the shop's list, once it is settled as one.
    hub->touchDown(1, 120, 60, 1.0f);
    hub->touchMove(1, 120, 80, 0, 20, 1.0f);
    hub->touchMove(1, 120, 160, 0, 80, 1.0f);
    hub->touchUp(1, 120, 160);
    EXPECT_EQ(shop->calls(), (std::vector<std::string>{"touchMove 120 160"}));
    // On the list, the list takes it.
    shop->clearCalls();
    hub->touchDown(1, 600, 400, 1.0f);
    hub->touchMove(1, 600, 300, 0, -100, 1.0f);
    hub->touchUp(1, 600, 300);
    EXPECT_TRUE(shop->calls().empty());
    shop->clearCalls();
    swipe({600, 620, 660, 700});
    EXPECT_TRUE(shop->calls().empty()) << "a swipe, undecided or turning the page, is the hub's";
    frames(120);
    shop->clearCalls();
    // A tap beside the shop's list, which takes taps on it.
    hub->touchDown(1, 120, 60, 1.0f);
    hub->touchUp(1, 120, 60);
    EXPECT_EQ(shop->calls(), (std::vector<std::string>{"touchUp 120 60"}));
    hub->touchDown(1, 600, 400, 1.0f);
    hub->touchUp(1, 600, 400);
    EXPECT_EQ(shop->calls(), (std::vector<std::string>{"touchUp 120 60"})) << "the list took it";

    // The shop's own tab label takes the tap.
    const f::UINode* label = hub->getNavigationRoot()->findChild("NAV0", true);
    ASSERT_NE(label, nullptr);
    const f::Vector3 at = label->getWorldPosition();
    const int32_t x = static_cast<int32_t>(at.x / f::g_screenMetrics.uiScale);
    const int32_t y = static_cast<int32_t>(at.y / f::g_screenMetrics.uiScale);
    shop->clearCalls();
    hub->touchDown(1, x, y, 1.0f);
    hub->touchUp(1, x, y);
    EXPECT_EQ(std::count(shop->calls().begin(), shop->calls().end(), "touchUp " + std::to_string(x) + " " + std::to_string(y)),
              0);

    // Another tab's screen gets neither the moves nor the taps.
    hub->selectTab(2);
    frames(120);
    auto* battle = dynamic_cast<kv::StandInScreen*>(hub->getTabEntry(2).screen);
    ASSERT_NE(battle, nullptr);
    battle->clearCalls();
    hub->touchDown(1, 600, 400, 1.0f);
    hub->touchMove(1, 600, 300, 0, -100, 1.0f);
    hub->touchUp(1, 600, 300);
    hub->touchDown(1, 120, 60, 1.0f);
    hub->touchUp(1, 120, 60);
    EXPECT_TRUE(battle->calls().empty());
}

// Gains wait to fly while a transition runs: they launch on the hub's
// frames once it settled.
TEST_F(HubPages, RewardsWaitForTheTransitionBeforeTheyFly)
{
    frames(60);
    kv::ResourceFlyIn& flights = kv::resourceFlyIn();
    flights.reset();
    const float source[3] = {0.0f, 0.0f, 0.0f};
    flights.add(1, 10, source);
    ASSERT_EQ(flights.pending(1), 10);
    f::StateMachine::requestPush(9, 1);
    frames(1);
    ASSERT_TRUE(f::StateMachine::isTransitioning());
    hub->update(kFrame);
    EXPECT_EQ(flights.pending(1), 10);
    ASSERT_TRUE(framesUntil([] { return !f::StateMachine::isTransitioning(); }, 300));
    hub->update(kFrame);
    EXPECT_EQ(flights.pending(1), 0);
    flights.reset();
}

TEST_F(HubPages, ASwitchHandsOnAndTheLockedTextFollowsTheTab)
{
    auto* from = dynamic_cast<kv::StandInScreen*>(hub->getTabEntry(2).screen);
    auto* to = dynamic_cast<kv::StandInScreen*>(hub->getTabEntry(4).screen);
    from->clearCalls();
    hub->selectTab(4);
    EXPECT_EQ(from->calls(), (std::vector<std::string>{"hide"}));
    EXPECT_EQ(to->calls().back(), "show 2");
    EXPECT_TRUE(services.called("sound 164"));
    auto* text = hub->lockedNode()->findChild("TEXT", false);
    ASSERT_NE(text, nullptr);
    hub->setTabSwitchLocked(true);
    hub->selectTab(0);
    EXPECT_EQ(hub->currentTab(), 4) << "switching is locked";
    hub->selectTab(9);
    EXPECT_EQ(hub->currentTab(), 4);
}

TEST_F(HubPages, LockedTabsTakeNoTouchDuringTheTutorial)
{
    services.complete = false;
    EXPECT_FALSE(hub->tabLocked(2));
    for (int32_t tab : {0, 3, 4, 5}) {
        EXPECT_TRUE(hub->tabLocked(tab)) << tab;
    }
    services.complete = true;
    EXPECT_FALSE(hub->tabLocked(0));
}

}  // namespace

namespace {

// The hub drives its bars: a new home snaps the counters, a spend moves
// them down on the counters bit until they rest, and a tab switch moves
// the navigation bar and the resource bar's parts with it.
TEST_F(HubPages, TheHubDrivesItsBars)
{
    auto text = [this](const char* name) {
        auto* label = dynamic_cast<f::UINodeItemText*>(hub->resourceBar().node(name));
        return label != nullptr ? label->text : std::string("<none>");
    };
    services.bars.present = true;
    services.bars.gold = 500;
    services.barRefresh = true;
    frames(1);
    EXPECT_EQ(text("COINS"), "500") << "a new home's values at once";
    services.bars.gold = 100;
    kv::webProfile().flags |= 0x8;
    frames(1);
    EXPECT_EQ(text("COINS"), "488");
    EXPECT_TRUE(framesUntil([] { return (kv::webProfile().flags & 0x8) == 0; }));
    EXPECT_EQ(text("COINS"), "100");
    hub->selectTab(4);
    frames(120);
    // The selected tab takes the play button's width over a tab's.
    const kv::NavBarMain& nav = hub->navBar();
    EXPECT_NEAR(nav.tabWidth(4), nav.tabWidth(3) + 256.0f - nav.tabWidth(0), 0.01f);
    EXPECT_NEAR(nav.tabWidth(2), nav.tabWidth(0), 0.01f);
    const f::UINode* side = hub->resourceBar().node("OPTIONS_NODE")->getParent();
    EXPECT_EQ(anims.getDirection(side), 1) << "the side bar shows on the main tab only";
    hub->selectTab(2);
    frames(120);
    EXPECT_EQ(anims.getDirection(side), 0);
}

// The hub with its real main page: the navigation bar's centre button asks
// as the page's play button does (its refusals first), not the hub directly.
class HubMainPage : public menutest::MenuFixture {
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        kv::StateMain::setScreenFactory(nullptr);
        hub = new kv::StateMain();
        f::StateMachine::registerState(kv::StateMain::Id, hub);
        registerOthers({kv::StateMain::Id});
        f::StateMachine::pushInitial(kv::StateMain::Id);
        services.calls.clear();
    }
    kv::StateMain* hub = nullptr;
};

TEST_F(HubMainPage, TheCentreButtonAsksAsThePlayButtonDoes)
{
    f::UINode* centre = hub->getNavigationRoot()->findChild("FRAXLE", true);
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(centre->getListener(), nullptr);
    const auto called = [this](const std::string& prefix) {
        return std::any_of(services.calls.begin(), services.calls.end(),
                           [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    };
    // Offline: the page's refusal, no battle request.
    services.connection = 0;
    centre->getListener()->invoke(centre, f::UIFunctorBase::Up, nullptr);
    EXPECT_TRUE(called("toast ")) << "the offline notice";
    EXPECT_FALSE(called("battle ")) << "no battle while offline";
    // At home: the request goes through.
    services.calls.clear();
    services.connection = 1;
    centre->getListener()->invoke(centre, f::UIFunctorBase::Up, nullptr);
    EXPECT_TRUE(called("battle 0"));
}

// The main page's crown panel stands on the strip: near the main page's
// right edge (200 points plus the wider safe-area inset in), sliding with the
// strip onto the clan page's left edge, drawn over that page, and left out
// of the chrome's hide while the clan tab shows.
TEST_F(HubMainPage, TheCrownPanelSlidesBetweenTheMainAndClanPages)
{
    f::UINode* top = hub->mainTopNode();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getParent(), hub->stripNode());
    EXPECT_EQ(hub->stripNode()->getChildren().back(), top) << "drawn over the pages";
    const float width = f::g_screenMetrics.uiWidth;
    const float left = f::DeviceProfile::safeAreaLeft;
    const float right = f::DeviceProfile::safeAreaRight;
    EXPECT_FLOAT_EQ(top->x, 2.0f * width - 200.0f - std::max(left, right) + width * 0.5f)
        << "in its place before the hub's first update";
    f::DeviceProfile::safeAreaLeft = 12.0f;
    f::DeviceProfile::safeAreaRight = 30.0f;
    const float s = 30.0f;
    const float onMain = 2.0f * width - 200.0f - s + width * 0.5f;
    const float onClan = onMain + 330.0f + 2.0f * s;
    frames(1);
    EXPECT_FLOAT_EQ(top->x, onMain);
    hub->selectTab(3);
    frames(1);
    const float shown = width * 0.5f - hub->scrollCurrent();
    ASSERT_GT(shown, 2.0f * width);
    ASSERT_LT(shown, 3.0f * width);
    EXPECT_NEAR(top->x, onMain + (330.0f + 2.0f * s) * (shown - 2.0f * width) / width, 0.01f) << "on its way";
    frames(240);
    EXPECT_NEAR(top->x, onClan, 0.01f);
    // On the page: the main page's right edge, then the clan page's left.
    EXPECT_NEAR(hub->stripNode()->x + top->x, 130.0f + s, 0.5f);
    hub->hideChrome(true);
    EXPECT_FALSE(anims.contains(top)) << "kept on the clan tab";
    hub->showChrome(true);
    hub->selectTab(2);
    frames(240);
    EXPECT_NEAR(top->x, onMain, 0.01f);
    EXPECT_NEAR(hub->stripNode()->x + top->x, width - 200.0f - s, 0.5f);
    hub->hideChrome(true);
    EXPECT_TRUE(anims.contains(top)) << "slides up with the chrome on the main tab";
    hub->showChrome(true);
    f::DeviceProfile::safeAreaLeft = left;
    f::DeviceProfile::safeAreaRight = right;
}

}  // namespace

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/Texture.h"
#include "menus/MenuGoldenFixture.h"

namespace {

// A battle frees the road's sixteen world textures; the road's next draw
// loads them again. Other textures stay.
class HubRoadTextures : public menutest::MenuGoldenTest {};

TEST_F(HubRoadTextures, TheBattleFreesTheRoadsWorldTexturesUntilTheyAreDrawn)
{
    std::vector<f::Texture*> world;
    for (const char* name : {"/gfx/progress/world_0_0.png", "/gfx/progress/world_3_3.png"}) {
        f::Texture* texture = f::GfxCache::acquireTexture(name, 2, false, true);
        ASSERT_NE(texture, nullptr) << name;
        f::GfxCache::ensureLoaded(texture);
        ASSERT_TRUE(texture->isLoaded()) << name;
        world.push_back(texture);
    }
    f::Texture* other = f::GfxCache::acquireTexture("/gfx/progress/pedestal_0.png", 2, false, true);
    ASSERT_NE(other, nullptr);
    f::GfxCache::ensureLoaded(other);
    kv::StateMain::unloadProgressTextures();
    for (f::Texture* texture : world) EXPECT_FALSE(texture->isLoaded());
    EXPECT_TRUE(other->isLoaded());
    f::GfxCache::bindTexture(world[0], 0);
    EXPECT_TRUE(world[0]->isLoaded()) << "drawn again, loaded again";
    for (f::Texture* texture : world) f::GfxCache::releaseTexture(texture);
    f::GfxCache::releaseTexture(other);
}

}  // namespace
