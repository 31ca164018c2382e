// The battle's visual pieces as the game draws them: each reaches the
// application's frame (trails, the screen flash, the reward sparks and
// their pools, the side-coloured palettes), read from the GL calls the
// frame made and the visual layer's drawing entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <cstring>
#include <vector>

#include "AppFrameFixture.h"
#include "app/flow/StateGamePreMatch.h"
#include "app/tutorial/StateGameTutorialBubble.h"
#include "app/visual/AppVisuals.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompTrail.h"
#include "battle/match/MatchTeam.h"
#include "physics/dynamics/b2Body.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/world/GameWorld.h"
#include "battle/world/ActiveWorld.h"
#include "battle/world/LevelSettings.h"
#include "foundation/system/AppError.h"
#include "platform/analytics/Analytics.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "support/gfx/RecordingGl.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/TrailRenderer.h"
#include "visual/render/WorldRender.h"
#include "visual/resources/UnitResources.h"
#include "visual/world/BattleStarts.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/BattleWorldSinks.h"
#include "engine/particles/ParticleManager.h"
#include "visual/world/CameraController.h"
#include "visual/world/Rewards.h"
#include "visual/world/VisualWorld.h"
#include "visual/world/WorldPasses.h"

namespace {

using apptest::AppFrameFixture;

// Draw calls the recorded frames made while the slot's program was in use.
int drawsWithSlot(const kvtest::RecordingGl& recording, int32_t slot)
{
    const auto* shader = dynamic_cast<const f::ShaderI_GLES*>(f::ShaderTable::get(slot));
    if (shader == nullptr || shader->program == 0) {
        return 0;
    }
    double current = -1;
    int draws = 0;
    for (const kvtest::GlCall& call : recording.calls()) {
        if (call.name == "glUseProgram") {
            current = call.args[0];
        } else if ((call.name == "glDrawElements" || call.name == "glDrawArrays") &&
                   current == static_cast<double>(shader->program)) {
            ++draws;
        }
    }
    return draws;
}

class AppVisualReachTest : public AppFrameFixture {
protected:
    // A unit of the battle on the field (the built-in opponent plays first).
    kv::GameObject* fieldUnit()
    {
        for (int row = 0; row < 2; ++row) {
            for (kv::GameObject* unit : m_battle.match.world->activeWorld().animatedUnits(row)) {
                return unit;
            }
        }
        return nullptr;
    }
    // The local player slings the hand's first card, as a player does; the
    // unit once it is on the field.
    kv::GameObject* slingUnit(kv::StateProtoFootball* screen)
    {
        kv::Match& m = m_battle.match;
        const int32_t local = m.localPlayer;
        m.players[local].mana = 10 * kv::MatchPlayer::unitManaCost(m.players[local].deck.hand[0]);
        screen->selectCardSlot(0);
        frame(false);
        m_app->touchBegan(4, 100, 90, 1.0f);
        m_app->touchMoved(4, 80, 100, -20, 10, 1.0f);
        m_app->touchEnded(4, 60, 110);
        for (int i = 0; i < 180; ++i) {
            frame(false);
            for (int row = 0; row < 2; ++row) {
                for (kv::GameObject* object : m.world->activeWorld().animatedUnits(row)) {
                    if (object->side == local) {
                        return object;
                    }
                }
            }
        }
        return nullptr;
    }
};

// The sample data's units leave no trail: the unit the player slings gets
// the component its file would give it while it flies.
TEST_F(AppVisualReachTest, TrailUnitDrawsItsRibbonWithTheTrailShader)
{
    startApp(0);
    kv::StateProtoFootball* screen = startLocalBattle(5);
    runToTick(400);
    kv::GameObject* unit = slingUnit(screen);
    ASSERT_NE(unit, nullptr);
    auto* trail = new kv::CompTrail(unit, true);
    ASSERT_TRUE(unit->addComponent(trail));
    // A ribbon 3 wide: the component's own width reaches the ribbon.
    const float width = 3.0f;
    uint32_t bits;
    std::memcpy(&bits, &width, sizeof(bits));
    trail->setLiveWord(kv::CompTrail::TRAIL_WIDTH, bits);
    kv::resetDrawEntries();
    kvtest::RecordingGl recording;
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_GT(kv::drawEntryCount(kv::DRAW_TRAILS), 0);
    EXPECT_GT(drawsWithSlot(recording, 5), 0);
    // The newest point's half width times its remaining life, in the plain
    // ribbon's band of the texture (v base 0).
    ASSERT_GE(trail->points().size(), 2u);
    const kv::TrailVertex* v = kv::TrailRenderer::vertices(0);
    const float offset = std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
    EXPECT_NEAR(offset, 0.5f * width * trail->points()[0].alpha, 0.05f);
    EXPECT_FLOAT_EQ(v[4].v, 0.0f);
    EXPECT_FLOAT_EQ(v[1].v, 0.25f);
}

// The sample units that fly (the quill shooter and the flyers) carry an
// enabled trail that fades over 40 ticks; one launched over the field
// draws its ribbon in the game's frames.
TEST_F(AppVisualReachTest, SampleFlyersLeaveTheirTrailsInTheFrames)
{
    startApp(0);
    startLocalBattle(5);
    runToTick(300);
    for (const int type : {8, 10, 28, 45}) {
        const kv::GameObject* prototype = kv::prototypeCatalogue().unitPrototype(type);
        ASSERT_NE(prototype, nullptr) << type;
        const auto* trail = static_cast<const kv::CompTrail*>(prototype->getComponent(kv::CompTrail::TYPE));
        ASSERT_NE(trail, nullptr) << type;
        EXPECT_NE(trail->liveWord(kv::CompTrail::FLAGS) & kv::CompTrail::FLAG_ENABLED, 0u) << type;
        EXPECT_GT(trail->width(), 0.0f) << type;
        uint32_t fade = trail->liveWord(kv::CompTrail::FADE_RATE);
        float rate = 0.0f;
        std::memcpy(&rate, &fade, sizeof(rate));
        EXPECT_FLOAT_EQ(rate, 1.5f) << type;
    }
    // The quill shooter launched across the field, as a sling would.
    kv::Match& m = m_battle.match;
    kv::GameObject* quill = m.spawnUnit(m.localPlayer & 1, 28, 0, -5 * 65536, 4 * 65536, 8 * 65536, 6 * 65536);
    ASSERT_NE(quill, nullptr);
    kv::resetDrawEntries();
    kvtest::RecordingGl recording;
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    const auto* trail = static_cast<const kv::CompTrail*>(quill->getComponent(kv::CompTrail::TYPE));
    ASSERT_NE(trail, nullptr);
    EXPECT_GE(trail->points().size(), 2u);
    EXPECT_GT(kv::drawEntryCount(kv::DRAW_TRAILS), 0);
    EXPECT_GT(drawsWithSlot(recording, 5), 0);
}

// Every drawing entry point of the battle's visuals is reached by the
// game's frame in a battle that has them all: a new one that the frame
// does not reach fails here.
TEST_F(AppVisualReachTest, TheFrameReachesEveryDrawingEntryPoint)
{
    startApp(0);
    kv::resetDrawEntries();
    kv::StateProtoFootball* screen = startLocalBattle(5);
    runToTick(400);
    kv::GameObject* unit = slingUnit(screen);
    ASSERT_NE(unit, nullptr);
    unit->addComponent(new kv::CompTrail(unit, true));
    kv::Match& m = m_battle.match;
    m.listener().onTowerDestroyed(m.tick, m.world, -1, 0, 1 - m.localPlayer);
    m.listener().onRewardCollected(&m, unit, 0, 0.3f);
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    // The silhouette look (a game event sets it).
    m.world->setFlags(m.world->flags() | 0x8u);
    frame();
    for (int entry = 0; entry < kv::DRAW_ENTRY_COUNT; ++entry) {
        EXPECT_GT(kv::drawEntryCount(static_cast<kv::DrawEntry>(entry)), 0) << "entry " << entry;
    }
}

// What the battle carries from one unit to another is seen travelling in
// the game's frames: from the first unit's place to the second's, drawn
// until it arrives and then gone.
TEST_F(AppVisualReachTest, PointEventBetweenTwoUnitsTravelsInTheFrames)
{
    startApp(0);
    kv::StateProtoFootball* screen = startLocalBattle(5);
    runToTick(400);
    kv::GameObject* from = slingUnit(screen);
    ASSERT_NE(from, nullptr);
    kv::Match& m = m_battle.match;
    // Another object of the field, away from the unit.
    kv::GameObject* to = nullptr;
    for (kv::GameObject* object : m.world->objects()) {
        if (to == nullptr && object != from &&
            std::fabs(object->transform.position[0] - from->transform.position[0]) > 2.0f) {
            to = object;
        }
    }
    ASSERT_NE(to, nullptr);
    kv::clearTravellingEffects();
    const int32_t start = m.tick;
    ASSERT_TRUE(m.world->raisePointEvent(40, 20, from->id, to->id));
    // The battle's own area hits may travel too: ours carries 40 for 20 ticks.
    const auto ours = [] {
        return std::count_if(kv::travellingEffects().begin(), kv::travellingEffects().end(),
                             [](const kv::TravellingEffect& e) { return e.value == 40 && e.duration == 20; });
    };
    ASSERT_EQ(ours(), 1);
    const kv::TravellingEffect travel = kv::travellingEffects().back();
    EXPECT_EQ(travel.startTick, start);
    EXPECT_NEAR(travel.from[0], from->transform.position[0], 0.05f);
    EXPECT_NEAR(travel.to[1], to->transform.position[1], 0.05f);
    frame();
    EXPECT_GE(kv::lastTravellingQuads(), 1);
    runToTick(start + 22);
    frame();
    EXPECT_EQ(ours(), 0);
}

// The card bursts (the chest scene's and the battle's) are quads of the
// particle texture: each shows in the frame where it bursts, the world
// still, and is gone once its sparks died.
TEST_F(AppVisualReachTest, SpriteBurstsShowInTheBattleFrame)
{
    startApp(0);
    startLocalBattle(5);
    runToTick(300);
    frame();
    // Above the field, where nothing else moves between the two frames.
    const float at[3] = {0.0f, 6.0f, 0.0f};
    float sx = 0.0f;
    float sy = 0.0f;
    ASSERT_TRUE(kv::projectWithBattleCamera(at, sx, sy));
    const auto changedAround = [&](const f::ImageBuffer& a, const f::ImageBuffer& b) {
        int changed = 0;
        const int w = static_cast<int>(a.width);
        const int h = static_cast<int>(a.height);
        // The viewport's pixels to the picture's (the picture may be smaller).
        const int cx = static_cast<int>(sx * a.width / f::g_screenMetrics.pixelWidthF);
        const int cy = static_cast<int>(sy * a.height / f::g_screenMetrics.pixelHeightF);
        for (int y = std::max(cy - 30, 0); y < std::min(cy + 30, h); ++y) {
            for (int x = std::max(cx - 30, 0); x < std::min(cx + 30, w); ++x) {
                const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
                int d = 0;
                for (int k = 0; k < 3; ++k) {
                    d += std::abs(int(a.pixels[i + k]) - int(b.pixels[i + k]));
                }
                changed += d > 24 ? 1 : 0;
            }
        }
        return changed;
    };
    // Chest card bursts 73-76 and the battle's burst (0).
    const int32_t effects[] = {73, 74, 75, 76, 0};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    kv::ParticleManager* particles = kv::battleParticles();
    ASSERT_NE(particles, nullptr);
    for (const int32_t effect : effects) {
        particles->update(10.0f);  // the last effect's sparks are gone
        m_app->render();
        const f::ImageBuffer before = readScreen();
        kv::battleWorldSinks().effect(effect, at, up, 1.0f);
        particles->update(0.1f);
        m_app->render();
        const f::ImageBuffer burst = readScreen();
        particles->update(10.0f);
        m_app->render();
        EXPECT_GT(changedAround(before, burst), 20) << "effect " << effect;
        EXPECT_EQ(changedAround(before, readScreen()), 0) << "effect " << effect;
    }
}

TEST_F(AppVisualReachTest, FallingTowerFlashesTheScreenWhite)
{
    startApp(0);
    startLocalBattle(5);
    runToTick(300);
    frame();
    const std::vector<uint8_t> before = readScreen().pixels;
    kv::resetDrawEntries();
    kv::Match& m = m_battle.match;
    // The opponent's first tower falls.
    m.listener().onTowerDestroyed(m.tick, m.world, -1, 0, 1 - m.localPlayer);
    frame();
    EXPECT_GT(kv::drawEntryCount(kv::DRAW_SCREEN_FLASH), 0);
    const std::vector<uint8_t> flashed = readScreen().pixels;
    ASSERT_EQ(before.size(), flashed.size());
    double sumBefore = 0;
    double sumFlashed = 0;
    for (size_t i = 0; i < before.size(); i += 4) {
        sumBefore += before[i] + before[i + 1] + before[i + 2];
        sumFlashed += flashed[i] + flashed[i + 1] + flashed[i + 2];
    }
    EXPECT_GT(sumFlashed, sumBefore * 1.2) << "the frame is lighter under the flash";
    // Half a second later it has gone.
    for (int i = 0; i < 40; ++i) {
        frame(false);
    }
    EXPECT_FALSE(kv::screenFlashState().active);
}

TEST_F(AppVisualReachTest, RewardSparksFlyToTheHudCounterAndAreDrawnOverTheStates)
{
    startApp(0);
    kv::StateProtoFootball* screen = startLocalBattle(5);
    runToTick(900);
    frame();
    kv::Match& m = m_battle.match;
    kv::GameObject* collector = fieldUnit();
    ASSERT_NE(collector, nullptr);
    kv::resetDrawEntries();
    kvtest::RecordingGl recording;
    m.listener().onRewardCollected(&m, collector, 0, 0.3f);
    // The sparks' target lies on the counter in the picture the world
    // drew (the field framed off-centre beside the HUD included).
    const f::UINode* counter = screen->node("EVENT");
    ASSERT_NE(counter, nullptr);
    const f::Vector3 ui = counter->getWorldPosition();
    const float pixel[2] = {ui.x / f::g_screenMetrics.uiScale, ui.y / f::g_screenMetrics.uiScale};
    float target[3];
    ASSERT_TRUE(kv::rewardSparkTarget(pixel, 0.0f, target));
    const kv::PickingMatrices& picking = kv::pickingMatrices();
    const f::Vector4 clip =
        f::transformPoint(picking.projection * picking.view, f::Vector4{target[0], target[1], target[2], 1.0f});
    ASSERT_GT(clip.w, 0.0f);
    const float sx = (clip.x / clip.w * 0.5f + 0.5f) * f::g_screenMetrics.pixelWidthF;
    const float sy = (0.5f - clip.y / clip.w * 0.5f) * f::g_screenMetrics.pixelHeightF;
    EXPECT_NEAR(sx, pixel[0], 1.0f);
    EXPECT_NEAR(sy, pixel[1], 1.0f);
    frame();
    EXPECT_GT(kv::drawEntryCount(kv::DRAW_REWARD_POOLS), 0);
    EXPECT_GT(drawsWithSlot(recording, 24), 0);
}

TEST_F(AppVisualReachTest, PlayerOnSideOneSeesOwnUnitsInColourRowZero)
{
    startApp(0);
    // The side the battle logic gives an online player at level load (the
    // units on side 1 are the ones the built-in opponent plays here).
    kv::setLocalPlayerIndex(1);
    startLocalBattle(5);
    runToTick(900);
    ASSERT_EQ(kv::UnitResources::localPlayerIndex(), 1);
    int checked = 0;
    for (int32_t slot = 0; slot < kv::UnitResources::kSlotCount; ++slot) {
        const kv::UnitResources::Slot* loaded = kv::UnitResources::peek(slot);
        if (loaded == nullptr || loaded->palette == nullptr) {
            continue;
        }
        const int32_t side = slot / kv::UnitResources::kUnitTypes;
        EXPECT_EQ(loaded->palette->row(), side == 1 ? 0 : 1) << "slot " << slot;
        ++checked;
    }
    EXPECT_GT(checked, 0) << kv::UnitResources::initialised();
    // The next battle is played from side 0: the palettes are made again.
    kv::battleRunner().stop();
    kv::setLocalPlayerIndex(0);
    EXPECT_EQ(kv::UnitResources::localPlayerIndex(), 0);
    for (int32_t slot = 0; slot < kv::UnitResources::kSlotCount; ++slot) {
        EXPECT_EQ(kv::UnitResources::peek(slot)->bodyCount, 0) << "slot " << slot;
    }
}

// The first tutorial battle against the built-in opponent, drawn: the
// battle's tutorial events pass from the world's listener on to the battle
// screen's, and the tutorial's first hint opens.
TEST_F(AppVisualReachTest, FirstTutorialBattleRunsItsStepsWhenDrawn)
{
    startApp(0);
    startLocalBattle(5, 1);
    bool hinted = false;
    for (int i = 0; i < 700 && !hinted; ++i) {
        frame(i % 10 == 0);
        hinted = f::StateMachine::findInStack(kv::StateGameTutorialBubble::Id) >= 0;
    }
    EXPECT_TRUE(hinted);
}

// The team dressing snaps each key object (the leader's post and the two
// towers) to its body when the level has loaded: the first frame draws them
// where they stand.
TEST_F(AppVisualReachTest, KeyObjectsAreDrawnWhereTheirBodiesStandFromTheFirstFrame)
{
    startApp(0);
    startLocalBattle(5);
    int checked = 0;
    for (const kv::MatchTeam& team : m_battle.match.teams) {
        for (const kv::MatchTeam::TowerSlot& slot : team.towerSlots) {
            const auto* physical = slot.object != nullptr
                                       ? static_cast<const kv::CompPhysical*>(slot.object->getComponent(kv::CompPhysical::TYPE))
                                       : nullptr;
            if (physical == nullptr || physical->getBody() == nullptr) {
                continue;
            }
            EXPECT_FLOAT_EQ(slot.object->transform.position[0], physical->getBody()->GetPosition().x.toFloat());
            EXPECT_FLOAT_EQ(slot.object->transform.position[1], physical->getBody()->GetPosition().y.toFloat());
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// A training start in the game: the battle screen comes up under the
// pre-match state, the menu music stops and the battle runs on the world
// runner with the opponent on the other side.
TEST_F(AppVisualReachTest, TrainingStartBringsUpTheBattleScreenInTheGame)
{
    startApp(0);
    f::StateMachine::replace(kv::StateIdMain);
    const kv::TrainingStart start =
        kv::startTrainingBattle(-1, 1, kv::defaultBattleSettings(), kv::TrainingSetup());
    EXPECT_EQ(start.decks.size(), 2u);
    ASSERT_TRUE(kv::isBattleWorldRunning());
    EXPECT_EQ(f::StateMachine::topStateId(), kv::StateGamePreMatch::Id);
    EXPECT_GE(f::StateMachine::findInStack(kv::StateProtoFootball::Id), 0);
    EXPECT_EQ(kv::getBattleMatch()->localPlayer, 1);
    EXPECT_EQ(kv::aiPlayerIndex(), 0);
    frame();
}

// The silhouette look (set by a game event) draws the slings black with
// the plain shader: nothing of the frame uses the toon shader, whose
// colours the normal look's slings and units show.
TEST_F(AppVisualReachTest, SilhouetteLookDrawsTheSlingsWithoutTheirColours)
{
    startApp(0);
    startLocalBattle(5);
    runToTick(300);
    kvtest::RecordingGl normal;
    kv::resetDrawEntries();
    frame();
    EXPECT_GT(kv::drawEntryCount(kv::DRAW_SLING), 0);
    EXPECT_GT(drawsWithSlot(normal, 56), 0);
    normal.clear();
    kv::GameWorld* world = m_battle.match.world;
    world->setFlags(world->flags() | 0x8u);
    kv::resetDrawEntries();
    frame();
    EXPECT_GT(kv::drawEntryCount(kv::DRAW_SLING_SILHOUETTE), 0);
    EXPECT_EQ(kv::drawEntryCount(kv::DRAW_SLING), 0);
    EXPECT_EQ(drawsWithSlot(normal, 56), 0);
}

// A battle loading its level under the pre-match state: the state's flag
// poles take the battle's layout, two leaders each in a four-player battle.
TEST_F(AppVisualReachTest, LevelLoadedUnderThePreMatchSetsUpItsFlags)
{
    startApp(0);
    startLocalBattle(5, 40, true, 4);
    ASSERT_EQ(f::StateMachine::topStateId(), kv::StateGamePreMatch::Id);
    const auto* preMatch = dynamic_cast<const kv::StateGamePreMatch*>(f::StateMachine::topState());
    ASSERT_NE(preMatch, nullptr);
    int poles = 0;
    for (const char* pack : {"PACK_00", "PACK_01"}) {
        const f::UINode* node = preMatch->root()->findChild(pack, true);
        const f::UINode* pole = node != nullptr ? node->findChild("POLENODE", false) : nullptr;
        if (pole == nullptr) {
            continue;
        }
        ++poles;
        const auto shown = [&](const char* name) {
            const f::UINode* leader = pole->findChild(name, false);
            return leader != nullptr && (leader->flags & f::UINode::Hidden) == 0;
        };
        EXPECT_FALSE(shown("LEADER")) << pack;
        EXPECT_TRUE(shown("LEADER2")) << pack;
        EXPECT_TRUE(shown("LEADER3")) << pack;
    }
    EXPECT_EQ(poles, 2);
}

// Draw flag 0x800 hides an object from the toon and unit passes (a leader's
// eyes while it pulls a face): with every object of the world hidden the
// frame draws none of the world's units nor toon objects.
TEST_F(AppVisualReachTest, HiddenObjectsLeaveTheToonAndUnitPasses)
{
    startApp(0);
    startLocalBattle(5);
    runToTick(900);
    kv::ActiveWorld& active = m_battle.match.world->activeWorld();
    ASSERT_FALSE(active.animatedUnits(0).empty() && active.animatedUnits(1).empty());
    kv::renderCounters() = kv::RenderCounters{};
    int toonShown = 0;
    {
        kvtest::RecordingGl shown;
        m_app->render();
        toonShown = drawsWithSlot(shown, 56) + drawsWithSlot(shown, 57);
    }
    const int64_t unitsShown = kv::renderCounters().units;
    // The world's objects and its units (which the unit list holds).
    std::vector<kv::GameObject*> everything(m_battle.match.world->objects().begin(),
                                            m_battle.match.world->objects().end());
    for (int row = 0; row < 2; ++row) {
        everything.insert(everything.end(), active.animatedUnits(row).begin(), active.animatedUnits(row).end());
    }
    for (kv::GameObject* object : everything) {
        object->levelFlags = static_cast<uint16_t>(object->levelFlags | 0x800u);
    }
    kv::renderCounters() = kv::RenderCounters{};
    kvtest::RecordingGl hidden;
    m_app->render();
    EXPECT_EQ(kv::renderCounters().units, 0);
    EXPECT_GT(unitsShown, 0);
    EXPECT_LT(drawsWithSlot(hidden, 56) + drawsWithSlot(hidden, 57), toonShown);
    for (kv::GameObject* object : everything) {
        object->levelFlags = static_cast<uint16_t>(object->levelFlags & ~0x800u);
    }
}

// The field's units cast shadows (with their unit body model); a unit with
// draw flag 0x800 casts none. The map is drawn only for a frame with a
// shadow receiver: the sample level has none of its own.
TEST_F(AppVisualReachTest, ShadowPassLeavesAHiddenCasterOut)
{
    startApp(0);
    startLocalBattle(5);
    runToTick(900);
    frame();
    EXPECT_EQ(kv::battleVisualWorld().lastShadowCasters(), 0);
    const kv::ActiveWorld& active = m_battle.match.world->activeWorld();
    ASSERT_FALSE(active.layer(8).empty());
    active.layer(8).front()->visual->setSavedWord(1, 6);
    frame();
    ASSERT_EQ(active.layer(6).size(), 1u);
    const int32_t drawn = kv::battleVisualWorld().lastShadowCasters();
    EXPECT_GT(drawn, 0);
    kv::GameObject* unit = fieldUnit();
    ASSERT_NE(unit, nullptr);
    unit->levelFlags = static_cast<uint16_t>(unit->levelFlags | 0x800u);
    m_app->render();
    EXPECT_EQ(kv::battleVisualWorld().lastShadowCasters(), drawn - 1);
    unit->levelFlags = static_cast<uint16_t>(unit->levelFlags & ~0x800u);
}

// A fixed-camera level frames the battle with its own camera: its rotation
// and distance reach the controller (snapped, or flown to).
TEST_F(AppVisualReachTest, FixedCameraLevelCopiesItsCameraIntoTheController)
{
    startApp(0);
    startLocalBattle(5);
    runToTick(300);
    kv::LevelSettings& settings = m_battle.match.world->settings();
    settings.words[kv::LevelSettings::VIEW_FLAGS] |= 0x1u;
    const float rotation[4] = {0.0f, std::sin(0.1f), 0.0f, std::cos(0.1f)};
    for (int i = 0; i < 4; ++i) {
        settings.setFloat(10 + i, rotation[i]);
    }
    settings.setFloat(27, 40.0f);
    kv::setupBattleCamera(true);
    const kv::CameraController& camera = kv::battleCamera();
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(camera.rotation[i], rotation[i]) << i;
    }
    EXPECT_FLOAT_EQ(camera.distance, 40.0f);
    EXPECT_FLOAT_EQ(camera.targetEye[2], 40.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], 40.0f);
    EXPECT_GT(camera.progress, 1.0f);
    settings.setFloat(27, 30.0f);
    kv::setupBattleCamera(false);
    EXPECT_FLOAT_EQ(camera.targetEye[2], 30.0f);
    EXPECT_FLOAT_EQ(camera.eye[2], 40.0f);
    EXPECT_FLOAT_EQ(camera.progress, 0.0f);
    frame();
}

// Camera values out of range are refused with one report; the battle is
// framed as any other level's.
TEST_F(AppVisualReachTest, LevelCameraOutOfRangeIsRefusedOnceAndFramedAsUsual)
{
    startApp(0);
    startLocalBattle(5);
    runToTick(300);
    kv::setupBattleCamera(true);
    const kv::CameraController usual = kv::battleCamera();
    std::vector<std::string> reports;
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(text);
        },
        &reports);
    kv::LevelSettings& settings = m_battle.match.world->settings();
    settings.words[kv::LevelSettings::VIEW_FLAGS] |= 0x1u;
    const struct {
        float distance;
        float rotation[4];
    } cases[] = {
        {std::nanf(""), {0, 0, 0, 1}},
        {-5.0f, {0, 0, 0, 1}},
        {1e9f, {0, 0, 0, 1}},
        {30.0f, {0, 0, 0, 0}},
        {30.0f, {0, std::numeric_limits<float>::infinity(), 0, 1}},
    };
    for (const auto& c : cases) {
        settings.setFloat(27, c.distance);
        for (int i = 0; i < 4; ++i) {
            settings.setFloat(10 + i, c.rotation[i]);
        }
        kv::setupBattleCamera(true);
        const kv::CameraController& camera = kv::battleCamera();
        EXPECT_FLOAT_EQ(camera.distance, usual.distance) << c.distance;
        EXPECT_FLOAT_EQ(camera.eye[2], usual.eye[2]) << c.distance;
        EXPECT_FLOAT_EQ(camera.rotation[3], usual.rotation[3]) << c.distance;
    }
    f::AppError::instance().setObserver(nullptr, nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Level camera refused"), std::string::npos);
    frame();
}

// The unit-list scissor reads the field's clip values: the level's while
// the battle runs as loaded, the fixed ones once a snapshot restore has
// set them; the match's settings stay as the level gave them.
TEST_F(AppVisualReachTest, UnitListScissorFollowsTheFieldClipValues)
{
    startApp(0);
    startLocalBattle(5);
    runToTick(300);
    const auto scissorWidth = [&] {
        kvtest::RecordingGl recording;
        m_app->render();
        const std::vector<kvtest::GlCall> calls = recording.named("glScissor");
        return calls.empty() ? -1.0 : calls.front().args[0] + calls.front().args[2];
    };
    kv::LevelSettings& settings = m_battle.match.world->settings();
    settings.setFloat(3, -500.0f);
    settings.setFloat(5, 500.0f);
    EXPECT_EQ(scissorWidth(), f::g_screenMetrics.pixelWidthF - 1.0f);
    kv::onBattleLevelLoaded();
    const double restored = scissorWidth();
    EXPECT_GT(restored, 0.0);
    EXPECT_LT(restored, f::g_screenMetrics.pixelWidthF - 1.0f);
    EXPECT_FLOAT_EQ(kv::battleFieldClip(m_battle.match.world)[2], 16.0f);
    EXPECT_FLOAT_EQ(settings.getFloat(5), 500.0f);
}

// A full state the battle logic reads into the running match (a reconnect)
// is caught up at the next frame: the restore hook (camera snapped, the
// field's fixed clip values), the ticks it moved the battle, and one
// full-sync report from the server.
TEST_F(AppVisualReachTest, FullStateReadDuringPlayIsCaughtUpWithItsReport)
{
    struct Names : kv::AnalyticsSink {
        void deliver(const kv::AnalyticsRecord& record, uint32_t) override { names.push_back(record.text("name")); }
        std::vector<std::string> names;
    } sink;
    startApp(0);
    startLocalBattle(5);
    runToTick(300);
    kv::Match& m = m_battle.match;
    std::vector<uint8_t> state;
    ASSERT_EQ(m.writeSnapshot(state), 0);
    const int32_t savedTick = m.tick;
    runToTick(420);
    const int32_t before = m.tick;
    kv::battleCamera().progress = 0.0f;
    kv::Analytics::setSink(&sink);
    ASSERT_EQ(m.readSnapshot(state.data(), state.size()), 0);
    frame();
    kv::Analytics::setSink(nullptr);
    EXPECT_EQ(kv::lastCatchUpTickDelta(), savedTick - before);
    EXPECT_GT(kv::battleCamera().progress, 1.0f);
    EXPECT_FLOAT_EQ(kv::battleFieldClip(m.world)[0], -16.0f);
    EXPECT_EQ(std::count(sink.names.begin(), sink.names.end(), "FULL SYNC"), 1);
    EXPECT_EQ(std::count(sink.names.begin(), sink.names.end(), "FULL SYNC from Server"), 1);
    // The battle goes on from the state read.
    runToTick(m.tick + 30);
}

// An online battle is stepped by the session, not by the runner: the full
// state the session reads after a reconnect is caught up by the battle
// screen at its next frame, once, and the battle goes on from it.
TEST_F(AppVisualReachTest, FullStateInAnOnlineBattleIsCaughtUpByTheScreen)
{
    struct Names : kv::AnalyticsSink {
        void deliver(const kv::AnalyticsRecord& record, uint32_t) override { names.push_back(record.text("name")); }
        std::vector<std::string> names;
    } sink;
    startApp(0);
    startLocalBattle(5);
    runToTick(300);
    kv::Match& m = m_battle.match;
    // From here the battle is the session's: it runs the ticks, the frames
    // only draw and follow.
    m.mode = 0;
    const auto sessionTicks = [&](int count) {
        for (int i = 0; i < count; ++i) {
            m.events.deliver(m, m.tick);
            m.update(1.0f / 60.0f);
            frame(false);
        }
    };
    sessionTicks(60);
    std::vector<uint8_t> state;
    ASSERT_EQ(m.writeSnapshot(state), 0);
    const int32_t savedTick = m.tick;
    sessionTicks(90);
    const int32_t before = m.tick;
    kv::battleCamera().progress = 0.0f;
    kv::battleCamera().eye[0] = 40.0f;
    kv::Analytics::setSink(&sink);
    ASSERT_EQ(m.readSnapshot(state.data(), state.size()), 0);
    frame();
    EXPECT_EQ(kv::lastCatchUpTickDelta(), savedTick - before);
    EXPECT_GT(kv::battleCamera().progress, 1.0f);
    EXPECT_FLOAT_EQ(kv::battleCamera().eye[0], kv::battleCamera().targetEye[0]);
    EXPECT_FLOAT_EQ(kv::battleFieldClip(m.world)[0], -16.0f);
    sessionTicks(60);
    kv::Analytics::setSink(nullptr);
    EXPECT_EQ(std::count(sink.names.begin(), sink.names.end(), "FULL SYNC"), 1);
    EXPECT_EQ(m.state, kv::Match::RUNNING);
    EXPECT_EQ(m.tick, savedTick + 60);
}

}  // namespace
