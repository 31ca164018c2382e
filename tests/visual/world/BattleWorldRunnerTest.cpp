/*
 * Drives the world runner without a GL context: start, fixed steps, stop, catch-up from a
 * snapshot, and the visual parts that follow the world, such as camera, dressing, emojis, aim
 * previews and rewards. Recording sinks and hooks stand where the game's screens would be, and
 * checksums or whole snapshots show whether a visual call reached the battle. Most tests start a
 * world, prepare its match for self-play, push frame time through updateBattle and read the
 * results back. The runner's settings are process-wide, so the fixture sets them before each test
 * and puts them back after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "battle/ai/AiPlayer.h"
#include "battle/ai/AiPlayerFactory.h"
#include "battle/components/types/CompLeader.h"
#include "battle/match/Match.h"
#include "battle/runner/HeadlessBattle.h"
#include "battle/snapshot/BattleSnapshot.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/models/ResourceGraphics.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "visual/world/AimHooks.h"
#include "visual/world/Banner.h"
#include "visual/world/TeamDressing.h"
#include "support/HeadlessDataFixture.h"
#include "visual/world/BattleViewState.h"
#include "engine/gfx/ParticlePool.h"
#include "engine/particles/ParticleManager.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/BattleWorldSinks.h"
#include "visual/world/CameraController.h"
#include "visual/world/EngineViewSeams.h"
#include "visual/world/VisualListener.h"
#include "visual/world/VisualProxyTree.h"
#include "visual/world/Rewards.h"
#include "visual/world/VisualWorld.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/render/RenderHooks.h"
#include "visual/world/WorldPasses.h"
#include "visual/world/RecordingWorldSinks.h"

namespace {

// The built-in opponent against itself, set up as the headless reference
// sets up its battles, on the world's match.
void prepareWorldSelfPlay(kv::Match& match, const kv::HeadlessBattleOptions& options)
{
    // A failed ASSERT leaves only this helper; the test that called it runs on.
    ASSERT_EQ(kv::HeadlessBattle::prepare(match, options), kv::Match::PREPARE_OK);
}

// The checksum after each step, and whether the finishing step has been recorded.
struct ChecksumTrail {
    std::vector<uint32_t> sums;
    bool finished = false;
};

// The checksum is stored before the flag is raised, so the finishing step is the last entry and
// idle steps after it add none. That lets a test compare the lengths exactly.
void recordWorldChecksum(int32_t, void* context)
{
    auto* trail = static_cast<ChecksumTrail*>(context);
    const kv::Match* match = kv::getBattleMatch();
    // The reference stops at the update that finishes the battle.
    if (match != nullptr && !trail->finished) {
        trail->sums.push_back(match->getChecksum());
        trail->finished = match->state == kv::Match::FINISHED;
    }
}

class BattleWorldRunnerTest : public HeadlessDataTest {
protected:
    void SetUp() override
    {
        kv::setBattleWorldSinks(&sinks);
        kv::setNextBattleMode(2);
        kv::setLocalPlayerIndex(0);
        kv::setBattleViewport(320.0f, 180.0f);
    }
    // Runs after a failed ASSERT too, so a test that leaves early does not hand its battle, hook
    // or viewport to the next one.
    void TearDown() override
    {
        kv::stopBattle();
        kv::setBattleStepHook(nullptr, nullptr);
        kv::setBattleWorldSinks(nullptr);
        kv::setNextBattleMode(0);
        kv::setLocalPlayerIndex(0);
        kv::setBattleViewport(568.0f, 320.0f);
    }
    worldtest::RecordingWorldSinks sinks;
};

// Both runs use seed 7, once without a world view and once through the runner. Comparing each step
// rather than the end alone names the first tick at which a visual part disturbed the battle.
TEST_F(BattleWorldRunnerTest, SelfPlayMatchesTheHeadlessReferenceTickForTick)
{
    kv::HeadlessBattleOptions options;
    options.seed = 7;
    std::vector<uint32_t> reference;
    const kv::HeadlessBattleResult headless = kv::HeadlessBattle::run(options, &reference);
    ASSERT_EQ(headless.prepareResult, kv::Match::PREPARE_OK);
    // The reference must outlast the 2400 drawn frames below, so that each cycle has a drawn part
    // and an undrawn one.
    ASSERT_GT(reference.size(), 2400u);

    // Two start/stop cycles: the second battle is the same as the first.
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Assigned over, not replaced: the installed address stays the same while the counts start
        // from zero for this cycle.
        sinks = worldtest::RecordingWorldSinks();
        ChecksumTrail trail;
        kv::setBattleStepHook(&recordWorldChecksum, &trail);
        kv::startBattleWorld(-1, 0, kv::MatchSettings());
        ASSERT_NE(kv::getBattleWorld(), nullptr);
        EXPECT_EQ(kv::battleViewState().world, kv::getBattleWorld());
        prepareWorldSelfPlay(*kv::getBattleMatch(), options);
        int32_t frames = 0;
        while (!trail.finished && frames < 200000) {
            kv::updateBattle(1.0f / 60.0f);
            // The first 40 seconds are drawn and the rest is only stepped; the checksums must hold
            // through both.
            if (frames < 2400) {
                kv::renderBattleFrame();
            }
            ++frames;
        }
        ASSERT_TRUE(trail.finished);
        // The shorter length bounds the loop, so a trail that ended early is not read past its
        // end. Differences are reported by tick first, and only then are the lengths compared.
        for (size_t i = 0; i < std::min(reference.size(), trail.sums.size()); ++i) {
            ASSERT_EQ(trail.sums[i], reference[i]) << "tick " << i << " of cycle " << cycle;
        }
        ASSERT_EQ(trail.sums.size(), reference.size());
        const std::vector<kv::BattleWorldSinks::Stage> expected = {
            kv::BattleWorldSinks::WORLD_CREATED, kv::BattleWorldSinks::LEVEL_LOADED,
            kv::BattleWorldSinks::BATTLE_READY, kv::BattleWorldSinks::BATTLE_ENDED};
        EXPECT_EQ(sinks.stages, expected);
        EXPECT_EQ(sinks.resultsPushed, 1);
        EXPECT_GT(sinks.effects.size(), 0u);
        EXPECT_GT(sinks.musicCalls, 0);
        kv::stopBattle();
        EXPECT_EQ(kv::getBattleWorld(), nullptr);
        // The view must let go of the world as well, or it would keep a pointer to freed memory.
        EXPECT_EQ(kv::battleViewState().world, nullptr);
        EXPECT_EQ(kv::battleProxyTree(), nullptr);
    }
}

// A state read frees the world and makes a new one, which the allocator may
// place at the freed one's address: the view still wires it (camera, view
// projection), or the whole battle draws through a zero view.
TEST_F(BattleWorldRunnerTest, ANewWorldAtTheOldAddressIsWiredAgain)
{
    kv::installVisualBattleRunner();  // the view's refresh
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    kv::GameWorld* world = kv::getBattleWorld();
    ASSERT_NE(world, nullptr);
    const kv::WorldCamera* ours = &kv::battleCamera();
    ASSERT_EQ(&world->camera(), ours);
    // What a world made anew at the same address holds: none of our parts.
    world->setCamera(nullptr);
    world->setViewProjection(nullptr);
    // Reading the view state is the only call between the clearing and the checks, so this is
    // where the parts are wired again. It has to come before the two lines below.
    EXPECT_EQ(kv::battleViewState().world, world);
    EXPECT_EQ(&world->camera(), ours);
    EXPECT_EQ(&world->viewProjection(), &kv::battleViewProjection());
    kv::stopBattle();
}

// Time that does not fill a step is carried over: two frames of 1/120 second make one step and
// four make two. A long frame gives several steps at once, 0.05 seconds three and half a second
// all 30. Each case starts a new world, so no remainder passes from one to the next.
TEST_F(BattleWorldRunnerTest, FrameTimeBecomesFixedSteps)
{
    struct Case {
        float dt;
        int frames;
        int steps;
    };
    const Case cases[] = {{0.05f, 1, 3}, {1.0f / 120.0f, 2, 1}, {1.0f / 120.0f, 4, 2}, {1.0f / 60.0f, 10, 10},
                          {0.5f, 1, 30}};
    for (const Case& c : cases) {
        int32_t steps = 0;
        // The counter lives for one round only, so the hook is set again with the new address in
        // each.
        kv::setBattleStepHook([](int32_t, void* context) { ++*static_cast<int32_t*>(context); }, &steps);
        kv::startBattleWorld(-1, 0, kv::MatchSettings());
        for (int i = 0; i < c.frames; ++i) {
            kv::updateBattle(c.dt);
        }
        EXPECT_EQ(steps, c.steps) << "dt " << c.dt << " x " << c.frames;
        kv::stopBattle();
    }
}

// The two starts have no stop between them. Since the address proves nothing, the odd tick value
// does: it must be gone, as a new match begins at 0.
TEST_F(BattleWorldRunnerTest, StartingWhileRunningStopsTheRunningWorldFirst)
{
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    // A mark on the first match (the allocator may hand its address out again).
    kv::getBattleMatch()->tick = 12345;
    kv::startBattleWorld(-1, 1, kv::MatchSettings());
    ASSERT_NE(kv::getBattleMatch(), nullptr);
    EXPECT_EQ(kv::getBattleMatch()->tick, 0);
    kv::stopBattle();
    kv::stopBattle();  // harmless when stopped
    EXPECT_EQ(kv::getBattleWorld(), nullptr);
    kv::updateBattle(1.0f);  // nothing runs, nothing happens
}

TEST_F(BattleWorldRunnerTest, MirrorAndCameraFollowTheLocalSide)
{
    for (int32_t index = 0; index < 4; ++index) {
        kv::setLocalPlayerIndex(index);
        // The camera distance checked below depends on the viewport's shape, so the fixture's 320
        // x 180 is replaced.
        kv::setBattleViewport(568.0f, 320.0f);
        kv::startBattleWorld(-1, 0, kv::MatchSettings());
        kv::onBattleReadyVisuals();
        // The lowest bit of the index is the side, so players 0 and 2 share one and 1 and 3 the
        // other. The teammate is two further on, wrapped to four: index 3 gives (3 + 2) & 3 = 1.
        const bool side1 = (index & 1) == 1;
        EXPECT_EQ(kv::battleViewState().mirrored, side1) << index;
        EXPECT_EQ(kv::battleViewState().cullFront, side1 ? 2 : 1);
        EXPECT_EQ(kv::battleViewState().cullBack, side1 ? 1 : 2);
        EXPECT_EQ(kv::battleViewState().localPlayerIndex, index);
        EXPECT_EQ(kv::getBattleWorld()->mirroredView(), side1);
        EXPECT_EQ(kv::getTeammateIndex(), (index + 2) & 3);
        kv::setupBattleCamera(true);
        const kv::CameraController& c = kv::battleCamera();
        EXPECT_NEAR(c.eye[1], 2.3f, 1e-4f);
        // The level framing's distance, pulled back as far as both front
        // towers need to stay in view.
        EXPECT_GE(c.eye[2], 31.27f - 5e-3f);
        EXPECT_LE(c.eye[2], 40.0f);
        // The eye stands off the middle by the same amount on both sides, with the sign turned for
        // the mirrored one.
        EXPECT_NEAR(c.eye[0], side1 ? 1.1f : -1.1f, 1e-4f);
        EXPECT_FLOAT_EQ(c.progress, 2.0f);
        kv::stopBattle();
    }
}

// Steps and scheduled work write into one list, with -1 for the work, so its place between steps 1
// and 2 can be seen. It was scheduled for 1 and runs after the hook's call for that step.
TEST_F(BattleWorldRunnerTest, ScheduledWorkRunsBeforeItsStepThroughTheSeam)
{
    kv::VisualBattleRunner& runner = kv::visualBattleRunner();
    std::vector<int32_t> order;
    runner.start(nullptr);
    ASSERT_TRUE(runner.isRunning());
    runner.setTickHook([&](int32_t step) { order.push_back(step); });
    runner.schedule(1, [&] { order.push_back(-1); });
    runner.update(2.0f / 60.0f + 0.001f);
    // The hook captures a local by reference, so it is taken off as soon as the steps are
    // recorded.
    runner.setTickHook(nullptr);
    const std::vector<int32_t> expected = {1, -1, 2, 3};
    EXPECT_EQ(order, expected);
    runner.stop();
    EXPECT_FALSE(runner.isRunning());

    // With no sinks set, installing the runner also brings in the live ones; the cast gives null
    // if some other kind is there.
    kv::setBattleWorldSinks(nullptr);
    kv::installVisualBattleRunner();
    EXPECT_EQ(&kv::battleRunner(), &runner);
    EXPECT_NE(dynamic_cast<kv::LiveBattleWorldSinks*>(&kv::battleWorldSinks()), nullptr);
    // Both settings outlast this test, so the runner seam is emptied and the fixture's own sinks
    // return.
    kv::setBattleRunner(nullptr);
    kv::setBattleWorldSinks(&sinks);
}

}  // namespace

namespace {

// One step as the catch-up needs it: events due at the current tick are delivered before the
// update moves the tick on, in the order the peer's loop below uses. The match is looked up at
// each call, so the callback needs no context.
bool stepCatchUpMatch(void*)
{
    kv::Match* match = kv::getBattleMatch();
    match->events.deliver(*match, match->tick);
    match->update(1.0f / 60.0f);
    return true;
}

// The peer plays to tick 1000 while the local world makes only 700 updates of the same battle.
// Three damaged copies of the peer's state must change nothing; the sound one must move the match
// on, and one that comes after the end must be dropped.
TEST_F(BattleWorldRunnerTest, FullStateAfterAGapRestoresAndCatchesUp)
{
    kv::HeadlessBattleOptions options;
    options.seed = 11;
    // What the peer holds: the same battle further on.
    kv::CatalogueResources resources;
    kv::UnitLayer units;
    std::vector<uint8_t> ahead;
    uint32_t aheadChecksum = 0;
    int32_t aheadTick = 0;
    {
        kv::Match peer;
        peer.setUnitSystem(&units);
        peer.setResources(&resources);
        peer.mode = 2;
        peer.start(false, true);
        prepareWorldSelfPlay(peer, options);
        while (peer.tick < 1000) {
            peer.events.deliver(peer, peer.tick);
            peer.update(1.0f / 60.0f);
        }
        ASSERT_EQ(peer.writeSnapshot(ahead), 0);
        aheadChecksum = peer.getChecksum();
        aheadTick = peer.tick;
        peer.stop();
    }

    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    prepareWorldSelfPlay(*kv::getBattleMatch(), options);
    for (int i = 0; i < 700; ++i) {
        kv::updateBattle(1.0f / 60.0f);
    }
    kv::Match* match = kv::getBattleMatch();
    const int32_t gapTick = match->tick;
    const uint32_t gapChecksum = match->getChecksum();

    // Refused bytes: reported, the match goes on as it was.
    std::vector<uint8_t> flipped = ahead;
    // The exclusive or with a nonzero value is certain to change the byte, so this copy has the
    // right length but wrong content.
    flipped[flipped.size() / 2] ^= 0x5Au;
    const std::vector<uint8_t> refused[] = {{1, 2, 3, 4, 5}, {ahead.begin(), ahead.begin() + ahead.size() / 2}, flipped};
    for (const std::vector<uint8_t>& bytes : refused) {
        kv::setPendingBattleSnapshot(bytes);
        EXPECT_EQ(kv::catchUpBattle(), kv::CATCH_UP_REFUSED);
        // A refused state is used up as well, so the next catch-up does not meet the same bytes
        // again.
        EXPECT_FALSE(kv::hasPendingBattleSnapshot());
        ASSERT_NE(kv::getBattleWorld(), nullptr);
        EXPECT_EQ(kv::getBattleMatch()->tick, gapTick);
        EXPECT_EQ(kv::getBattleMatch()->getChecksum(), gapChecksum);
    }

    // Moved off its target on purpose. If the camera merely glided after the catch-up, the
    // comparison of eye and target below would fail.
    kv::battleCamera().eye[0] = 40.0f;
    kv::setPendingBattleSnapshot(ahead);
    // The target lies ten ticks past the snapshot, so the callback has to run after the state is
    // restored.
    EXPECT_EQ(kv::catchUpBattle(aheadTick + 10, &stepCatchUpMatch, nullptr), kv::CATCH_UP_APPLIED);
    // The delta counts from the old tick to the snapshot's and leaves out the ten steps made
    // afterwards.
    EXPECT_EQ(kv::lastCatchUpTickDelta(), aheadTick - gapTick);
    const auto caughtUp = std::make_pair(kv::BattleWorldSinks::SCREEN_CAUGHT_UP, aheadTick - gapTick);
    EXPECT_EQ(std::count(sinks.screens.begin(), sinks.screens.end(), caughtUp), 1);
    EXPECT_EQ(kv::getBattleMatch()->tick, aheadTick + 10);
    const kv::CameraController& camera = kv::battleCamera();
    EXPECT_FLOAT_EQ(camera.eye[0], camera.targetEye[0]);
    EXPECT_FLOAT_EQ(camera.previousEye[2], camera.targetEye[2]);
    EXPECT_EQ(kv::battleViewState().world, kv::getBattleWorld());
    EXPECT_NE(kv::battleProxyTree(), nullptr);
    EXPECT_NE(aheadChecksum, 0u);
    for (int i = 0; i < 120; ++i) {
        kv::updateBattle(1.0f / 60.0f);  // the restored world runs on
    }

    // A full state after the end is dropped.
    kv::getBattleMatch()->state = kv::Match::FINISHED;
    const int32_t endTick = kv::getBattleMatch()->tick;
    kv::setPendingBattleSnapshot(ahead);
    EXPECT_EQ(kv::catchUpBattle(), kv::CATCH_UP_DROPPED);
    EXPECT_EQ(kv::getBattleMatch()->tick, endTick);
    EXPECT_FALSE(kv::hasPendingBattleSnapshot());
}

// What the drawing takes from an object's record must be one it can draw:
// a resource past the table or level flags nothing gives a meaning refuse
// the whole state, and the running battle goes on as it was.
TEST_F(BattleWorldRunnerTest, StatesWithVisualFieldsOutOfRangeAreRefused)
{
    // Our own levels and units carry none, so our own states always read.
    for (const kv::GameObject* object : kv::prototypeCatalogue().objects()) {
        EXPECT_EQ(object->levelFlags & ~kv::GameObject::LEVEL_KNOWN_FLAGS, 0) << object->name;
    }
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    prepareWorldSelfPlay(*kv::getBattleMatch(), kv::HeadlessBattleOptions());
    // The catalogue covers the prototypes; this covers the objects that the level and the match
    // put into the world.
    for (const kv::GameObject* object : kv::getBattleWorld()->objects()) {
        EXPECT_EQ(object->levelFlags & ~kv::GameObject::LEVEL_KNOWN_FLAGS, 0) << object->name;
    }
    for (int i = 0; i < 300; ++i) {
        kv::updateBattle(1.0f / 60.0f);
    }
    kv::Match& match = *kv::getBattleMatch();
    struct Case {
        const char* name;
        int32_t resource;
        uint16_t flagsAdded;
    };
    // The count is itself the first index past the table, so the first case tests the exact edge.
    const int32_t table = kv::Resources::getCount();
    const Case cases[] = {{"resource past the table", table, 0},
                          {"resource far past it", table + 100000, 0},
                          {"negative resource", -2, 0},
                          {"level flag 0x80", -1, 0x80},
                          {"level flag 0x1", -1, 0x1}};
    for (const Case& c : cases) {
        // A refused state puts the running one back: its objects are new.
        kv::GameObject* bow = match.teams[1].leaders.bow;
        ASSERT_NE(bow, nullptr);
        const int32_t resource = bow->resourceIndex;
        const uint16_t flags = bow->levelFlags;
        // In the flag cases -1 only means to keep the bow's own resource, so that the flag is the
        // single fault. The -2 case adds no flag, and there the negative value is written.
        bow->resourceIndex = c.resource >= 0 || c.flagsAdded == 0 ? c.resource : resource;
        bow->levelFlags = static_cast<uint16_t>(flags | c.flagsAdded);
        std::vector<uint8_t> bad;
        ASSERT_EQ(match.writeSnapshot(bad), kv::SNAPSHOT_OK) << c.name;
        // The fields are put back right after writing, so the fault is in the bytes alone and the
        // running match can serve as the measure.
        bow->resourceIndex = resource;
        bow->levelFlags = flags;

        HeadlessMatch reader;
        // A match without any visual world refuses the bytes too, so the check is part of reading
        // a snapshot and not of drawing one.
        EXPECT_EQ(reader.match.readSnapshot(bad.data(), bad.size()), kv::SNAPSHOT_CORRUPT) << c.name;

        const int32_t tick = match.tick;
        const uint32_t checksum = match.getChecksum();
        kv::setPendingBattleSnapshot(bad);
        EXPECT_EQ(kv::catchUpBattle(), kv::CATCH_UP_REFUSED) << c.name;
        // The match object itself stays through a refusal, which is why the reference taken above
        // can be used in each round.
        ASSERT_EQ(kv::getBattleMatch(), &match);
        EXPECT_EQ(match.tick, tick) << c.name;
        EXPECT_EQ(match.getChecksum(), checksum) << c.name;
    }
    // The same state with its fields in range reads.
    std::vector<uint8_t> good;
    // The counter-check: the unaltered state of the same match is accepted, so the refusals above
    // come from the altered fields.
    ASSERT_EQ(match.writeSnapshot(good), kv::SNAPSHOT_OK);
    const int32_t tick = match.tick;
    kv::setPendingBattleSnapshot(good);
    EXPECT_EQ(kv::catchUpBattle(), kv::CATCH_UP_APPLIED);
    for (int i = 0; i < 60; ++i) {
        kv::updateBattle(1.0f / 60.0f);
    }
    // The snapshot was taken at this very tick, so after it is applied 60 frames add exactly 60.
    EXPECT_EQ(kv::getBattleMatch()->tick, tick + 60);
}

// Emojis of both sides and the hit face the listener shows change the
// leaders' faces on the screen and nothing a snapshot carries.
TEST_F(BattleWorldRunnerTest, ScreenFacesChangeNoSnapshot)
{
    const kv::HeadlessBattleOptions options;
    // The second match gets the same options but none of the visual calls, so whatever differs at
    // the end comes from them.
    HeadlessMatch server;
    kv::Match& headless = server.match;
    prepareWorldSelfPlay(headless, options);
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    kv::Match& drawn = *kv::getBattleMatch();
    prepareWorldSelfPlay(drawn, options);

    // Emoji 3 for player 0 goes in directly, emoji 4 for player 1 comes as a battle event of kind
    // 3. The hit that follows adds no bubble, which leaves two.
    kv::showBattleEmoji(0, 3);
    kv::battleWorldListener().onBattleEvent(drawn.tick, 3, 1, 4);
    kv::battleWorldListener().onLeaderHit(drawn.tick, 1);
    EXPECT_EQ(sinks.bubbles.size(), 2u);
    // The battle's step does not reach the leaders: tick them as their own
    // tests do, on both worlds alike.
    for (kv::Match* match : {&drawn, &headless}) {
        // Both worlds get the same five ticks; ticking only the drawn one would make the snapshots
        // differ for a reason of its own.
        for (int t = 0; t < 5; ++t) {
            for (kv::GameObject* object : match->world->objects()) {
                if (kv::Component* leader = object->getComponent(kv::CompLeader::TYPE)) {
                    leader->tick(match);
                }
            }
        }
    }
    const kv::GameObject* face0 = drawn.world->findObject("FACE0");
    const kv::GameObject* face1 = drawn.world->findObject("FACE1");
    ASSERT_NE(face0, nullptr);
    ASSERT_NE(face1, nullptr);
    // An object has two faces here: the index shown on screen, which the emoji and the hit change,
    // and the battle's own index, which must equal the one in the match without visuals.
    EXPECT_EQ(face0->shownResourceIndex(), kv::Resources::findByName("Leader_Face03"));
    EXPECT_EQ(face1->shownResourceIndex(), kv::Resources::findByName("Leader_Face02"));
    EXPECT_EQ(face0->resourceIndex, headless.world->findObject("FACE0")->resourceIndex);
    std::vector<uint8_t> a;
    std::vector<uint8_t> b;
    ASSERT_EQ(drawn.writeSnapshot(a), kv::SNAPSHOT_OK);
    ASSERT_EQ(headless.writeSnapshot(b), kv::SNAPSHOT_OK);
    // The whole snapshots are compared byte for byte, so a visual value that slipped into any
    // stored field would show.
    EXPECT_EQ(a, b);
}

TEST_F(BattleWorldRunnerTest, EmojisFromTheNetworkStayInsideTheTables)
{
    kv::HeadlessBattleOptions options;
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    prepareWorldSelfPlay(*kv::getBattleMatch(), options);
    // Starting and preparing the battle may already have played sounds; the lists below count from
    // here.
    sinks.sounds.clear();
    kv::GameWorldListenerVisual& listener = kv::battleWorldListener();
    listener.onBattleEvent(0, 3, 0, 1);  // player 0: emoji 1
    ASSERT_EQ(sinks.bubbles.size(), 1u);
    EXPECT_EQ(sinks.sounds, std::vector<int32_t>{105});
    listener.onBattleEvent(0, 3, 1, 12);  // a text emoji: its sound, then 73
    // The list grows across calls: 105 is from the first emoji, while 112 and 73 belong to the
    // text emoji.
    EXPECT_EQ(sinks.sounds, (std::vector<int32_t>{105, 112, 73}));
    const size_t shown = sinks.bubbles.size();
    // Pairs of player and emoji, each with one value out of range: emojis 19, -1 and 1000000, and
    // players 4 and -1. They must be ignored without a bubble or a sound.
    for (const auto& bad : {std::pair<int32_t, int32_t>{0, 19}, {0, -1}, {4, 1}, {-1, 1}, {0, 1000000}}) {
        listener.onBattleEvent(0, 3, bad.first, bad.second);
    }
    listener.onBattleEvent(0, 2, 0, 1);  // not an emoji kind
    EXPECT_EQ(sinks.bubbles.size(), shown);
    EXPECT_EQ(sinks.sounds.size(), 3u);
    sinks.panel = false;  // muted or no panel on top
    kv::showBattleEmoji(0, 1);
    EXPECT_EQ(sinks.bubbles.size(), shown);
}

}  // namespace

namespace {

// Hands out one distinct pointer per texture path, so dressing can be read back.
class DressingTextures : public kv::ResourceGraphics {
public:
    // Registers itself for the whole process and signs off in the destructor, so it has to be
    // created before the battle that loads through it and outlive that battle's stop.
    DressingTextures() { kv::ResourceGraphics::set(this); }
    ~DressingTextures() override { kv::ResourceGraphics::set(nullptr); }
    bool uploadMesh(kv::ModelMesh&, uint32_t) override { return false; }
    void releaseMesh(kv::ModelMesh&) override {}
    // The address of a map entry stands for the texture. Entries of a std::map do not move when
    // others are added, so a path keeps its pointer for the object's life.
    void* acquireTexture(const char* path, int32_t, int32_t, int32_t) override { return &paths[path]; }
    void releaseTextureByName(const char* path) override { released.push_back(path); }
    // Asking for a path that was not loaded adds a new entry, whose address matches no resource,
    // so the comparison fails as it should.
    void* texture(const char* path) { return &paths[path]; }
    std::map<std::string, int> paths;
    std::vector<std::string> released;
};

kv::ResourceObject* dressingResource(const char* name)
{
    bool found = false;
    // The flag tells whether the name exists; the index is used only when it is set.
    const int32_t index = kv::Resources::findByName(name, &found);
    EXPECT_TRUE(found) << name;
    return found ? kv::Resources::get(index) : nullptr;
}

// Runs once for each local side, because tower and leader textures follow own and opposing side
// while the lamp names follow the team number. It then changes a team by hand to reach the forms
// of a restored state, and last checks that stopping gives the textures back.
TEST_F(BattleWorldRunnerTest, TeamDressingFollowsTheLocalSideAndGoesAtStop)
{
    for (const int32_t local : {0, 1}) {
        DressingTextures textures;
        kv::setLocalPlayerIndex(local);
        kv::startBattleWorld(-1, 0, kv::MatchSettings());
        for (int32_t i = 0; i < kv::GIZMO_COUNT; ++i) {
            EXPECT_NE(kv::gizmoResources()[i], 0) << kv::gizmoResourceName(i);
        }
        kv::Match& match = *kv::getBattleMatch();
        prepareWorldSelfPlay(match, kv::HeadlessBattleOptions());
        const int32_t other = 1 - local;
        // The own side gets towers_00.png whichever team it is: with local player 1 that is team
        // 1.
        EXPECT_STREQ(kv::teamDressing(local).towerPath, "/gfx/tower/towers_00.png");
        EXPECT_STREQ(kv::teamDressing(other).towerPath, "/gfx/tower/towers_01.png");
        EXPECT_STREQ(kv::teamDressing(local).leaderPath, "/gfx/tower/leader.png");
        EXPECT_STREQ(kv::teamDressing(other).leaderPath, "/gfx/tower/leader_01.png");
        // The name belongs to the team, the texture to the side. With local player 1, Lamp_10 is
        // the own lamp and carries towers_00.png.
        const char* ownLamp = local == 0 ? "Lamp_00" : "Lamp_10";
        const char* otherLamp = local == 0 ? "Lamp_10" : "Lamp_00";
        EXPECT_EQ(dressingResource(ownLamp)->m_texture, textures.texture("/gfx/tower/towers_00.png"));
        EXPECT_EQ(dressingResource(otherLamp)->m_texture, textures.texture("/gfx/tower/towers_01.png"));
        // The dressed forms are drawn ones: the battle keeps the level's.
        kv::GameObject* ownTongue = match.teams[local].leaders.tongue;
        ASSERT_NE(ownTongue, nullptr);
        // The shown index is the dressed form, Tongue_00 for the own side in both rounds, while
        // the stored index stays at the level's towers/tongue.
        EXPECT_EQ(ownTongue->shownResourceIndex(), kv::Resources::findByName("Tongue_00"));
        EXPECT_EQ(ownTongue->resourceIndex, kv::Resources::findByName("towers/tongue"));
        EXPECT_EQ(match.teams[other].leaders.tongue2->shownResourceIndex(), kv::Resources::findByName("Tongue_11"));
        // The local banner shows the left half of the texture.
        for (const int32_t team : {0, 1}) {
            ASSERT_NE(kv::teamBanner(team), nullptr);
            for (const kv::Banner::Vertex& v : kv::teamBanner(team)->vertices()) {
                // The texture is split at u = 0.5: the local team keeps to 0 to 0.5 and the other
                // to 0.5 to 1.
                EXPECT_GE(v.u, team == local ? 0.0f : 0.5f);
                EXPECT_LE(v.u, team == local ? 0.5f : 1.0f);
            }
        }

        // A restored team with two key objects gets the big bow; a level
        // without tongues leaves the tongue resources alone.
        kv::MatchTeam& team = match.teams[other];
        // The four values are kept because the team is now altered by hand; they are needed to
        // undo the changes and to compare the stored bow.
        kv::GameObject* tower = team.towerSlots[2].object;
        kv::GameObject* tongue = team.leaders.tongue;
        const int32_t tongue2Drawn = team.leaders.tongue2->drawn.resourceIndex;
        const int32_t storedBow = team.leaders.bow->resourceIndex;
        team.towerSlots[2].object = nullptr;
        team.leaders.tongue = nullptr;
        // With the drawn index cleared, a dressing that still touched the tongues would leave
        // something other than -1 here.
        team.leaders.tongue2->drawn.resourceIndex = -1;
        kv::loadBattleDressing();
        EXPECT_EQ(team.leaders.bow->shownResourceIndex(),
                  kv::Resources::findByName(other == 0 ? "TowerBowBig_0" : "TowerBowBig_1"));
        EXPECT_EQ(team.leaders.bow->resourceIndex, storedBow);
        EXPECT_EQ(team.leaders.tongue2->drawn.resourceIndex, -1);
        // The team is put back as it was built before the battle is stopped.
        team.leaders.tongue2->drawn.resourceIndex = tongue2Drawn;
        team.leaders.tongue = tongue;
        team.towerSlots[2].object = tower;

        // Emptied so that only releases made by the stop are counted, not those of the second
        // dressing.
        textures.released.clear();
        kv::stopBattle();
        for (const char* path : {"/gfx/tower/towers_00.png", "/gfx/tower/towers_01.png", "/gfx/tower/leader.png",
                                 "/gfx/tower/leader_01.png"}) {
            // Looks for the path anywhere in the list, so neither the order of the releases nor
            // other released paths matter.
            EXPECT_NE(std::find(textures.released.begin(), textures.released.end(), path), textures.released.end())
                << path;
        }
        EXPECT_EQ(kv::gizmoResources()[0], 0);
        EXPECT_EQ(kv::teamBanner(0), nullptr);
    }
}

}  // namespace

namespace {

// Writes the aim calls into one list of text, so their order and arguments are checked together.
// The aim window is left out of the text.
class WorldRunnerAimHooks : public kv::BattleAimHooks {
public:
    void start() override { calls.push_back("start"); }
    void stop() override { calls.push_back("stop"); }
    void onBattleReady(int32_t players, int32_t local) override
    {
        calls.push_back("ready " + std::to_string(players) + " " + std::to_string(local));
    }
    void updateLaunchPreview(int32_t player, int32_t unitType, int32_t slot, int32_t tick, const kv::AimWindow&) override
    {
        calls.push_back("preview " + std::to_string(player) + " " + std::to_string(unitType) + " " +
                        std::to_string(slot) + " " + std::to_string(tick));
    }
    std::vector<std::string> calls;
};

// Of the eight commands only the first may reach the preview. The others each break one condition:
// the type, the player, the sink's logic switch or the unit.
TEST_F(BattleWorldRunnerTest, AimStateFollowsTheWorldAndCardPlaysAreAnnounced)
{
    WorldRunnerAimHooks aim;
    kv::setAimHooks(&aim);
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    prepareWorldSelfPlay(*kv::getBattleMatch(), kv::HeadlessBattleOptions());
    struct Case {
        int32_t type;
        int32_t player;
        bool logic;
        bool shown;
        // Unit 3 is the default, so only the cases about the unit have to name one. They take -1,
        // the first number past the slots, and a very large one.
        int32_t unit = 3;
    };
    // A unit the battle does not know is refused before its aim is computed.
    for (const Case& c : {Case{1, 1, true, true}, Case{2, 1, true, false}, Case{1, -1, true, false},
                          Case{1, 4, true, false}, Case{1, 0, false, false}, Case{1, 1, true, false, -1},
                          Case{1, 1, true, false, kv::PrototypeCatalogue::UNIT_SLOTS},
                          Case{1, 1, true, false, 1 << 30}}) {
        sinks.logic = c.logic;
        EXPECT_EQ(kv::announceCardCommand(90, c.type, c.player, c.unit, 2, 0, 0, 65536, 65536), c.shown)
            << c.type << " " << c.unit;
    }
    // The stop comes before the hooks are taken away, since it has to be recorded as the last
    // call.
    kv::stopBattle();
    kv::setAimHooks(nullptr);
    // The preview line gives player 1, unit 3, slot 2 and tick 90, although the command takes the
    // tick first. The ready line gives two players and local player 0.
    const std::vector<std::string> expected = {"start", "ready 2 0", "preview 1 3 2 90", "stop"};
    EXPECT_EQ(aim.calls, expected);
}

// Follows previews from three sources of events: an announced card play, a scheduled launch and
// the launch itself. The pass hooks must exist exactly as long as the world, since they draw what
// belongs to it.
TEST_F(BattleWorldRunnerTest, SlingHooksKeepThePreviewsOfTheRunningWorld)
{
    kv::setAimHooks(&kv::slingAimHooks());
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    prepareWorldSelfPlay(*kv::getBattleMatch(), kv::HeadlessBattleOptions());
    EXPECT_NE(kv::shadowPassHook(), nullptr);
    EXPECT_NE(kv::overlayPassHook(), nullptr);
    EXPECT_NE(kv::softBodyDrawHook(), nullptr);
    // An announcement is refused without this switch, as the test above shows, and no preview
    // would appear.
    sinks.logic = true;
    // An incoming card play shows as a decided launch of its player.
    ASSERT_TRUE(kv::announceCardCommand(90, 1, 1, 3, 2, 0, 0, 65536, 65536));
    const kv::LaunchPreview* announced = kv::findLaunchPreview(1, 3);
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced->confirmed, 1);
    // The world's scheduled launch reaches the previews through the listener.
    const int32_t window[4] = {0, 0, 65536, 65536};
    kv::battleWorldListener().onLaunchScheduled(100, 0, 3, 1, window);
    EXPECT_NE(kv::findLaunchPreview(0, 3), nullptr);
    // The launch takes away the preview of the same player and unit. Player 1's announced one is a
    // separate entry, and the stop has to leave the list empty.
    kv::battleWorldListener().onUnitLaunched(130, 0, 3);
    EXPECT_EQ(kv::findLaunchPreview(0, 3), nullptr);
    kv::stopBattle();
    EXPECT_TRUE(kv::launchPreviews().empty());
    EXPECT_EQ(kv::shadowPassHook(), nullptr);
    EXPECT_EQ(kv::overlayPassHook(), nullptr);
    EXPECT_EQ(kv::softBodyDrawHook(), nullptr);
    kv::setAimHooks(nullptr);
}

}  // namespace

namespace {

// The first part needs no battle: a lone object with scale, rotation and position is enough to
// work out its box. The second part sets a visual value by object id in a running world.
TEST_F(BattleWorldRunnerTest, VisualBoxesAndValuesOfObjects)
{
    kv::GameObject object;
    bool found = false;
    object.resourceIndex = kv::Resources::findByName("towers/tower", &found);
    ASSERT_TRUE(found);
    const kv::ResourceObject* resource = kv::Resources::get(object.resourceIndex);
    ASSERT_NE(resource, nullptr);
    // Scale, turn and shift apply in that order. A local x of 0.5 is doubled to 1, turned onto y
    // and moved by -1, so it ends at y = 0.
    object.transform.scale[0] = 2.0f;
    object.transform.position[0] = 10.0f;
    object.transform.position[1] = -1.0f;
    // A quarter turn about z: local x becomes y.
    object.transform.rotation[2] = 0.70710677f;
    object.transform.rotation[3] = 0.70710677f;
    float lo[3];
    float hi[3];
    ASSERT_TRUE(kv::VisualWorld::computeBounds(object, lo, hi));
    EXPECT_NEAR(lo[1], 2.0f * resource->m_boundsMin[0] - 1.0f, 1e-4f);
    EXPECT_NEAR(hi[1], 2.0f * resource->m_boundsMax[0] - 1.0f, 1e-4f);
    // The turn sends local y to negative x, which swaps the ends: a local y from 1 to 3 becomes x
    // from 7 to 9, so the low end comes from the maximum.
    EXPECT_NEAR(lo[0], -resource->m_boundsMax[1] + 10.0f, 1e-4f);
    EXPECT_NEAR(hi[0], -resource->m_boundsMin[1] + 10.0f, 1e-4f);
    // An index far past the table has no resource to take a box from, and the call answers false.
    object.resourceIndex = 1 << 30;
    EXPECT_FALSE(kv::VisualWorld::computeBounds(object, lo, hi));

    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    prepareWorldSelfPlay(*kv::getBattleMatch(), kv::HeadlessBattleOptions());
    kv::GameWorld& world = *kv::getBattleWorld();
    kv::GameObject* first = world.objects().front();
    kv::battleVisualWorld().setObjectVisualValue(world, 0.75f, first->id);
    EXPECT_FLOAT_EQ(first->visualValue, 0.75f);
    kv::battleVisualWorld().setObjectVisualValue(world, 0.5f, -12345);  // no such object: nothing
    EXPECT_FLOAT_EQ(first->visualValue, 0.75f);
}

}  // namespace

namespace {

// Follows one gold reward from its start to the counter, then starts sparks and stops the battle
// while they are still in the air.
TEST_F(BattleWorldRunnerTest, RewardTokensFlyAndCountOnArrival)
{
    kv::setRewardFlightSink(&kv::particleRewardFlight());
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    // The counter belongs to the process and may hold gold from earlier tests, so only the
    // difference counts.
    const int32_t before = kv::particleRewardFlight().counter(kv::REWARD_GOLD);
    const float start[3] = {0.0f, 0.0f, 0.0f};
    const float target[3] = {5.0f, 8.0f, 0.0f};
    ASSERT_EQ(kv::spawnFlyingReward(start, target, kv::REWARD_GOLD, 20, 1.0f), 1);
    EXPECT_TRUE(kv::hasFlyingRewards());
    // What is still in flight and what has arrived must add up to the 20 given at any moment, so
    // nothing is lost or counted twice on the way.
    EXPECT_EQ(kv::countRewardsInFlight(kv::REWARD_GOLD) + kv::particleRewardFlight().counter(kv::REWARD_GOLD) - before,
              20);
    // Only the effects are advanced, for four seconds; the flights do not depend on battle steps.
    for (int frame = 0; frame < 240; ++frame) {
        kv::updateBattleEffects(1.0f / 60.0f);
    }
    EXPECT_FALSE(kv::hasFlyingRewards());
    EXPECT_EQ(kv::countRewardsInFlight(kv::REWARD_GOLD), 0);
    EXPECT_EQ(kv::particleRewardFlight().counter(kv::REWARD_GOLD) - before, 20);
    EXPECT_EQ(kv::spawnRewardSparks(start, target, kv::rewardSparkCount(0.3f), 1, 0, kv::rewardSparkSize(0.3f)), 31);
    EXPECT_TRUE(kv::hasFlyingRewards());
    kv::stopBattle();
    // The sink is removed after the stop, since the battle still had sparks flying when it ended.
    kv::setRewardFlightSink(nullptr);
}

}  // namespace

namespace {

// Tokens and sparks leave from their start with their slot's flight values
// as the velocity they inherit: tokens (0, 16) and 32 toward the camera
// (their random launch speed scaled by the spread, none here), sparks 4 to
// the side they fan toward, 4 up and about 8.42 toward the camera.
TEST_F(BattleWorldRunnerTest, RewardFlightsLeaveTheirStartWithTheSlotsFlightValues)
{
    kv::setRewardFlightSink(&kv::particleRewardFlight());
    kv::startBattleWorld(-1, 0, kv::MatchSettings());
    const float start[3] = {3.0f, 2.0f, 1.0f};
    const float target[3] = {5.0f, 8.0f, 0.0f};
    // A spread of 0 takes the random part out of the launch speed, so the velocity can be compared
    // exactly.
    ASSERT_EQ(kv::spawnFlyingReward(start, target, kv::REWARD_GOLD, 1, 0.0f), 1);
    // Read straight after the spawn and before any update, so the particle still has its launch
    // values. Tokens are found in pool 3 and sparks in pool 2.
    const f::Particle* token = kv::battleParticles()->pool(3)->newest();
    ASSERT_NE(token, nullptr);
    EXPECT_FLOAT_EQ(token->velocity[0], 0.0f);
    EXPECT_FLOAT_EQ(token->velocity[1], 16.0f);
    EXPECT_FLOAT_EQ(token->velocity[2], 32.0f);
    for (int i = 0; i < 3; ++i) {
        // The position is only checked to lie within one unit of the start on each axis.
        EXPECT_NEAR(token->position[i], start[i], 1.0f) << i;
    }
    ASSERT_EQ(kv::spawnRewardSparks(start, target, 1, 1, 0, 0.1f), 1);
    const f::Particle* spark = kv::battleParticles()->pool(2)->newest();
    ASSERT_NE(spark, nullptr);
    // The speed towards the camera is allowed a range, from 7.91 to 8.93, unlike the token's exact
    // values.
    EXPECT_NEAR(spark->velocity[2], 8.42f, 0.51f);
    EXPECT_NEAR(spark->position[0], start[0], 0.11f);
    EXPECT_NEAR(spark->position[1], start[1], 0.11f);
    kv::stopBattle();
    kv::setRewardFlightSink(nullptr);
}

}  // namespace
