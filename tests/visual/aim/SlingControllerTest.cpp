// The sling over a real battle of the sample data against the built-in
// opponent: the drag the screen hands over is what the match launches, the
// ghost of the launch lands on the spawn tick, the ribbon shows where the
// unit first touches, and nothing the aim does reaches the simulation.

#include "audio/Audio.h"
#include "audio/AudioHost.h"
#include "battle/common/BattleStats.h"
#include "battle/common/FixedConvert.h"
#include "battle/match/Challenge.h"
#include "battle/match/GameEventAddUnit.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "battle/world/GameWorldListener.h"
#include "support/ModeBattle.h"
#include "support/StaticDataFixture.h"
#include "support/logic/ClientLogicTestSupport.h"
#include "visual/aim/AimBattleView.h"
#include "visual/aim/AimHooks.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/aim/SlingController.h"
#include "visual/world/AimHooks.h"
#include "visual/world/BattleViewState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One recorder serves as painter, preview sink and partner listener. Each callback appends its
// arguments to a list instead of drawing or sending, and the tests read those lists afterwards.
// The z of markers and decals is dropped, and so are the ghost's last two arguments.
struct AimRecorder : kv::AimPainter, kv::AimPreviewSink, kv::PartnerAimListener {
    struct Ribbon {
        std::vector<float> points;
        float colour[4];
    };
    struct Unit {
        int32_t side, unitType;
        float position[3];
    };
    struct Band {
        int32_t player;
        kv::SlingPose pose;
        float depth;
        int32_t mode, texture;
        float tint;
    };
    void drawBand(int32_t player, const kv::SlingPose& pose, float depth, int32_t mode, int32_t texture,
                  float tint) override
    {
        bands.push_back({player, pose, depth, mode, texture, tint});
    }
    void drawUnit(int32_t side, int32_t unitType, const float position[3], const float*, float) override
    {
        units.push_back({side, unitType, {position[0], position[1], position[2]}});
    }
    void drawRibbon(const float* points, int32_t count, float, bool, const float colour[4]) override
    {
        // The points arrive as count x,y pairs, so count * 2 floats are copied. The test can then
        // still read the path after the call has returned.
        ribbons.push_back({std::vector<float>(points, points + count * 2), {colour[0], colour[1], colour[2], colour[3]}});
    }
    // Sheet frames twice as wide as high, so a swapped or missing size shows.
    void frameSize(int32_t, float out[2]) override
    {
        // Every frame index gets this size. A marker drawn at scale s is therefore 40 * s wide and
        // 20 * s high, which is where the factors 40 and 20 in the marker tests come from.
        out[0] = 40.0f;
        out[1] = 20.0f;
    }
    void drawMarker(int32_t frame, const float position[3], const float size[2], float angle, const float*) override
    {
        markers.push_back({frame, position[0], position[1], size[0], size[1], angle});
    }
    void drawDecal(int32_t frame, const float position[3], const float size[2], const float*) override
    {
        // A decal has no angle argument, so 0 fills the last field and decals can share the Marker
        // type.
        decals.push_back({frame, position[0], position[1], size[0], size[1], 0.0f});
    }
    void drawHint(int32_t textId) override { hints.push_back(textId); }
    void drawValue(int32_t value, const float*) override { values.push_back(value); }
    void sendAim(const int32_t values[6]) override
    {
        sent.push_back(std::vector<int32_t>(values, values + 6));
        // The sink is not told when it is called, so the send time comes from now, which the test
        // has to set before it calls sendPendingPreview.
        sentAt.push_back(now);
    }
    void setTeammateAimCard(int32_t unitType) override { partnerCards.push_back(unitType); }
    // Empties just the lists that describe one drawing. Sent aims, partner cards, hints and values
    // keep growing, so a test that checks those over several steps compares totals or clears them
    // itself.
    void clearFrame()
    {
        ribbons.clear();
        units.clear();
        markers.clear();
        decals.clear();
        bands.clear();
    }

    std::vector<Ribbon> ribbons;
    std::vector<Unit> units;
    std::vector<Band> bands;
    struct Marker {
        int32_t frame;
        float x, y, w, h, angle;
    };
    std::vector<Marker> markers;
    std::vector<Marker> decals;
    std::vector<std::vector<int32_t>> sent;
    std::vector<int32_t> sentAt;
    int32_t now = 0;
    std::vector<int32_t> partnerCards;
    std::vector<int32_t> hints;
    std::vector<int32_t> values;
};

// The battle screen's share of the world listener in these tests: first
// contacts of the launched unit and the opponent's scheduled launches.
struct AimBattleListener : kv::GameWorldListener {
    // The launched unit can be either party of the contact. Comparing the root means that a hit on
    // an attached part counts too. Once touched is set, later contacts leave the first point as it
    // is.
    void onContact(kv::GameObject* a, kv::GameObject* b, const float point[3], float) override
    {
        for (kv::GameObject* o : {a, b}) {
            if (o != nullptr && o->root == watched && !touched) {
                touched = true;
                touch[0] = point[0];
                touch[1] = point[1];
            }
        }
    }
    void onUnitSpawned(int side, int unitType, kv::GameObject* unit) override
    {
        // The first matching spawn on side 0 wins. If one launch brings several units, the later
        // ones are ignored and spawnTick stays with the first.
        if (side == 0 && unitType == watchedType && watched == nullptr) {
            watched = unit;
            // The tick the update that spawns it ends on: the unit's first drawn tick.
            spawnTick = tick() + 1;
        }
    }
    void onLaunchScheduled(int t, int player, int unitType, int level, const int32_t window[4]) override
    {
        // Passing the report on is what puts the opponent's launches among the previews. The count
        // lets a test wait for the first one.
        kv::addScheduledLaunchPreview(t, player, unitType, level, window);
        ++scheduled;
    }
    int32_t tick() const { return match != nullptr ? match->tick : 0; }

    // Not owned. It is null until start() points it at the fixture's match, and tick() gives 0
    // until then.
    kv::Match* match = nullptr;
    // With -1 the listener watches nothing. A test sets the type before it plays the ticks in
    // which the unit spawns.
    int32_t watchedType = -1;
    kv::GameObject* watched = nullptr;
    int32_t spawnTick = -1;
    bool touched = false;
    float touch[2] = {0.0f, 0.0f};
    int scheduled = 0;
};

// Runs a sling of its own over a real match and routes everything the aim draws or sends into the
// recorder. The hooks, the view state and the previews are global, so TearDown puts each of them
// back before the next test begins.
class SlingBattle : public battletest::ModeBattle {
protected:
    void SetUp() override
    {
        kv::setAimPainter(&recorder);
        kv::setAimPreviewSink(&recorder);
        kv::setPartnerAimListener(&recorder);
    }
    void TearDown() override
    {
        // The sling stops first, while its painter, its sink and the world are still in place. The
        // hooks are cleared after that because they point into this fixture, and the view state is
        // reset before the base class tears the match down.
        sling.onBattleStop();
        kv::clearLaunchPreviews();
        kv::battleViewState() = kv::BattleViewState();
        kv::setAimPainter(nullptr);
        kv::setAimPreviewSink(nullptr);
        kv::setPartnerAimListener(nullptr);
        ModeBattle::TearDown();
    }

    // A battle against the built-in opponent, past its countdown, seen by player 0.
    void start(uint32_t seed = 5)
    {
        ASSERT_EQ(prepare(2, seed), kv::Match::PREPARE_OK);
        listener.match = &match;
        match.setListener(&listener);
        // The aim code learns the world and the local player from this global state, not from
        // arguments, so both are set before the sling is told that the battle starts.
        // Side1AimsMirrored changes the index later to aim from the other side.
        kv::battleViewState().world = match.world;
        kv::battleViewState().localPlayerIndex = 0;
        sling.onBattleStart();
        kv::resetLaunchPreviews();
        playTo(match.countdownEndTick + 10);
        ASSERT_EQ(match.state, kv::Match::RUNNING);
    }

    // Gives null for a catalogue slot without a unit, so loops over UNIT_SLOTS have to check the
    // result before they use it.
    kv::GameObject* prototype(int32_t unitType) { return kv::prototypeCatalogue().unitPrototype(unitType); }

    // Separate from the shared kv::slingController(). Stopping this one in TearDown does nothing
    // for a test that aims with the shared one.
    kv::SlingController sling;
    AimRecorder recorder;
    AimBattleListener listener;
};

// Follows one launch from end to end: drag, computed launch, drawn path, paid card, scheduled
// drop, ghost, spawn and first contact. It aims with the shared controller, so it has to start and
// stop that controller itself.
TEST_F(SlingBattle, ScriptedAimLaunchesLandsAndIsPreviewedToTheSpawnTick)
{
    start();
    kv::SlingController& real = kv::slingController();
    real.onBattleStart();
    const int32_t unit = 0;
    // Far more mana than a card costs, so that playCard below cannot be refused for want of it.
    match.players[0].mana = 1 << 30;
    real.selectCard(prototype(unit), 1);
    float launchPoint[3];
    real.getLaunchPoint(0, launchPoint);
    ASSERT_TRUE(real.beginAim(launchPoint[0], launchPoint[1]));
    EXPECT_TRUE(real.isActive());
    // The steps end at 6 * 0.4 = 2.4 back and 6 * 0.3 = 1.8 up, the same point endDrag is given
    // below. Letting go therefore adds no jump to the drag.
    for (int i = 1; i <= 6; ++i) {
        real.drag(launchPoint[0] - 0.4f * i, launchPoint[1] + 0.3f * i, unit);
    }
    // Pulled back and up: a launch forward and down that lands within its preview time.
    real.endDrag(launchPoint[0] - 2.4f, launchPoint[1] + 1.8f, unit);
    // A copy, because release() ends the aim further down while the drop words and the ghost's
    // expected position still need these values.
    const kv::AimWindow drag = real.fixedDrag();
    // The match computes the launch again from the same fixed-point drag. The integer velocities
    // have to be equal, not merely close, or the path shown would differ from the flight that is
    // simulated.
    const kv::SlingLaunch expected = match.computeLaunch(0, unit, drag);
    ASSERT_EQ(expected.valid, 1);
    EXPECT_EQ(real.launch().velX, expected.velX);
    EXPECT_EQ(real.launch().velY, expected.velY);
    // Fixed point with 16 fraction bits: 65536 stands for 1.0, so a velX of 98304 reads as 1.5.
    EXPECT_FLOAT_EQ(real.launchVelocity()[0], expected.velX / 65536.0f);

    recorder.clearFrame();
    real.drawAim(2);
    ASSERT_EQ(recorder.ribbons.size(), 1u);
    const kv::TrajectoryRow& row = real.path().rows[0];
    // A negative landing index means that the path touched nothing. The point read below would
    // then not exist, hence the assert and its long message.
    ASSERT_GE(row.landingIndex, 0) << row.pointCount() << " " << row.points[row.points.size() - 2] << ","
                                   << row.points.back() << " secs "
                                   << kv::BattleConfig::getUnit(unit).m_slingTrajectorySecs << " flags "
                                   << real.path().flags;
    const float landing[2] = {row.point(row.landingIndex)[0], row.point(row.landingIndex)[1]};

    // The screen's launch: the card paid, the drop 30 ticks on.
    const int32_t tick = match.tick;
    ASSERT_EQ(match.playCard(0, unit, 0), 0);
    // The drop carries the player, the unit type, -1 and then the anchor and the drag, the same
    // four aim values the sling computed its launch from.
    const int32_t dropWords[kv::GameEventAddUnit::WORDS] = {0, unit, -1, drag.anchorX, drag.anchorY, drag.dragX,
                                                            drag.dragY};
    match.events.add(new kv::GameEventAddUnit(tick + 30, dropWords));
    real.release(true, tick);
    EXPECT_FALSE(real.isActive());
    EXPECT_EQ(real.selectedUnit(), nullptr);
    const kv::LaunchPreview* preview = kv::findLaunchPreview(0, unit);
    ASSERT_NE(preview, nullptr);
    // Two waits add up here: 30 ticks until the drop event runs, then the unit's casting time.
    // With a casting time of 20 and a release at tick 100, the target would be 150.
    const int32_t target = tick + kv::BattleConfig::getUnit(unit).m_castingTimeTicks + 30;
    EXPECT_EQ(preview->targetTick, target);

    listener.watchedType = unit;
    // Plays one tick at a time, so that the drawing below happens on the very tick the unit
    // appears. The limit turns a missing spawn into a failed assert instead of an endless loop.
    while (listener.watched == nullptr && match.tick < target + 5) {
        playTo(match.tick + 1);
    }
    ASSERT_NE(listener.watched, nullptr);
    EXPECT_EQ(listener.spawnTick, target);
    // At the spawn tick the ghost stands at the launch point.
    recorder.clearFrame();
    kv::drawLaunchPreviews();
    ASSERT_EQ(recorder.units.size(), 1u);
    // The ghost has to end exactly where the real unit starts, otherwise the picture would jump
    // when one replaces the other.
    EXPECT_NEAR(recorder.units[0].position[0], drag.anchorX / 65536.0f, 1e-3f);
    EXPECT_NEAR(recorder.units[0].position[1], drag.anchorY / 65536.0f, 1e-3f);
    EXPECT_TRUE(kv::launchPreviewDrivesBand(0));

    while (!listener.touched && match.tick < target + 240) {
        playTo(match.tick + 1);
    }
    ASSERT_TRUE(listener.touched);
    // A ray every 1/15 s: the landing lies within two steps of flight plus the unit's size.
    const float speed = std::hypot(expected.velX / 65536.0f, expected.velY / 65536.0f);
    // At a speed of 15, for example, the flight part of the tolerance is 15 * 2 / 30 = 1, and the
    // unit's scale is added to that.
    EXPECT_LT(std::hypot(listener.touch[0] - landing[0], listener.touch[1] - landing[1]),
              speed * (2.0f / 30.0f) + prototype(unit)->initialTransform.scale[0]);
    real.onBattleStop();
}

// Plays the same seed twice, once untouched and once with an aim moved and drawn on each tick, and
// compares the checksums tick by tick. A random number drawn or a body moved by the preview code
// would make the two lists part.
TEST_F(SlingBattle, DrawingTheAimNeverChangesTheBattle)
{
    std::vector<uint32_t> plain;
    {
        // The untouched match lives in its own block and is stopped before the aimed one begins,
        // so the two never run side by side.
        battletest::ModeMatch other;
        ASSERT_EQ(other.prepare(2, 11), kv::Match::PREPARE_OK);
        other.play(other.match.countdownEndTick + 10, false);
        for (int i = 0; i < 240; ++i) {
            other.play(other.match.tick + 1, false);
            plain.push_back(other.match.getChecksum());
        }
        other.match.stop();
    }
    std::vector<uint32_t> aimed;
    int ribbons = 0;
    start(11);
    sling.selectCard(prototype(3), 1);
    float p[3];
    sling.getLaunchPoint(0, p);
    ASSERT_TRUE(sling.beginAim(p[0], p[1]));
    for (int i = 0; i < 240; ++i) {
        // The drag differs on each tick, so the path cannot stay valid from one drawing to the
        // next.
        sling.drag(p[0] - 2.0f - 0.01f * static_cast<float>(i), p[1] - 1.0f + 0.02f * static_cast<float>(i), 3);
        sling.drawAim(2);
        kv::drawLaunchPreviews();
        ribbons += static_cast<int>(recorder.ribbons.size());
        recorder.clearFrame();
        playTo(match.tick + 1);
        aimed.push_back(match.getChecksum());
    }
    // Proves that a path really was drawn on each of the 240 ticks. Without this, equal checksums
    // could simply mean that the aim did nothing.
    EXPECT_EQ(ribbons, 240);
    // The checksum has to change during the run, or comparing the two lists would prove nothing.
    EXPECT_NE(plain.front(), plain.back());
    EXPECT_EQ(plain, aimed);
}

TEST_F(SlingBattle, AimPreviewsLeaveOncePer15TicksWithTheLastDrag)
{
    start();
    sling.selectCard(prototype(2), 1);
    float p[3];
    sling.getLaunchPoint(0, p);
    ASSERT_TRUE(sling.beginAim(p[0], p[1]));
    const int32_t first = match.tick;
    std::vector<std::vector<int32_t>> expected;
    for (int32_t t = 0; t < 40; ++t) {
        for (int k = 0; k < 3; ++k) {
            // The k term moves the drag three times within one tick and the t term moves it from
            // tick to tick, so only the last of the three may turn up in a send.
            sling.drag(p[0] - 0.1f * static_cast<float>(t) - 0.03f * k, p[1] - 0.05f * static_cast<float>(t), 2);
        }
        const kv::AimWindow& d = sling.fixedDrag();
        const size_t before = recorder.sent.size();
        // Set before the call because sendAim stores this value as the time of the send.
        recorder.now = first + t;
        sling.sendPendingPreview(first + t);
        if (recorder.sent.size() > before) {
            // The first value is match.tick, which stays the same for all three sends because the
            // loop never plays the battle. Only the tick passed to sendPendingPreview moves on.
            expected.push_back({match.tick, 2, d.anchorX, d.anchorY, d.dragX, d.dragY});
        }
    }
    // Three moves a tick for 40 ticks: three sends, exactly 15 ticks apart
    // (a drag is always pending, so no later), each with the drag as it was
    // last left.
    ASSERT_EQ(recorder.sent.size(), 3u);
    // Three sends 15 apart span 30 ticks, so the first falls between first and first + 9 and the
    // last between first + 30 and first + 39. The calls at first + 40 and first + 60 below are
    // therefore on either side of the limit.
    for (size_t i = 1; i < recorder.sentAt.size(); ++i) {
        EXPECT_EQ(recorder.sentAt[i] - recorder.sentAt[i - 1], 15);
    }
    EXPECT_EQ(recorder.sent, expected);
    const kv::AimWindow last = sling.fixedDrag();
    const size_t sentBefore = recorder.sent.size();
    sling.sendPendingPreview(first + 40);
    EXPECT_EQ(recorder.sent.size(), sentBefore);  // within 15 ticks of the last
    sling.sendPendingPreview(first + 60);
    // At least 21 ticks have passed since the last send, so the drag that was held back now leaves
    // without any new movement.
    ASSERT_EQ(recorder.sent.size(), sentBefore + 1);
    EXPECT_EQ(recorder.sent.back()[2], last.anchorX);
    EXPECT_EQ(recorder.sent.back()[4], last.dragX);
    EXPECT_EQ(recorder.sent.back()[5], last.dragY);
    sling.sendPendingPreview(first + 90);
    EXPECT_EQ(recorder.sent.size(), sentBefore + 1);  // nothing pending
}

// The launch is the opponent's own choice, so the test plays until one is scheduled, for at most
// 1800 ticks.
TEST_F(SlingBattle, OpponentLaunchesArePreviewedThroughTheListener)
{
    start(3);
    const int32_t before = match.tick;
    while (listener.scheduled == 0 && match.tick < before + 1800) {
        playTo(match.tick + 1);
    }
    ASSERT_GT(listener.scheduled, 0);
    bool found = false;
    for (const kv::LaunchPreview& p : kv::launchPreviews()) {
        // The loop above stops on the tick the launch is reported, so its target must still lie
        // ahead. It also has to be confirmed, since it is a decided launch and not an aim in
        // progress.
        found = found || (p.player == 1 && p.confirmed == 1 && p.targetTick > match.tick);
    }
    EXPECT_TRUE(found);
}

// One sling goes through a series of states: short pull, forward drag, let go, aim without a card,
// and the rest position of the opponent's band. The steps build on each other, so their order
// matters.
TEST_F(SlingBattle, ShortAndForwardPullsAndTheBandsOfBothSides)
{
    start();
    sling.selectCard(prototype(1), 1);
    float p[3];
    sling.getLaunchPoint(0, p);
    ASSERT_TRUE(sling.beginAim(p[0], p[1]));
    // A short pull: the reference follows the finger up and down, no path.
    sling.drag(p[0] - 0.2f, p[1] + 1.0f, 1);
    sling.drag(p[0] - 0.3f, p[1] + 1.5f, 1);
    EXPECT_TRUE(sling.isShortPull());
    recorder.clearFrame();
    sling.drawAim(2);
    EXPECT_TRUE(recorder.ribbons.empty());
    int lineMarkers = 0;
    for (const AimRecorder::Marker& m : recorder.markers) {
        // Frame 404 is the pair of markers for the short-pull reference. Both stand 1.5 behind the
        // sling, whatever the finger's own x is.
        if (m.frame == 404) {
            ++lineMarkers;
            EXPECT_FLOAT_EQ(m.x, sling.slingX(0) - 1.5f);
        }
    }
    EXPECT_EQ(lineMarkers, 2);
    // A forward drag beyond 0.5: the warning at sling x - 3.
    sling.drag(p[0] + 2.0f, p[1], 1);
    recorder.clearFrame();
    sling.drawAim(2);
    bool warned = false;
    for (const AimRecorder::Marker& m : recorder.markers) {
        warned = warned || (m.frame == 244 && std::fabs(m.x - (sling.slingX(0) - 3.0f)) < 1e-4f);
    }
    EXPECT_TRUE(warned);
    // Letting go without a launch frees the touch but keeps the card, which is why unit 1 is
    // expected as the rest preview again.
    sling.release(false, 0);
    EXPECT_EQ(sling.m_touchId, -1);
    EXPECT_EQ(sling.pendingPreviewUnit(), 1);  // back to the rest preview

    // Aiming without a card: the band springs back from the finger, and
    // the mode's intro decides the pick-a-card hint.
    sling.selectCard(nullptr, 0);
    // An aim may begin with no card selected, and also 1.0 away from the launch point.
    ASSERT_TRUE(sling.beginAim(p[0] - 1.0f, p[1]));
    // Cleared by hand because clearFrame() leaves the hints alone, and the check below compares
    // the whole list.
    recorder.hints.clear();
    sling.drawAim(3);
    const bool hinted = match.challenge != nullptr && match.challenge->isIntroDone(match);
    // The expected result depends on the mode. A challenge whose intro is done gives the one hint
    // 883, while no challenge or an unfinished intro gives none.
    EXPECT_EQ(recorder.hints, hinted ? std::vector<int32_t>{883} : std::vector<int32_t>{});
    // One drawing moves the return on by 0.02, so the spring runs per drawing and not per battle
    // tick.
    EXPECT_NEAR(sling.returnT(0), 0.02f, 1e-6f);
    sling.release(false, 0);

    // The opponent's band rests with the other texture and the mirrored angle.
    recorder.clearFrame();
    // At 0.02 a drawing, 60 drawings would come to 1.2, so the value of 1.0 checked at the end
    // shows that the return stops there.
    for (int i = 0; i < 60; ++i) {
        sling.drawAim(3);
    }
    // Bands pile up over the 60 drawings, and the loop keeps the last one of player 1, which is
    // the settled pose. The pointer goes into recorder.bands, so nothing may be drawn while it is
    // in use.
    const AimRecorder::Band* other = nullptr;
    for (const AimRecorder::Band& b : recorder.bands) {
        if (b.player == 1) {
            other = &b;
        }
    }
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->texture, 1);
    EXPECT_NEAR(other->pose.bandAngle, -3.14159265f / 2, 1e-4f);
    // Side 1 swaps the pads, so with the turned angle pad A stays below.
    EXPECT_NEAR(other->pose.padA[1] - other->pose.pouch[1], -1.0f, 1e-4f);
    EXPECT_NEAR(other->pose.padB[1] - other->pose.pouch[1], 1.0f, 1e-4f);
    EXPECT_NEAR(sling.returnT(1), 1.0f, 1e-6f);
}

// Needs no battle: the depths follow from the mode and the local player alone, and the colour and
// scale lookups are free functions.
TEST(SlingBands, DepthsAndModeLookups)
{
    kv::SlingController sling;
    struct Case {
        int32_t mode, local;
        float depths[4];
    };
    // In mode 2 all bands share depth 0. In mode 4 each stands 0.75 to one side, and which ones
    // share a side depends on the local player: for local 0, players 0 and 3 get +0.75. Locals 2
    // and 3 have the same row.
    const Case cases[] = {{2, 0, {0, 0, 0, 0}},
                          {4, 0, {0.75f, -0.75f, -0.75f, 0.75f}},
                          {4, 1, {-0.75f, 0.75f, 0.75f, -0.75f}},
                          {4, 2, {-0.75f, -0.75f, 0.75f, 0.75f}},
                          {4, 3, {-0.75f, -0.75f, 0.75f, 0.75f}}};
    for (const Case& c : cases) {
        sling.setBandDepths(c.mode, c.local);
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(sling.bandDepth(p), c.depths[p]) << c.mode << " " << c.local << " " << p;
        }
    }
    float colour[4];
    kv::getBandModeColour(1, colour);
    EXPECT_FLOAT_EQ(colour[1], 0.75f);
    EXPECT_FLOAT_EQ(kv::getBandModeScale(2), 0.125f);
    // Modes 7 and -1 are expected to give zeros, so a band drawn with such a mode has no alpha or
    // no size.
    kv::getBandModeColour(7, colour);
    EXPECT_FLOAT_EQ(colour[3], 0.0f);
    EXPECT_FLOAT_EQ(kv::getBandModeScale(-1), 0.0f);
}

}  // namespace

namespace {

// Drives the preview list directly, without a sling, through expiry, rate corrections,
// replacement, rejected input and lag. Most parts start from a cleared list.
TEST_F(SlingBattle, LaunchPreviewTimingCorrectionsAndBadInput)
{
    start();
    const int32_t now = match.tick;
    // The ticks from a launch to its spawn for unit 4: the casting time plus the 30 ticks of the
    // drop. Subtracting it from now gives a start tick whose target is exactly now.
    const int32_t lead = kv::BattleConfig::getUnit(4).m_castingTimeTicks + 30;
    // In fixed point: the anchor at (-18, 2) and the drag at (-21, 1).
    const int32_t aim[4] = {-18 * 65536, 2 * 65536, -21 * 65536, 65536};
    // Past its target by more than 30 ticks: gone at the next drawing.
    ASSERT_TRUE(kv::addLocalLaunchPreview(1, now - lead - 31, 4, 1, 0, 0, 65536, 65536));
    ASSERT_TRUE(kv::addLocalLaunchPreview(0, now - lead - 29, 4, 1, 0, 0, 65536, 65536));
    kv::drawLaunchPreviews();
    EXPECT_EQ(kv::findLaunchPreview(1, 4), nullptr);
    ASSERT_NE(kv::findLaunchPreview(0, 4), nullptr);
    EXPECT_TRUE(kv::launchPreviewDrivesBand(0));
    EXPECT_FALSE(kv::launchPreviewDrivesBand(1));
    kv::clearLaunchPreviews();

    // The same target keeps the rate at 0; a later one slows the ghost;
    // one at or past its target leaves the rate at 0.
    ASSERT_TRUE(kv::updateLaunchPreview(1, 4, 0, now, aim, 1));
    ASSERT_TRUE(kv::updateLaunchPreview(1, 4, 0, now, aim, 1));
    EXPECT_EQ(kv::findLaunchPreview(1, 4)->rate, 0.0f);
    ASSERT_TRUE(kv::updateLaunchPreview(1, 4, 0, now + 10, aim, 1));
    EXPECT_LT(kv::findLaunchPreview(1, 4)->rate, 0.0f);
    // Unit 5 gets no correction and serves as the yardstick. After two drawings the slowed ghost
    // of unit 4 has to be behind it.
    ASSERT_TRUE(kv::updateLaunchPreview(1, 5, 0, now, aim, 1));
    kv::drawLaunchPreviews();
    kv::drawLaunchPreviews();
    EXPECT_LT(kv::findLaunchPreview(1, 4)->progress, kv::findLaunchPreview(1, 5)->progress);
    ASSERT_TRUE(kv::updateLaunchPreview(1, 5, 0, now - lead - 5, aim, 1));
    EXPECT_EQ(kv::findLaunchPreview(1, 5)->rate, 0.0f);
    kv::clearLaunchPreviews();

    // Changing the card drops the old aim; confirmed launches stay.
    ASSERT_TRUE(kv::updateLaunchPreview(1, 6, 0, now, aim, 1));
    ASSERT_TRUE(kv::updateLaunchPreview(1, 4, 0, now, aim, 0));
    ASSERT_TRUE(kv::updateLaunchPreview(1, 5, 0, now, aim, 0));
    EXPECT_EQ(kv::findLaunchPreview(1, 4), nullptr);
    EXPECT_NE(kv::findLaunchPreview(1, 5), nullptr);
    EXPECT_NE(kv::findLaunchPreview(1, 6), nullptr);
    kv::removeLaunchPreview(1, 6);
    EXPECT_EQ(kv::findLaunchPreview(1, 6), nullptr);

    // Values from the network: out of range is ignored, any aim is wrapped.
    int32_t missing = -1;
    for (int32_t u = 0; u < kv::PrototypeCatalogue::UNIT_SLOTS && missing < 0; ++u) {
        missing = prototype(u) == nullptr ? u : -1;
    }
    // Taken before the bad calls: refusing one must also leave no half-made entry in the list.
    const size_t count = kv::launchPreviews().size();
    for (const int32_t p : {-1, 4}) {
        EXPECT_FALSE(kv::updateLaunchPreview(p, 4, 0, now, aim, 0));
    }
    for (const int32_t u : {-1, 100, 1000, missing}) {
        EXPECT_FALSE(kv::updateLaunchPreview(1, u, 0, now, aim, 0));
        EXPECT_FALSE(kv::addLocalLaunchPreview(0, now, u, 0, 0, 0, 0, 0));
    }
    EXPECT_EQ(kv::launchPreviews().size(), count);
    const int32_t wild[4] = {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN};
    // The start tick is so close to INT32_MAX that adding even the 30 drop ticks would pass it.
    // The entry is still accepted, and drawing it has to cope with the extreme aim values.
    EXPECT_TRUE(kv::updateLaunchPreview(1, 5, 0, INT32_MAX - 5, wild, 0));
    kv::drawLaunchPreviews();

    // Lag: ping / 16 online, nothing offline.
    EXPECT_EQ(kv::launchPreviewLag(2, 160), 0);
    EXPECT_EQ(kv::launchPreviewLag(3, 160), 0);
    // 175 / 16 is 10.9 and is cut to 10. A negative ping gives 0 and not a negative lag.
    EXPECT_EQ(kv::launchPreviewLag(5, 175), 10);
    EXPECT_EQ(kv::launchPreviewLag(5, -40), 0);
}

// Three updates, one report. Player 2's first update creates the preview and reports card 4, the
// second only changes it, and player 1 is an opponent of the local player 0.
TEST_F(SlingBattle, PartnerAimReachesTheScreenOnlyWhenCreated)
{
    start();
    // The match was prepared for two players, so the count is raised for the preview calls alone
    // and put back before the teardown.
    match.settings.playerCount = 4;
    const int32_t aim[4] = {-18 * 65536, 2 * 65536, -21 * 65536, 65536};
    ASSERT_TRUE(kv::updateLaunchPreview(2, 4, 0, match.tick, aim, 0));
    ASSERT_TRUE(kv::updateLaunchPreview(2, 4, 0, match.tick + 3, aim, 0));
    ASSERT_TRUE(kv::updateLaunchPreview(1, 5, 0, match.tick, aim, 0));
    EXPECT_EQ(recorder.partnerCards, std::vector<int32_t>{4});
    match.settings.playerCount = 2;
}

// Calls the battle view directly, the way the client logic does when another player's aim arrives,
// and checks that the preview then owns that player's band and ghost.
TEST_F(SlingBattle, OtherPlayersAimEventsDriveTheirBandAndGhost)
{
    start();
    kv::AimBattleView view;
    const int32_t aim[4] = {18 * 65536, 3 * 65536, 21 * 65536, 2 * 65536};
    view.updateLaunchPreview(1, 4, 0, match.tick, aim, 0);
    ASSERT_NE(kv::findLaunchPreview(1, 4), nullptr);
    recorder.clearFrame();
    kv::drawLaunchPreviews();
    EXPECT_TRUE(kv::launchPreviewDrivesBand(1));
    ASSERT_EQ(recorder.units.size(), 1u);
    EXPECT_EQ(recorder.units[0].side, 1);
    // The aiming ghost rests in the pouch the aim pulls back to.
    int32_t pouch[2];
    // The expected pouch is computed from the same aim by the sling, so the ghost and the band
    // must agree on where the pull ends.
    sling.computeLaunchPouch(1, 4, kv::AimWindow{aim[0], aim[1], aim[2], aim[3]}, pouch);
    EXPECT_NEAR(recorder.units[0].position[0], pouch[0] / 65536.0f, 1e-3f);
    bool band = false;
    for (const AimRecorder::Band& b : recorder.bands) {
        band = band || (b.player == 1 && b.texture == 1);
    }
    EXPECT_TRUE(band);
    // The aim drawing leaves a band the preview drives alone.
    recorder.clearFrame();
    // drawAim has to skip player 1 while the preview drives that band, or the band would be drawn
    // twice, once pulled and once at rest.
    sling.drawAim(3);
    for (const AimRecorder::Band& b : recorder.bands) {
        EXPECT_NE(b.player, 1);
    }
    view.removeLaunchPreview(1, 4);
    EXPECT_EQ(kv::findLaunchPreview(1, 4), nullptr);
}

// Sends an aim out through the client logic and feeds the recorded event back in as if it came
// from player 1. Both directions therefore have to agree on the order of the parameters.
TEST_F(SlingBattle, AimPreviewsGoOutAndComeBackThroughTheClientLogic)
{
    start();
    clienttest::RecordingClientSession session;
    clienttest::RecordingClientAppFlow flow;
    kv::AimBattleView view;
    kv::ClientServices services;
    services.session = &session;
    services.appFlow = &flow;
    services.battleView = &view;
    kv::ClientLogic logic(services);
    kv::ClientLogicAimSink sink(&logic);
    // Replaces the recorder as the sink. The sink is a local, so the hook is cleared at the end of
    // the test before the object goes away.
    kv::setAimPreviewSink(&sink);

    sling.selectCard(prototype(4), 1);
    float p[3];
    sling.getLaunchPoint(0, p);
    ASSERT_TRUE(sling.beginAim(p[0], p[1]));
    sling.drag(p[0] - 2.0f, p[1] - 1.0f, 4);
    // 20 ticks on is more than the 15-tick limit, so the limit cannot hold this first send back.
    sling.sendPendingPreview(match.tick + 20);
    ASSERT_EQ(flow.battleEvents.size(), 1u);
    // A reference into the recorded list. A further event could make the list move its storage, so
    // none may be sent while this is in use.
    const LogicBattleEvent& sent = flow.battleEvents[0].event;
    EXPECT_EQ(sent.getType(), kv::ClientLogic::EVENT_TYPE_AIM);
    EXPECT_EQ(sent.getParam(1), 4);
    EXPECT_EQ(sent.getParam(2), sling.fixedDrag().anchorX);
    EXPECT_EQ(sent.getParam(5), sling.fixedDrag().dragY);

    // The same event from player 1 becomes that player's aiming ghost (the
    // client logic checks the card against the rule tables).
    ASSERT_TRUE(statictest::loadSample());
    EXPECT_EQ(logic.applyBattleEvent(1, sent), kv::ClientLogic::EVENT_APPLIED);
    LogicStaticTables::unload();
    const kv::LaunchPreview* preview = kv::findLaunchPreview(1, 4);
    ASSERT_NE(preview, nullptr);
    // An aim that arrives as an event is still in progress, so it must not count as a decided
    // launch.
    EXPECT_EQ(preview->confirmed, 0);
    EXPECT_EQ(preview->aim[0], sling.fixedDrag().anchorX);
    kv::setAimPreviewSink(nullptr);
}

// Ends the same aim in three ways and expects the looping stretch sound to be gone after each one.
TEST_F(SlingBattle, StretchSoundNeverOutlivesTheAim)
{
    start();
    kv::RecordingAudioHost host;
    // The host is a local, so it is set before init and taken away again after the last shutdown.
    kv::Audio::setHost(&host);
    kv::Audio::init();
    ASSERT_NE(kv::Audio::engine(), nullptr);
    sling.selectCard(prototype(2), 1);
    float p[3];
    sling.getLaunchPoint(0, p);
    // Each way the aim ends: release, battle stop, audio shutdown.
    for (int way = 0; way < 3; ++way) {
        for (int i = 0; i < 3; ++i) {
            kv::Audio::update();  // moves the clock past the sound's rate limit
        }
        // The second way stops the sling's battle, so each pass starts it again and selects the
        // card anew.
        sling.onBattleStart();
        sling.selectCard(prototype(2), 1);
        ASSERT_TRUE(sling.beginAim(p[0], p[1])) << way;
        ASSERT_TRUE(sling.stretchSound().isPlaying()) << way;
        EXPECT_EQ(sling.stretchSound().index, kv::SlingController::SOUND_STRETCH);
        sling.drag(p[0] - 2.0f, p[1] - 1.0f, 2);
        if (way == 0) {
            sling.release(false, 0);
        } else if (way == 1) {
            sling.onBattleStop();
        } else {
            kv::Audio::shutdown();
        }
        EXPECT_FALSE(sling.stretchSound().isPlaying()) << way;
    }
    sling.onBattleStop();
    kv::Audio::shutdown();
    kv::Audio::setHost(nullptr);
}

// Sweeps the whole catalogue with one pull and checks what holds for any unit: one ghost, the
// right number of ribbons and no marker frame outside the list.
TEST_F(SlingBattle, EveryUnitTypeAimsWithItsPathAndKnownMarkers)
{
    start();
    // The marker frames the aim may draw. A new marker in the aim drawing has to be added here as
    // well.
    const std::vector<int32_t> frames = {22, 59, 84, 126, 163, 185, 215, 219, 244, 260, 344, 348, 404};
    int aimed = 0;
    for (int32_t unit = 0; unit < kv::PrototypeCatalogue::UNIT_SLOTS; ++unit) {
        if (prototype(unit) == nullptr) {
            continue;
        }
        sling.selectCard(prototype(unit), 1);
        float p[3];
        sling.getLaunchPoint(0, p);
        if (!sling.beginAim(p[0], p[1])) {
            continue;
        }
        sling.drag(p[0] - 1.0f, p[1] + 0.5f, unit);
        sling.endDrag(p[0] - 3.0f, p[1] + 1.0f, unit);
        recorder.clearFrame();
        // Spreads the units over the arguments 0 to 3, so that the frames are checked under more
        // than one of them.
        sling.drawAim(unit % 4);
        if (sling.launch().valid != 0) {
            // Unit type 56 splits and shows two paths. A launch that is not valid is left out of
            // this check but still has to show its ghost below.
            EXPECT_EQ(recorder.ribbons.size(), unit == 56 ? 2u : 1u) << unit;
            ++aimed;
        }
        for (const AimRecorder::Marker& m : recorder.markers) {
            EXPECT_NE(std::find(frames.begin(), frames.end(), m.frame), frames.end()) << unit << " " << m.frame;
        }
        EXPECT_EQ(recorder.units.size(), 1u) << unit;
        sling.release(false, 0);
    }
    // Units without a prototype, or whose aim is refused, are skipped. This makes sure that enough
    // were left for the sweep to mean something.
    EXPECT_GT(aimed, 10);
}

// Repeats the aim as player 1, where pull, launch, stretch and warning all change direction along
// x. TearDown resets the local player.
TEST_F(SlingBattle, Side1AimsMirrored)
{
    start();
    kv::battleViewState().localPlayerIndex = 1;
    sling.selectCard(prototype(0), 1);
    float p[3];
    sling.getLaunchPoint(1, p);
    EXPECT_GT(p[0], 0.0f);
    ASSERT_TRUE(sling.beginAim(p[0], p[1]));
    // Side 1 pulls towards +x to launch towards -x.
    sling.drag(p[0] + 1.0f, p[1] + 0.5f, 0);
    sling.endDrag(p[0] + 3.0f, p[1] + 1.0f, 0);
    EXPECT_FALSE(sling.isShortPull());
    const kv::SlingLaunch expected = match.computeLaunch(1, 0, sling.fixedDrag());
    EXPECT_EQ(sling.launch().velX, expected.velX);
    EXPECT_LT(sling.launchVelocity()[0], 0.0f);
    // The stretch points back towards the side's own field: -1 + 3 * power * dirX.
    const float power = expected.power / 65536.0f;
    // With half power and a direction of -1.0, the formula gives -1 + 3 * 0.5 * -1 = -2.5.
    EXPECT_NEAR(sling.stretch()[0], -1.0f + 3.0f * power * expected.dirX / 65536.0f, 1e-5f);
    recorder.clearFrame();
    sling.drawAim(2);
    ASSERT_EQ(recorder.units.size(), 1u);
    EXPECT_EQ(recorder.units[0].side, 1);
    ASSERT_EQ(recorder.ribbons.size(), 1u);
    // The points are x,y pairs, so size() - 2 is the x of the last one. It has to lie on the far
    // side of the launch point, towards -x.
    EXPECT_LT(recorder.ribbons[0].points[recorder.ribbons[0].points.size() - 2], p[0]);
    // Its local band is drawn with the local texture, the opponent's (player 0) with the other.
    bool local = false;
    bool other = false;
    for (const AimRecorder::Band& b : recorder.bands) {
        local = local || (b.player == 1 && b.texture == 0);
        other = other || (b.player == 0 && b.texture == 1);
    }
    EXPECT_TRUE(local);
    EXPECT_TRUE(other);
    // A forward drag (towards -x) beyond 0.5 warns.
    sling.drag(p[0] - 2.0f, p[1], 0);
    recorder.clearFrame();
    sling.drawAim(2);
    bool warned = false;
    for (const AimRecorder::Marker& m : recorder.markers) {
        warned = warned || m.frame == 244;
    }
    EXPECT_TRUE(warned);
}

// Moves the zone line into the path, so that the flight is cut off at the line and shows the
// damage value there.
TEST_F(SlingBattle, PathPastTheZoneLineShowsTheTowerDamage)
{
    start();
    // The zone line pulled in just before the sling, so the flight crosses it first.
    const uint32_t saved = match.world->settings().words[15];
    float p[3];
    sling.getLaunchPoint(0, p);
    // The line is stored as a fixed-point word, here 2.0 in front of the launch point. It is put
    // back right after the drawing, before any check can end the test early.
    match.world->settings().words[15] = static_cast<uint32_t>(kv::fixed(p[0] + 2.0f));
    sling.selectCard(prototype(0), 1);
    ASSERT_TRUE(sling.beginAim(p[0], p[1]));
    sling.endDrag(p[0] - 3.0f, p[1] - 1.0f, 0);
    recorder.clearFrame();
    sling.drawAim(2);
    match.world->settings().words[15] = saved;
    EXPECT_EQ(sling.path().flags, 0x21u);
    const kv::TrajectoryRow& row = sling.path().rows[0];
    ASSERT_GE(row.landingIndex, 0);
    EXPECT_NEAR(row.point(row.landingIndex)[0], p[0] + 2.0f, 1e-3f);
    bool marked = false;
    for (const AimRecorder::Marker& m : recorder.markers) {
        marked = marked || m.frame == 126;
    }
    const int32_t level = match.players[0].getCardLevel(0);
    // The number shown is the displayed tower damage of one unit at the player's card level, times
    // the units spawned: 50 each for 3 units would show 150.
    const int32_t value = kv::toDisplayValue(kv::BattleConfig::getUnitLevelStats(0, level).m_damageTower) *
                          kv::BattleConfig::getUnit(0).m_spawnCount;
    // A unit that does no tower damage gets neither the marker nor a number, so the expectation
    // follows the value.
    EXPECT_EQ(marked, value > 0);
    EXPECT_EQ(recorder.values, value > 0 ? std::vector<int32_t>{value} : std::vector<int32_t>{});
}

// Checks the geometry of each marker by working back from its centre and size to the landing
// point, for both sides and two pull strengths. The second part puts an enemy into the flight to
// get the hit marker.
TEST_F(SlingBattle, MarkersSitWhereTheirFramesSay)
{
    start();
    // Where each marker stands against the landing point L, by frame, with the
    // recorder's 40 x 20 frames: at L, its corner at L, or its far end at L;
    // side 1 mirrors the widths and the lean (f = -1).
    std::vector<int32_t> seen;
    int checked = 0;
    for (const int32_t local : {0, 1})
    for (int32_t unit = 0; unit < kv::PrototypeCatalogue::UNIT_SLOTS; ++unit) {
        // (The splitting type's rows are its split paths once drawn.)
        if (prototype(unit) == nullptr || unit == 56) {
            continue;
        }
        kv::battleViewState().localPlayerIndex = local;
        const float f = local == 0 ? 1.0f : -1.0f;
        // A strong and a weak pull, so that each unit is tried with two different flights.
        for (const float pull : {3.0f, 1.2f}) {
            sling.selectCard(prototype(unit), 1);
            float p[3];
            sling.getLaunchPoint(local, p);
            if (!sling.beginAim(p[0], p[1])) {
                continue;
            }
            sling.endDrag(p[0] - f * pull, p[1] + pull * 0.4f, unit);
            recorder.clearFrame();
            sling.drawAim(2);
            const kv::TrajectoryRow& row = sling.path().rows[0];
            const float size = prototype(unit)->initialTransform.scale[0];
            for (const AimRecorder::Marker& m : recorder.markers) {
                // Recorded before any skip, so that the list at the end also knows the frames
                // whose position is not checked here.
                seen.push_back(m.frame);
                // Frames 404 and 244 stand relative to the sling, not to the landing, and without
                // a landing there is no point to compare with.
                if (m.frame == 404 || m.frame == 244 || row.landingIndex < 0) {
                    continue;
                }
                const float lx = row.point(row.landingIndex)[0];
                const float ly = row.point(row.landingIndex)[1];
                SCOPED_TRACE(testing::Message() << "side " << local << " unit " << unit << " frame " << m.frame);
                ++checked;
                switch (m.frame) {
                    case 84:   // its corner on L, sized by the unit
                    case 348:
                        // With a scale of 1.5, frame 84 is 40 * 1.5 * 0.01 = 0.6 wide, so its
                        // centre lies 0.3 from L. On side 1 the width is negative, and the same
                        // formula then finds the mirrored corner.
                        EXPECT_NEAR(m.x - m.w * 0.5f, lx, 1e-4f);
                        EXPECT_NEAR(m.y - m.h * 0.5f, ly, 1e-4f);
                        EXPECT_NEAR(m.w, f * 40.0f * size * (m.frame == 84 ? 0.01f : 0.02f), 1e-4f);
                        break;
                    case 260: {  // its far end on L along the flight
                        const float vx = static_cast<float>(row.landingVelocity[0]);
                        const float vy = static_cast<float>(row.landingVelocity[1]);
                        const float len = std::hypot(vx, vy);
                        // The centre is set back by half the height against the flight direction,
                        // so adding that half again has to arrive at L.
                        EXPECT_NEAR(m.x + vx / len * m.h * 0.5f, lx, 1e-4f);
                        EXPECT_NEAR(m.y + vy / len * m.h * 0.5f, ly, 1e-4f);
                        // The size counts as at least 2, so small units still get a height of 20 *
                        // 0.008 * 2 = 0.32.
                        EXPECT_NEAR(m.h, 20.0f * 0.008f * std::max(size, 2.0f), 1e-4f);
                        break;
                    }
                    case 163:  // leaning over L by an eighth of a half turn
                        EXPECT_NEAR(m.angle, f * -3.14159265f / 8, 1e-5f);
                        EXPECT_NEAR(m.w, f * 40.0f * 0.02f, 1e-4f);
                        EXPECT_NEAR(std::hypot(m.x - lx, m.y - ly), m.h * 0.5f, 1e-4f);
                        break;
                    case 22:  // a reach: round, centred on L (or the point before)
                        // Only the shape is checked, because the centre may be the point before L.
                        EXPECT_NEAR(m.w, m.h * 2.0f, 1e-4f);
                        break;
                    default:  // 126, 185, 219, 344: on L
                        EXPECT_NEAR(m.x, lx, 1e-4f);
                        EXPECT_NEAR(m.y, ly, 1e-4f);
                        EXPECT_NEAR(m.w, m.h * 2.0f, 1e-4f);
                }
            }
            for (const AimRecorder::Marker& d : recorder.decals) {
                seen.push_back(d.frame);
                ASSERT_GE(row.landingIndex, 0);
                // Flat on the ground just above L, sized by the unit.
                EXPECT_NEAR(d.x, row.point(row.landingIndex)[0], 1e-4f);
                EXPECT_NEAR(d.y, row.point(row.landingIndex)[1] + 0.1f, 1e-4f);
                EXPECT_NEAR(d.w, 40.0f * size * (d.frame == 59 ? 0.015f : 0.01f), 1e-4f);
                ++checked;
            }
            sling.release(false, 0);
        }
    }
    kv::battleViewState().localPlayerIndex = 0;
    // An enemy standing where the flight lands: the hit marker, its far end on the new landing point.
    {
        sling.selectCard(prototype(0), 1);
        float p[3];
        sling.getLaunchPoint(0, p);
        ASSERT_TRUE(sling.beginAim(p[0], p[1]));
        sling.endDrag(p[0] - 3.0f, p[1] + 1.2f, 0);
        sling.drawAim(2);
        // A reference into the sling's path. The second drawAim refills the row, so the later
        // reads through it see the new landing.
        const kv::TrajectoryRow& row = sling.path().rows[0];
        ASSERT_GE(row.landingIndex, 0);
        // The sample before the landing is used below. An index of at least 2 keeps that sample
        // from being the launch point itself.
        ASSERT_GE(row.landingIndex, 2);
        // On the flight, one sample before it lands.
        const float* on = row.point(row.landingIndex - 1);
        // The enemy is placed before the next drawing, while the pointer still shows a sample of
        // the old flight.
        ASSERT_NE(match.spawnUnit(1, 0, 1, kv::fixed(on[0]), kv::fixed(on[1]), 0, 0), nullptr);

        recorder.clearFrame();
        sling.drawAim(2);
        EXPECT_EQ(sling.path().flags & 0x05u, 0x05u);
        ASSERT_GE(row.landingIndex, 0);
        const AimRecorder::Marker* hit = nullptr;
        for (const AimRecorder::Marker& m : recorder.markers) {
            seen.push_back(m.frame);
            hit = m.frame == 260 ? &m : hit;
        }
        ASSERT_NE(hit, nullptr);
        const float vx = static_cast<float>(row.landingVelocity[0]);
        const float vy = static_cast<float>(row.landingVelocity[1]);
        const float len = std::hypot(vx, vy);
        EXPECT_NEAR(hit->x + vx / len * hit->h * 0.5f, row.point(row.landingIndex)[0], 1e-4f);
        EXPECT_NEAR(hit->y + vy / len * hit->h * 0.5f, row.point(row.landingIndex)[1], 1e-4f);
        EXPECT_NEAR(hit->h, 20.0f * 0.008f * std::max(prototype(0)->initialTransform.scale[0], 2.0f), 1e-4f);
        sling.release(false, 0);
    }
    // The sample's unit types between them land with these markers.
    for (const int32_t frame : {22, 163, 185, 215, 260, 344, 348}) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), frame), seen.end()) << frame;
    }
    EXPECT_GT(checked, 10);
}

// When the real unit appears, it takes over the confirmed preview of the same side and type, which
// is then removed from the list. Anything else has to leave the list untouched.
TEST_F(SlingBattle, ASpawnedUnitTakesOverTheLaunchItWasPreviewedAs)
{
    start();
    const int32_t aim[4] = {18 * 65536, 3 * 65536, 21 * 65536, 2 * 65536};
    kv::GameObject* unit = match.spawnUnit(1, 4, 1, 18 * 65536, 3 * 65536, 0, 0);
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(unit->visual, nullptr);
    kv::GameObject bare;  // drawn by nothing
    struct Case {
        int32_t side, unitType;
        kv::GameObject* unit;
        bool handed;
    };
    // The first case alone hands over. The others each spoil one condition: the wrong side,
    // another type, a unit without a visual, no unit at all, or a side or type out of range.
    const Case cases[] = {{1, 4, unit, true},   {0, 4, unit, false},     {1, 5, unit, false},
                          {1, 4, &bare, false}, {1, 4, nullptr, false},  {2, 4, unit, false},
                          {-1, 4, unit, false}, {1, 1000, unit, false}, {1, -1, unit, false}};
    for (const Case& c : cases) {
        kv::clearLaunchPreviews();
        // Player 1's decided launch and player 3's (same side) aim still in progress.
        ASSERT_TRUE(kv::updateLaunchPreview(1, 4, 0, match.tick, aim, 1));
        // Player 3 is on the same side and aims with the same type, so a match by side and type
        // alone would take the wrong preview. The unconfirmed aim has to survive each case.
        ASSERT_TRUE(kv::updateLaunchPreview(3, 4, 0, match.tick, aim, 0));
        EXPECT_EQ(kv::handOverLaunchPreview(c.side, c.unitType, c.unit), c.handed) << c.side << " " << c.unitType;
        EXPECT_EQ(kv::findLaunchPreview(1, 4) == nullptr, c.handed) << c.side << " " << c.unitType;
        EXPECT_NE(kv::findLaunchPreview(3, 4), nullptr);
    }
    // An aim in progress alone hands nothing over.
    kv::clearLaunchPreviews();
    ASSERT_TRUE(kv::updateLaunchPreview(1, 4, 0, match.tick, aim, 0));
    EXPECT_FALSE(kv::handOverLaunchPreview(1, 4, unit));
    // The world's spawn report reaches it through the sling's hooks.
    ASSERT_TRUE(kv::updateLaunchPreview(1, 4, 0, match.tick, aim, 1));
    // The same hand-over through the hook the world calls, to show that the two are wired
    // together.
    kv::slingAimHooks().applyPreviewTo(1, 4, unit);
    EXPECT_EQ(kv::findLaunchPreview(1, 4), nullptr);
}

TEST_F(SlingBattle, RibbonPulsesOnlyAtFullPower)
{
    start();
    struct Case {
        int32_t unit;
        float pull;
        float low, high;  // the alpha's range over 20 ticks
    };
    // A full pull pulses between 0.5 and 0.75 (0.65 for the splitting type)
    // once every 20 ticks; a weaker one stays at 0.5.
    const Case cases[] = {{0, 9.0f, 0.5f, 0.75f}, {56, 9.0f, 0.5f, 0.65f}, {0, 1.2f, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        if (prototype(c.unit) == nullptr) {
            continue;
        }
        SCOPED_TRACE(c.unit);
        sling.selectCard(prototype(c.unit), 1);
        float p[3];
        sling.getLaunchPoint(0, p);
        ASSERT_TRUE(sling.beginAim(p[0], p[1]));
        sling.endDrag(p[0] - c.pull, p[1] + c.pull * 0.3f, c.unit);
        EXPECT_EQ(sling.launch().power >= 65536, c.high > c.low);
        std::vector<float> alphas;
        // Forty ticks cover two full periods, enough to meet both ends of the range and to compare
        // each alpha with the one 20 ticks before.
        for (int32_t t = 0; t < 40; ++t) {
            recorder.clearFrame();
            sling.drawAim(2);
            ASSERT_FALSE(recorder.ribbons.empty());
            alphas.push_back(recorder.ribbons[0].colour[3]);
            const float k = (c.high - c.low) * 0.5f;
            // 0.31415927 is a tenth of pi, so the sine repeats every 20 ticks. For the first case
            // k is 0.125, which gives 0.5 + 0.125 * 2 = 0.75 at the crest and 0.5 at the trough.
            EXPECT_NEAR(alphas.back(), c.low + k * (1.0f + std::sin(static_cast<float>(match.tick) * 0.31415927f)),
                        1e-5f);
            playTo(match.tick + 1);
        }
        EXPECT_NEAR(*std::min_element(alphas.begin(), alphas.end()), c.low, 0.01f);
        EXPECT_NEAR(*std::max_element(alphas.begin(), alphas.end()), c.high, 0.01f);
        // Twenty ticks on, the same alpha.
        for (size_t i = 20; i < alphas.size(); ++i) {
            EXPECT_NEAR(alphas[i], alphas[i - 20], 1e-4f);
        }
        sling.release(false, 0);
    }
}

// Turns each toast into one line of text with its kind, text, style and, for a point toast, its
// argument, so that a test can compare whole lists. Of the colour only the second component is
// kept, in timing[0].
struct SlingToastRecorder : kv::AimToasts {
    void showAtPoint(float x, float y, const char* text, int32_t style, int32_t argument) override
    {
        lines.push_back(std::string("point ") + text + " " + std::to_string(style) + " " + std::to_string(argument));
        at[0] = x;
        at[1] = y;
    }
    void showTimed(const char* text, int32_t style, const float colour[4], float seconds, float fade) override
    {
        lines.push_back(std::string("timed ") + text + " " + std::to_string(style));
        timing[0] = colour[1];
        timing[1] = seconds;
        timing[2] = fade;
    }
    std::vector<std::string> lines;
    float at[2] = {0.0f, 0.0f};
    float timing[3] = {0.0f, 0.0f, 0.0f};
};

// Releases the same card three times: launched, not launched though payable, and not launched for
// want of mana. Each has its own toast or none.
TEST_F(SlingBattle, ReleaseToastsTheCostOrTheMissingMana)
{
    start();
    // The warning is looked up in the loaded language, so the text has to be there before the last
    // release.
    ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", nullptr, 4));
    SlingToastRecorder toasts;
    // The fixture does not reset this hook, and the recorder is a local, so the test clears it
    // itself at the end.
    kv::setAimToasts(&toasts);
    const int32_t unit = 2;
    float p[3];
    sling.getLaunchPoint(0, p);
    auto aim = [&]() {
        sling.selectCard(prototype(unit), 1);
        ASSERT_TRUE(sling.beginAim(p[0], p[1]));
        sling.endDrag(p[0] - 2.0f, p[1] + 1.0f, unit);
    };
    // Launched: the cost over the pouch's drag start, and the unit let go.
    aim();
    float start[2];
    // Read before release(), which ends the aim the start belongs to. The local array also hides
    // the fixture's start() for the rest of the test.
    sling.getDragStart(start);
    sling.release(true, match.tick);
    const std::string cost = std::to_string(kv::BattleConfig::getUnit(unit).m_manaCostSlots);
    // A cost of 3, for example, is expected as "point -3 4 183", and the toast stands 2.0 above
    // the drag start.
    EXPECT_EQ(toasts.lines, std::vector<std::string>{"point -" + cost + " 4 183"});
    EXPECT_FLOAT_EQ(toasts.at[0], start[0]);
    EXPECT_FLOAT_EQ(toasts.at[1], start[1] + 2.0f);
    EXPECT_EQ(sling.selectedUnit(), nullptr);
    // Not launched, the card payable: no toast, back to the rest preview.
    toasts.lines.clear();
    match.players[0].mana = 1 << 30;
    aim();
    sling.release(false, 0);
    EXPECT_TRUE(toasts.lines.empty());
    EXPECT_EQ(sling.pendingPreviewUnit(), unit);
    // Not launched for want of mana: the localised warning, orange, 1.5 s with a 0.1 s fade.
    match.players[0].mana = 0;
    // Both the mana and the committed part are set to 0, so that nothing is left to pay with.
    match.players[0].manaCommitted = 0;
    aim();
    sling.release(false, 0);
    EXPECT_EQ(toasts.lines, std::vector<std::string>{"timed Not enough mana! 6"});
    EXPECT_FLOAT_EQ(toasts.timing[0], 0.49f);
    EXPECT_FLOAT_EQ(toasts.timing[1], 1.5f);
    EXPECT_FLOAT_EQ(toasts.timing[2], 0.1f);
    kv::setAimToasts(nullptr);
    kv::Localization::clear();
}

}  // namespace
