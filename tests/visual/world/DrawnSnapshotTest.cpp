#include "battle/components/Component.h"
#include "battle/ai/AiPlayer.h"
#include "battle/match/Challenge.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/modes/ModeScreen.h"
#include "battle/objects/GameObject.h"
#include "battle/runner/HeadlessBattle.h"
#include "battle/snapshot/BattleSnapshot.h"
#include "battle/snapshot/SnapshotContainer.h"
#include "battle/world/GameWorld.h"
#include "engine/gfx/GlApi.h"
#include "engine/gfx/ParticlePool.h"
#include "engine/particles/ParticleManager.h"
#include "foundation/util/VisualRandom.h"
#include "physics/common/b2StateStream.h"
#include "support/HeadlessDataFixture.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/world/AimHooks.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/BattleWorldSinks.h"
#include "visual/world/CameraController.h"
#include "visual/world/DrawnWorldGraphics.h"
#include "visual/world/VisualListener.h"

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The snapshots a battle writes at every 60th tick and at its end.
struct SnapshotTrail {
    std::vector<int32_t> ticks;
    std::vector<std::vector<uint8_t>> bytes;
    int refused = 0;
    int32_t lastTick = 0;
    std::map<int32_t, uint32_t> checksums;

    void take(const kv::Match& match)
    {
        checksums[match.tick] = match.getChecksum();
        if (match.tick % 60 != 0 && match.state != kv::Match::FINISHED && match.tick < lastTick) {
            return;
        }
        if (!ticks.empty() && ticks.back() == match.tick) {
            return;
        }
        std::vector<uint8_t> out;
        refused += match.writeSnapshot(out) != kv::SNAPSHOT_OK ? 1 : 0;
        ticks.push_back(match.tick);
        bytes.push_back(std::move(out));
    }
};

// What a player's client draws: real particles, camera shakes, emoji faces;
// the screens are there (an emoji panel, a battle logic).
class DrawingSinks : public kv::LiveBattleWorldSinks {
public:
    void effect(int32_t index, const float position[3], const float direction[3], float scale) override
    {
        ++effects;
        kv::LiveBattleWorldSinks::effect(index, position, direction, scale);
    }
    void emojiBubble(int32_t, int32_t, const char*, float) override { ++bubbles; }
    bool hasBattleLogic() const override { return true; }
    int32_t ownPlayerIndex() const override { return own; }
    bool emojiPanelShown() const override { return true; }
    int32_t own = 0;
    int32_t bubbles = 0;
    int32_t effects = 0;
};

// The battle screen's part the tutorials reach: the opponent's emojis.
class EmojiModeScreen : public kv::ModeScreen {
public:
    void showEmoji(int playerIndex, int emoji) override { kv::showBattleEmoji(playerIndex, emoji); }
};

struct DrawnCase {
    uint32_t seed;
    int32_t localPlayer;
    int32_t aiProfile;  // -1: the default AI on both sides
};

// Well inside a battle of the table; one that is decided sooner (three
// crowns early) restores from its middle instead.
constexpr int32_t kRestoreTick = 3000;

std::string caseName(const ::testing::TestParamInfo<DrawnCase>& info)
{
    std::string name = "Seed" + std::to_string(info.param.seed) + "Local" + std::to_string(info.param.localPlayer);
    return info.param.aiProfile >= 0 ? name + "Profile" + std::to_string(info.param.aiProfile) : name;
}

kv::HeadlessBattleOptions optionsOf(const DrawnCase& c)
{
    kv::HeadlessBattleOptions options;
    options.seed = c.seed;
    options.aiProfile = c.aiProfile;
    // The first case plays its battle to its end; the others the first
    // 6000 ticks (dressing, faces, effects and lost towers come early), so
    // the table stays affordable under the sanitizers. A tutorial may wait
    // for its player: bounded too.
    if (c.seed != 1 || c.aiProfile >= 0) {
        options.maxTicks = 6000;
    }
    return options;
}

// A snapshot read into a headless match of its own, as a server reads one.
struct RestoredMatch : HeadlessMatch {
    explicit RestoredMatch(const std::vector<uint8_t>& bytes) : result(match.readSnapshot(bytes.data(), bytes.size()))
    {
    }
    int result;
};

// The snapshot read back and written again (empty when refused).
std::vector<uint8_t> readBack(const std::vector<uint8_t>& bytes)
{
    RestoredMatch restored(bytes);
    std::vector<uint8_t> again;
    if (restored.result == kv::SNAPSHOT_OK) {
        restored.match.writeSnapshot(again);
    }
    return again;
}

// The snapshot restored and played on as a server plays it (the restored
// built-in players think): every update's checksum by tick.
std::map<int32_t, uint32_t> playRestored(const std::vector<uint8_t>& bytes, const kv::HeadlessBattleOptions& options)
{
    std::map<int32_t, uint32_t> sums;
    RestoredMatch restored(bytes);
    EXPECT_EQ(restored.result, kv::SNAPSHOT_OK);
    kv::Match& match = restored.match;
    // The players' ratings pace the built-in opponents; like the rest of the
    // players' data they come from the caller, not from the snapshot.
    for (int i = 0; i < 2; ++i) {
        match.players[i].rating = options.ratings[i];
        match.players[i].secondValue = options.ratings[i];
    }
    for (const kv::AiPlayer* ai : match.aiPlayers) {
        match.aiPlaysAll = match.aiPlaysAll || ai != nullptr;
    }
    while (match.world != nullptr && match.state != kv::Match::FINISHED && match.tick < options.maxTicks) {
        match.events.deliver(match, match.tick);
        match.update(1.0f / 60.0f);
        sums[match.tick] = match.getChecksum();
    }
    return sums;
}

// Where two snapshots part: the first object (or component) whose record
// differs once both are read back, else the first byte of the match section.
std::string firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const RestoredMatch left(a);
    const RestoredMatch right(b);
    if (left.result != kv::SNAPSHOT_OK || right.result != kv::SNAPSHOT_OK) {
        return "a snapshot that does not read back";
    }
    const auto record = [](const auto& writer) {
        std::vector<uint8_t> buffer(4096);
        b2StateStream stream(buffer.data(), static_cast<int64_t>(buffer.size()));
        writer(stream);
        buffer.resize(static_cast<size_t>(stream.GetPosition()));
        return buffer;
    };
    const auto objectsOf = [](const kv::Match& match) {
        std::vector<kv::GameObject*> all = match.world->objects();
        all.insert(all.end(), match.units->units().begin(), match.units->units().end());
        return all;
    };
    const std::vector<kv::GameObject*> l = objectsOf(left.match);
    const std::vector<kv::GameObject*> r = objectsOf(right.match);
    if (l.size() != r.size()) {
        return "the object count";
    }
    for (size_t i = 0; i < l.size(); ++i) {
        if (record([&](b2StateStream& s) { l[i]->writeState(s); }) !=
            record([&](b2StateStream& s) { r[i]->writeState(s); })) {
            return "object " + l[i]->name + " (resources " + std::to_string(l[i]->resourceIndex) + " / " +
                   std::to_string(r[i]->resourceIndex) + ", level flags " + std::to_string(l[i]->levelFlags) + " / " +
                   std::to_string(r[i]->levelFlags) + ")";
        }
        for (size_t n = 0; n < l[i]->components.size() && n < r[i]->components.size(); ++n) {
            const kv::Component* lc = l[i]->components[n];
            const kv::Component* rc = r[i]->components[n];
            if (record([&](b2StateStream& s) { lc->writeState(s); }) !=
                record([&](b2StateStream& s) { rc->writeState(s); })) {
                return "component type " + std::to_string(lc->getType()) + " of " + l[i]->name;
            }
        }
    }
    kv::SnapshotContainer::Unpacked raw[2];
    kv::SnapshotContainer::unpack(a.data(), a.size(), raw[0]);
    kv::SnapshotContainer::unpack(b.data(), b.size(), raw[1]);
    size_t at = 0;
    while (at < raw[0].bytes.size() && at < raw[1].bytes.size() && raw[0].bytes[at] == raw[1].bytes[at]) {
        ++at;
    }
    return "the match section at byte " + std::to_string(at) + " of " + std::to_string(raw[0].bytes.size()) + " / " +
           std::to_string(raw[1].bytes.size());
}

// The runner on the headless GL context with everything a client draws.
class DrawnSnapshotTest : public kvtest::GfxTest, public ::testing::WithParamInterface<DrawnCase> {
protected:
    void SetUp() override
    {
        kvtest::GfxTest::SetUp();
        startGraphics(0, true);
        worldtest::startWorldGraphics();
        worldtest::startWorldTextures();
        kv::setBattleWorldSinks(&sinks);
        kv::setAimHooks(&kv::slingAimHooks());
        kv::setNextBattleMode(2);
        kv::setBattleViewport(320.0f, 180.0f);
    }
    void TearDown() override
    {
        kv::stopBattle();
        kv::setBattleStepHook(nullptr, nullptr);
        kv::setAimHooks(nullptr);
        kv::setBattleWorldSinks(nullptr);
        kv::setNextBattleMode(0);
        kv::setLocalPlayerIndex(0);
        kv::setBattleViewport(568.0f, 320.0f);
        worldtest::stopWorldTextures();
        worldtest::stopWorldGraphics();
        kvtest::GfxTest::TearDown();
    }

    // The battle through HeadlessBattle, on a thread of its own as a server
    // plays it (its own visual table, never drawn from).
    static SnapshotTrail headlessTrail(const kv::HeadlessBattleOptions& base)
    {
        SnapshotTrail trail;
        trail.lastTick = base.maxTicks;
        kv::HeadlessBattleOptions options = base;
        options.afterUpdate = [&trail](const kv::Match& match) { trail.take(match); };
        std::thread server([&] { EXPECT_EQ(kv::HeadlessBattle::run(options).prepareResult, kv::Match::PREPARE_OK); });
        server.join();
        return trail;
    }

    // The same battle drawn every frame by the client's runner: particles,
    // previews, shakes, team dressing for the local side, emojis from both.
    SnapshotTrail drawnTrail(const DrawnCase& c)
    {
        SnapshotTrail trail;
        const kv::HeadlessBattleOptions options = optionsOf(c);
        trail.lastTick = options.maxTicks;
        // The client's table is seeded from the clock.
        kv::VisualRandom::fill(20240611u + c.seed);
        kv::setLocalPlayerIndex(c.localPlayer);
        sinks.own = c.localPlayer;
        kv::setBattleStepHook(
            [](int32_t, void* context) { static_cast<SnapshotTrail*>(context)->take(*kv::getBattleMatch()); }, &trail);
        kv::startBattleWorld(-1, 0, kv::MatchSettings());
        kv::Match& match = *kv::getBattleMatch();
        match.setModeScreen(&modeScreen);
        EXPECT_EQ(kv::HeadlessBattle::prepare(match, options), kv::Match::PREPARE_OK);
        while (kv::getBattleMatch()->state != kv::Match::FINISHED && kv::getBattleMatch()->tick < options.maxTicks) {
            kv::updateBattle(1.0f / 60.0f);
            const int32_t tick = kv::getBattleMatch()->tick;
            if (tick % 97 == 0) {
                // Emojis that change the leaders' faces, from each side:
                // one from the panel, one as the network brings it.
                kv::showBattleEmoji(0, 1 + (tick / 97) % 5);
                kv::battleWorldListener().onBattleEvent(tick, 3, 1, 1 + (tick / 89) % 5);
            }
            if (tick % 41 == 0) {
                kv::addCameraShake(150.0f);
            }
            // Every eighth frame drawn (drawing on llvmpipe is most of the
            // cost): the drawing's own table draws still fall between ticks.
            if (tick % 8 == 0) {
                f::gl().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                kv::renderBattleFrame();
            }
            if (const kv::ParticleManager* particles = kv::battleParticles()) {
                int32_t live = 0;
                for (int pool = 0; pool < kv::ParticleManager::POOLS; ++pool) {
                    live += particles->pool(pool) != nullptr ? particles->pool(pool)->liveCount() : 0;
                }
                mostParticles = std::max(mostParticles, live);
            }
        }
        f::gl().Finish();
        kv::setBattleStepHook(nullptr, nullptr);
        challengeType = match.challengeType;
        tableDraws = kv::VisualRandom::cursor();
        return trail;
    }

    DrawingSinks sinks;
    EmojiModeScreen modeScreen;
    int32_t mostParticles = 0;
    int32_t challengeType = -1;
    uint32_t tableDraws = 0;
};

// Drawing never changes what the battle stores: the snapshots a drawn client
// writes equal a headless server's byte for byte, and so do the states
// read back from them.
TEST_P(DrawnSnapshotTest, DrawnBattleWritesTheHeadlessSnapshots)
{
    const DrawnCase c = GetParam();
    const SnapshotTrail headless = headlessTrail(optionsOf(c));
    const SnapshotTrail drawn = drawnTrail(c);
    // The drawing did what a client's does: emojis, effects whose emitters
    // ran, draws from the visual table; a tutorial ran as one.
    EXPECT_GT(sinks.bubbles, 10);
    EXPECT_GT(sinks.effects, 10);
    EXPECT_GT(mostParticles, 0);
    EXPECT_GT(tableDraws, 1000u);
    EXPECT_EQ(challengeType, kv::challengeModeForAiProfile(c.aiProfile));
    EXPECT_EQ(headless.refused, 0);
    EXPECT_EQ(drawn.refused, 0);
    ASSERT_GT(headless.ticks.size(), 10u);
    for (size_t i = 0; i < headless.bytes.size() && i < drawn.bytes.size(); ++i) {
        ASSERT_EQ(drawn.ticks[i], headless.ticks[i]);
        ASSERT_EQ(drawn.bytes[i], headless.bytes[i])
            << "at tick " << headless.ticks[i] << ": " << firstDifference(drawn.bytes[i], headless.bytes[i]);
        // Read back (the bytes being equal, either one) and written again.
        const std::vector<uint8_t> back = readBack(drawn.bytes[i]);
        ASSERT_FALSE(back.empty()) << "at tick " << headless.ticks[i];
        ASSERT_EQ(back, headless.bytes[i])
            << "at tick " << headless.ticks[i] << ": " << firstDifference(back, headless.bytes[i]);
    }
    EXPECT_EQ(drawn.ticks, headless.ticks);

    // The drawn client's state restored on a headless world goes on as the
    // client's own battle does, checksum for checksum to the end.
    ASSERT_FALSE(drawn.ticks.empty());
    const int32_t restoreTick = std::min(kRestoreTick, drawn.ticks.back() / 2 / 60 * 60);
    const auto at = std::find(drawn.ticks.begin(), drawn.ticks.end(), restoreTick);
    ASSERT_NE(at, drawn.ticks.end());
    const std::map<int32_t, uint32_t> restored =
        playRestored(drawn.bytes[static_cast<size_t>(at - drawn.ticks.begin())], optionsOf(c));
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(restored.rbegin()->first, drawn.ticks.back());
    for (const auto& [tick, sum] : restored) {
        const auto own = drawn.checksums.find(tick);
        ASSERT_NE(own, drawn.checksums.end()) << "tick " << tick;
        ASSERT_EQ(sum, own->second) << "tick " << tick;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DrawnSnapshotTest,
                         ::testing::Values(DrawnCase{1, 0, -1}, DrawnCase{3, 1, -1}, DrawnCase{6, 0, -1},
                                           DrawnCase{2, 1, -1}, DrawnCase{9, 0, -1}, DrawnCase{51, 0, 110}),
                         caseName);

}  // namespace
