// The loading steps and the pre-match overlay in the application's frame.
#include "app/flow/FlowTestSupport.h"

#include "app/flow/StateGameLoading.h"
#include "app/flow/StateGamePreMatch.h"
#include "battle/runner/BattleRunner.h"
#include "app/states/StateRegistry.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/UINode.h"

namespace {

using kv::StateGameLoading;
using kv::StateGamePreMatch;

// The app is started with the notice accepted and the replay store emptied. The store and the
// loading mode are static and outlive a test, so TearDown puts both back.
class LoadingFlow : public flowtest::FlowAppFixture {
protected:
    void SetUp() override
    {
        FlowAppFixture::SetUp();
        startAccepted();
        kv::ReplayDataStore::clear();
    }
    void TearDown() override
    {
        kv::ReplayDataStore::clear();
        // Mode 8 is the one that makes no service call and stays where it is, as the last case of
        // the table below shows.
        StateGameLoading::setMode(8);
        FlowAppFixture::TearDown();
    }
    // State ids from the bottom of the stack to the top.
    std::vector<int32_t> stack()
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < f::StateMachine::stackCount(); ++i) {
            ids.push_back(f::StateMachine::stackId(i));
        }
        return ids;
    }
    void pushLoading(int32_t mode, const std::vector<int32_t>& below)
    {
        for (int32_t id : below) {
            f::StateMachine::push(id, 0);
        }
        // The mode is static and set before the push, so the loading state finds it from its first
        // frame.
        StateGameLoading::setMode(mode);
        f::StateMachine::push(StateGameLoading::Id, 0);
        // Clears what the states pushed below may have recorded, leaving the calls of the loading
        // step itself.
        services.calls.clear();
    }
};

TEST_F(LoadingFlow, EachModeTakesItsStepAndMovesOn)
{
    struct Case {
        int32_t mode;
        std::vector<int32_t> below;
        std::vector<std::string> calls;
        int32_t next;
        std::vector<int32_t> stackAfter;  // after the transitions settle
    };
    // Modes 2 and 7 wait for something outside and have their own tests. To read a row, take mode
    // 1: the stack is 34, 0, 4, 28 with the loading state on top, the step makes no call and sets
    // mode 8, and once settled 34, 0 is left, so three states are gone.
    const Case cases[] = {
        {0, {0}, {"stop home logic"}, 8, {34, 0, 29}},
        {1, {0, 4, 28}, {}, 8, {34, 0}},
        {3, {0, 45, 28}, {"go home"}, 7, {34, 0, 29}},
        {4, {0}, {"go home"}, 7, {34, 0, 29}},
        {5, {0}, {"training"}, 6, {34, 0}},
        {8, {0}, {}, 8, {34, 0, 29}},
    };
    // Several cases end in mode 7, which waits while connected but reports a lost connection
    // otherwise; that extra call would spoil the comparison.
    services.connected = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Takes the previous case's states off again, down to the bottom one.
        while (f::StateMachine::stackCount() > 1) {
            f::StateMachine::pop();
        }
        pushLoading(c.mode, c.below);
        frames(2);
        EXPECT_EQ(StateGameLoading::mode(), c.next);
        EXPECT_EQ(services.calls, c.calls);
        // The mode and the calls are checked before this because the step acts at once, while the
        // stack is compared only after the transitions have run.
        settle();
        frames(1);
        EXPECT_EQ(stack(), c.stackAfter);
    }
}

TEST_F(LoadingFlow, AReplayWaitsForItsDataAndAFailureGoesHome)
{
    pushLoading(2, {0});
    frames(5);
    EXPECT_EQ(StateGameLoading::mode(), 2) << "the black screen waits";
    kv::ReplayDataStore::take({1, 2, 3});
    frames(1);
    // The two 3s differ in meaning: the first is the client state that was set, the second the
    // number of bytes taken.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"client state 3", "replay 3"}));
    EXPECT_EQ(StateGameLoading::mode(), 4);

    services.calls.clear();
    kv::ReplayDataStore::clear();
    // The loading state is still on the stack, so setting the mode is enough to make it wait
    // again, now with an empty store.
    StateGameLoading::setMode(2);
    frames(2);
    StateGameLoading::failReplay();
    frames(1);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"go home"}));
}

TEST_F(LoadingFlow, GoingHomeWaitsForTheHomeOrHandsOverALostConnection)
{
    pushLoading(7, {0});
    services.connected = true;
    frames(3);
    EXPECT_EQ(StateGameLoading::mode(), 7);
    EXPECT_TRUE(services.calls.empty());
    services.connected = false;
    frames(1);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"connection lost"}));
    // The client state ends the wait, even though connected is still false.
    services.state = 1;
    frames(1);
    EXPECT_EQ(StateGameLoading::mode(), 8);
    settle();
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdMain);
    // Pushed again without a new mode: nothing repeats.
    services.calls.clear();
    f::StateMachine::push(StateGameLoading::Id, 0);
    frames(3);
    EXPECT_TRUE(services.calls.empty());
}

// Keeps the pinned x of each cloth frame by frame.
std::vector<float> g_flowClothX[2];
// Builds since the last reset; a pair of flags adds two.
int32_t g_flowClothBuilt = 0;

// Stands in for the cloth simulation: it checks the geometry it is built with and logs the x of
// each draw. The log is global because the cloths are created out of the test's reach, by a
// factory that takes no arguments.
class FlowRecordingCloth : public kv::PreMatchCloth {
public:
    void build(int32_t columns, int32_t rows, float width, float height, float x, float y, int32_t s) override
    {
        ++g_flowClothBuilt;
        side = s;
        EXPECT_EQ(columns, 10);
        EXPECT_EQ(rows, 7);
        EXPECT_FLOAT_EQ(width, 10.5f);
        EXPECT_FLOAT_EQ(height, 10.0f);
        // Each flag starts 20 units outside its rest position: -29.6 comes to rest at -9.6 on the
        // left, 19.2 at -0.8 on the right.
        EXPECT_FLOAT_EQ(x, s == 0 ? -29.6f : 19.2f);
        EXPECT_FLOAT_EQ(y, -3.4f);
    }
    // Relies on build having run first, since that sets the side; before it both cloths would log
    // to list 0.
    void stepAndDraw(float x) override { g_flowClothX[side].push_back(x); }
    int32_t side = 0;
};

kv::PreMatchCloth* makeFlowRecordingCloth() { return new FlowRecordingCloth(); }

// Puts state 45 on top of the stack, so a test can tell that the overlay has popped by seeing 45
// again. The cloth factory is in place before the overlay is pushed, and its logs start empty.
class PreMatchFlow : public flowtest::FlowAppFixture {
protected:
    void SetUp() override
    {
        FlowAppFixture::SetUp();
        startAccepted();
        kv::setPreMatchClothFactory(makeFlowRecordingCloth);
        g_flowClothX[0].clear();
        g_flowClothX[1].clear();
        g_flowClothBuilt = 0;
        f::StateMachine::push(kv::StateIdMain, 0);
        f::StateMachine::replace(45);
    }
    void TearDown() override
    {
        kv::setPreMatchClothFactory(nullptr);
        FlowAppFixture::TearDown();
    }
    // Looks the state up by id and not on the stack, so the overlay can still be read after it has
    // popped.
    StateGamePreMatch* preMatch()
    {
        return dynamic_cast<StateGamePreMatch*>(f::StateMachine::getState(StateGamePreMatch::Id));
    }
    // What the tree's draw does for the banners (the dummy platform culls
    // every node, so the test draws them itself).
    void drawBanners()
    {
        f::Matrix4 matrix = f::Matrix4::identity();
        const float white[4] = {1, 1, 1, 1};
        for (int32_t side = 0; side < 2; ++side) {
            f::UINode* banner = preMatch()->root()->findChild(side == 0 ? "BANNER0" : "BANNER1", false);
            preMatch()->renderer(side).render(banner, matrix, white);
        }
    }
    // Runs the overlay until it pops; the tick of each sound.
    std::vector<std::pair<int32_t, int32_t>> runOverlay()
    {
        std::vector<std::pair<int32_t, int32_t>> sounds;
        // Starts behind the sounds already recorded, so the one played on enter is not reported
        // again.
        size_t heard = services.sounds.size();
        // The 1000 frames are a stop for an overlay that does not pop; the longest run expected
        // below ends at tick 421.
        for (int i = 0; i < 1000 && f::StateMachine::topStateId() == StateGamePreMatch::Id; ++i) {
            frames(1);
            // Also runs after the frame in which the overlay popped, so the last logged x is the
            // final one.
            drawBanners();
            for (; heard < services.sounds.size(); ++heard) {
                // The tick is read after the frame, so a sound is paired with the tick that frame
                // reached.
                sounds.push_back({services.battle.tick, services.sounds[heard]});
            }
        }
        return sounds;
    }
};

TEST_F(PreMatchFlow, TheOverlayRunsItsTicksThenStartsTheBattle)
{
    struct Case {
        int32_t aiProfile;
        int32_t popTick;
        std::vector<std::pair<int32_t, int32_t>> sounds;  // after enter
        int32_t cloths;
    };
    // With profile 0 two cloths are built, sound 36 comes at tick 69, sound 53 at 201, and the
    // overlay pops at 261. Profiles 1 and 2 build no cloth and leave out 53, and profile 1 holds
    // the overlay until 421.
    const Case cases[] = {
        {0, 261, {{69, 36}, {201, 53}}, 2},
        {1, 421, {{69, 36}}, 0},
        {2, 261, {{69, 36}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aiProfile);
        // Also puts the tick back to its start; otherwise the second case would begin at the 261
        // where the first one ended.
        services.battle = {};
        services.battle.present = true;
        services.battle.aiProfile = c.aiProfile;
        services.battle.mode = 2;
        services.sounds.clear();
        services.calls.clear();
        g_flowClothBuilt = 0;
        f::StateMachine::push(StateGamePreMatch::Id, 1);
        // The sound on enter, 52, belongs to profile 0 alone. It is checked before the list is
        // cleared for the run.
        EXPECT_EQ(services.sounds, c.aiProfile > 0 ? std::vector<int32_t>{} : std::vector<int32_t>{52});
        services.sounds.clear();
        preMatch()->setupFlags();
        EXPECT_EQ(g_flowClothBuilt, c.cloths);
        const auto sounds = runOverlay();
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(services.battle.tick, c.popTick);
        EXPECT_EQ(services.calls, (std::vector<std::string>{"battle started"}));
        EXPECT_EQ(f::StateMachine::topStateId(), 45);
    }
}

TEST_F(PreMatchFlow, TheFlagsSlideInThenOutAndThePacksFollow)
{
    services.battle.present = true;
    services.battle.mode = 0;  // online: the ticks come from the battle's events
    services.battle.playerCount = 4;
    f::StateMachine::push(StateGamePreMatch::Id, 1);
    preMatch()->setupFlags();
    const f::UINode* root = preMatch()->root();
    const f::UINode* pole = root->findChild("PACK_00", false)->findChild("POLENODE", false);
    EXPECT_TRUE((pole->findChild("LEADER", false)->flags & f::UINode::Hidden) != 0) << "four players: two leaders";
    EXPECT_FALSE((pole->findChild("LEADER3", false)->flags & f::UINode::Hidden) != 0);
    // Read before a frame has moved the pack, and compared at the end: a rest position taken after
    // the slide began would differ from the layout's.
    const float packRest = preMatch()->renderer(1).packRest(1);
    EXPECT_FLOAT_EQ(root->findChild("PACK_01", false)->x, kv::RendererFlagPreMatch::RightPackOutX);

    runOverlay();
    // Guards the indexing below, which reads entry 40 and the last one of both lists.
    ASSERT_GT(g_flowClothX[0].size(), 200u);
    ASSERT_EQ(g_flowClothX[0].size(), g_flowClothX[1].size());
    // In over half a second, linearly, and held at the rest position.
    EXPECT_NEAR(g_flowClothX[0][0], -29.6f + 20.0f * (2.0f / 60.0f), 1e-3f);
    // One frame covers a thirtieth of the 20 units, about 0.667, so the first draw is near -28.93.
    // Entry 40 is past the thirty frames of the slide and must be at rest, -29.6 + 20 = -9.6; the
    // right flag mirrors it with 19.2 - 20 = -0.8.
    EXPECT_FLOAT_EQ(g_flowClothX[0][40], -9.6f);
    EXPECT_NEAR(g_flowClothX[1][40], -0.8f, 1e-5f);
    // Out from tick 201 (quadratic): back at the start by the end.
    EXPECT_FLOAT_EQ(g_flowClothX[0].back(), -29.6f);
    EXPECT_FLOAT_EQ(g_flowClothX[1].back(), 19.2f);
    // The left flag must stay between its start and its rest position throughout, so an overshoot
    // in either slide fails.
    for (size_t i = 1; i < g_flowClothX[0].size(); ++i) {
        EXPECT_GE(g_flowClothX[0][i], -29.6f);
        EXPECT_LE(g_flowClothX[0][i], -9.6f);
    }
    EXPECT_FLOAT_EQ(packRest, -120.0f) << "the layout's place, remembered before the first slide";
    EXPECT_FLOAT_EQ(root->findChild("PACK_01", false)->x, kv::RendererFlagPreMatch::RightPackOutX)
        << "slid back out by the last frame";
}

TEST_F(PreMatchFlow, WithoutABattleToReadItCountsTheFrames)
{
    services.battle.present = false;
    f::StateMachine::push(StateGamePreMatch::Id, 1);
    runOverlay();
    EXPECT_EQ(services.calls, (std::vector<std::string>{"battle started"}));
    // The overlay's own counter ends at the same 261 as a battle with profile 0.
    EXPECT_EQ(preMatch()->tick(), 261);
    EXPECT_TRUE(g_flowClothX[0].empty()) << "no flags were set up";
}

}  // namespace

#include "app/flow/StateGameMatchMake.h"
#include "app/flow/StateLogin.h"

namespace {

// A bundle without packs: every layout is refused, every node the states
// bind is missing, and each state still runs its whole life without one.
TEST_F(LoadingFlow, EveryStateRunsWithoutItsLayouts)
{
    // The fixture has already started the app with its packs, so it is shut down and started again
    // on an empty bundle.
    app.deinit();
    const std::string bundle = m_home + "/empty";
    std::filesystem::create_directories(bundle);
    f::File::setBundleDirectory(bundle.c_str());
    // Not start(), which asserts that the English texts load and would fail without packs.
    app.init();
    kv::localData().noticeAccepted = 1;
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateIdWait);

    // Pushed by hand, since without packs the app stops at StateIdWait.
    f::StateMachine::push(kv::StateLogin::Id, 0);
    services.state = 8;
    ASSERT_TRUE(framesUntil([] { return kv::SystemAlerts::isShown(); }, 20));
    kv::SystemAlerts::onButton(0);
    frames(2);

    f::StateMachine::push(kv::StateIdMain, 0);
    kv::StateGameMatchMake::open(1, 3);
    auto* search = dynamic_cast<kv::StateGameMatchMake*>(f::StateMachine::topState());
    ASSERT_NE(search, nullptr);
    frames(30);
    for (int32_t code = 0; code <= 9; ++code) {
        // Code 5 leads from the search to the pre-match, so it is held back until the other codes,
        // the team calls, the back button and a touch have been tried.
        if (code != 5) {
            search->matchMakeDirectCallback(code, code, 0);
        }
    }
    kv::StateGameMatchMake::setMembersOnline(3);
    kv::StateGameMatchMake::onTeamMateJoined();
    search->onBack();
    app.touchBegan(1, 10, 10, 1.0f);
    app.touchEnded(1, 10, 10);
    search->matchMakeDirectCallback(5, 0, 0);
    EXPECT_EQ(f::StateMachine::topStateId(), StateGamePreMatch::Id);
    dynamic_cast<StateGamePreMatch*>(f::StateMachine::topState())->setupFlags();
    // At a sixtieth of a second the overlay needs about 261 frames in the tests above, more than
    // the 100 allowed here, so the step is made longer.
    f::frameDeltaTime = 0.1f;
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 45; }, 100))
        << f::StateMachine::topStateId();
    // The runner is reached through a global accessor and is not part of the app object, so it is
    // stopped before the fixture tears the rest down.
    kv::battleRunner().stop();
    f::File::setBundleDirectory(nullptr);
}

}  // namespace
