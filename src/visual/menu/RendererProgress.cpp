/*
 * Draws a scrolling road of trophies bent over a large drum, with player figures, chest markers,
 * labels, names and badges on its nodes. start() lays out markers and labels and must come before
 * setPlayers(), which gives each node at most one player through m_occupants. Each render() asks
 * the road for the visible range of nodes, advances that range by a fixed step, draws the 3-D
 * figures and then the 2-D text and sprites. drawFigures() leaves screen anchors in the entries,
 * and names, badges and the next frame's sound volumes read them.
 */
#include "visual/menu/RendererProgress.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <string>

#include "audio/Audio.h"
#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIDynamicText.h"
#include "engine/ui/UIReadableText.h"
#include "battle/common/BattleStats.h"
#include "foundation/data/tables/LogicArenaData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/system/AppError.h"
#include "foundation/text/String.h"
#include "foundation/text/TimeSpan.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/menu/FlagCloth.h"
#include "visual/menu/LeaderFigure.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/RenderMath.h"
#include "visual/resources/UnitResources.h"

namespace kv {

namespace {

constexpr float kFullTurn = 6.2831853f;
constexpr float kGravity = 18.0f;
// Used twice: a new figure starts this far above its node, and a figure sent away is dropped once
// it has risen past this height.
constexpr float kDropHeight = 7.0f;
constexpr float kFigureScale = 0.28f;
constexpr const char* kRankedTexture = "/gfx/tower/leader_01.png";
// The sample packs carry the ranked leaders' texture with the towers'.
constexpr int32_t kRankedTexturePack = 1;
constexpr const char* kAnimationFile = "/world/3d/anim/Leader_00.bin";
constexpr int32_t kMarkerSlot = leaderfigure::TOON_ENV_SLOT;
// "/material/chest8.png", reflected on the chest markers.
constexpr int32_t kMarkerMaterial = 17;

// Sizes below a fifth become 0, which callers take as "do not draw", and large ones stop at 1.5.
// So 0.19 gives 0, 0.2 stays 0.2 and 3 gives 1.5.
float clampScale(float v) { return v < 0.2f ? 0.0f : std::min(v, 1.5f); }

}  // namespace

// Nodes lie 2 apart along negative z, away from the camera: node 5 is at z -10.
void StraightProgressRoad::nodePosition(int32_t node, float out[3]) const
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = -2.0f * static_cast<float>(node);
}

bool StraightProgressRoad::labelAnchor(int32_t node, float out[3]) const
{
    nodePosition(node, out);
    out[0] = -1.5f;
    return true;
}

// Draws nothing and only reports the visible range. A scroll of 20 gives nodes 8 to 18, cut to the
// road's last node. A road without nodes gives last -1, an empty range.
void StraightProgressRoad::draw(float scroll, float, int32_t& first, int32_t& last)
{
    first = std::max(static_cast<int32_t>(scroll / 2.0f) - 2, 0);
    last = std::min(first + 10, m_nodes - 1);
}

namespace {

// A world point to 2-D drawing units (y down) through the camera and
// viewport (left, top, width, height).
bool screenPoint(const f::Camera& camera, const float viewport[4], const float p[3], float out[2])
{
    // The matrix is column-major, so m[12] to m[15] hold the translation. A point behind the
    // camera (w below 0) still fills out, but the result is false.
    const f::Matrix4 pv = camera.projection * camera.view;
    const float* m = pv.m;
    const float x = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const float y = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    const float ui = f::g_screenMetrics.uiScale > 0.0f ? f::g_screenMetrics.uiScale : 1.0f;
    if (w == 0.0f) {
        out[0] = out[1] = 0.0f;
        return false;
    }
    out[0] = ((x / w + 1.0f) * 0.5f * viewport[2] + viewport[0]) * ui;
    out[1] = ((1.0f - y / w) * 0.5f * viewport[3] + viewport[1]) * ui;
    return w > 0.0f;
}

}  // namespace

RendererProgress::RendererProgress() = default;

RendererProgress::~RendererProgress() { stop(); }

// A linear congruential generator whose unsigned overflow wraps by definition. It returns 15 of
// the upper bits, 0 to 32767, because the low bits of such a generator repeat quickly.
uint32_t RendererProgress::random()
{
    // Our own generator: the same seed lays the same figures.
    m_seed = m_seed * 1103515245u + 12345u;
    return (m_seed >> 16) & 0x7FFFu;
}

// Only the first occurrence of a fault is reported and later ones are just counted, so a fault met
// each frame does not flood the log.
void RendererProgress::report(Fault fault, const char* detail)
{
    if (m_reports[fault]++ == 0) f::reportErrorDetail("trophy road", detail);
}

// Lays out a road from scratch. The road is borrowed: stop() only forgets the pointer, so it must
// outlive its use here. A null road leaves the renderer stopped, and render() then draws nothing.
void RendererProgress::start(ProgressRoad* road, const std::vector<int32_t>& chestThresholds,
                             const std::vector<int32_t>& arenaThresholds, uint32_t seed)
{
    stop();
    if (road == nullptr) return;
    m_road = road;
    m_seed = seed;
    m_clock = 0.0f;
    m_seasonOverFrames = 0;
    m_seasonRefreshes = 0;
    const int32_t nodes = road->nodeCount();
    if (nodes < TOP_SLOTS + 1) report(ShortRoad, "a road under five nodes: its top players share what there is");
    // One slot a node holds the identity of the player standing there. 0 means free, so identity 0
    // cannot claim a node.
    m_occupants.assign(static_cast<size_t>(std::max(nodes, 0)), 0);
    if (static_cast<int32_t>(chestThresholds.size()) > MAX_MARKERS)
        report(ManyChests, "over 64 progress chests: the first 64 are shown");
    const size_t markers = std::min(chestThresholds.size(), static_cast<size_t>(MAX_MARKERS));
    m_markers.assign(markers, Marker{});
    for (size_t i = 0; i < markers; ++i) {
        Marker& m = m_markers[i];
        m.threshold = chestThresholds[i];
        // A chest past the road's end is moved to the last node, while an arena label past the end
        // is left out further down.
        m.node = std::clamp(chestThresholds[i] / TROPHIES_PER_NODE, 0, std::max(nodes - 1, 0));
        float item[3];
        float at[3] = {0.0f, 0.0f, 0.0f};
        if (nodes > 0) road->nodePosition(m.node, at);
        if (road->rewardItem(static_cast<int32_t>(i), item)) {
            // Kept relative to the node, because drawFigures() adds the node's position again each
            // frame. Without a reward item the marker keeps its default offset.
            m.offset[0] = item[0] - at[0];
            m.offset[1] = item[1] + 0.112f - at[1];
            m.offset[2] = item[2] - at[2];
        }
    }
    m_labels.clear();
    for (size_t j = 0; j < arenaThresholds.size(); ++j) {
        const int32_t node = arenaThresholds[j] / TROPHIES_PER_NODE;
        if (node < 0 || node >= nodes) {
            report(LabelPastRoad, "an arena's label past the road's end is left out");
            continue;
        }
        // The arena's index is stored in the label, since a label left out would make its place in
        // m_labels differ from the arena's number.
        m_labels.push_back(Label{static_cast<int32_t>(j), node, arenaThresholds[j]});
    }
    m_set.resetBoneNames();
    m_set.load(kAnimationFile, 0);
    // The names follow the order of the part constants that index m_parts, so both must change
    // together.
    const char* const names[PartCount] = {"Leader_00", "Leader_Face00", "Leader_Hat00", "Leader_Eyes00", "Chest8_0",
                                          "Chest8_1"};
    for (int32_t i = 0; i < PartCount; ++i) m_parts[i] = leaderfigure::partIndex(names[i]);
    if (m_ranked == nullptr) m_ranked = f::GfxCache::acquireTexture(kRankedTexture, kRankedTexturePack, false, true);
    m_atlas = f::Ui::findAtlas("UI:Menu");
}

void RendererProgress::startFromStaticData(ProgressRoad* road, uint32_t seed)
{
    std::vector<int32_t> chests;
    // One threshold for each reward in table order, so that marker i is reward i. The road's
    // rewardItem() and removeRewardItem() are called with that same index.
    for (int32_t i = 0; i < LogicStaticTables::getProgressRewardCount(); ++i)
        chests.push_back(LogicStaticTables::getProgressRewardNeededPoints(i));
    std::vector<int32_t> arenas;
    for (int32_t j = 0; j < LogicArenaData::ARENA_COUNT; ++j)
        if (const LogicArenaData* arena = LogicStaticTables::getArena(j)) arenas.push_back(arena->m_neededPoints);
    start(road, chests, arenas, seed);
}

// Can be called repeatedly: the texture is released once and then set to null. m_localIdentity
// survives, so the local player is still known after a restart.
void RendererProgress::stop()
{
    m_set.clear();
    if (m_ranked != nullptr) {
        f::GfxCache::releaseTexture(m_ranked);
        m_ranked = nullptr;
    }
    m_entries.clear();
    m_markers.clear();
    m_labels.clear();
    m_occupants.clear();
    m_road = nullptr;
    m_localNode = -1;
}

// Figures flying off do not count, so a player sent away can get a new figure while the old one is
// still rising. Do not keep the pointer across a change to m_entries.
RendererProgress::Entry* RendererProgress::entryOf(int64_t identity)
{
    for (Entry& entry : m_entries)
        if (entry.identity == identity && entry.motion != Leaving && entry.motion != Removed) return &entry;
    return nullptr;
}

// Starts the flight and frees the player's node at once, so another can take it while the figure
// is still in the air. An identity without a standing figure changes nothing.
void RendererProgress::sendAway(int64_t identity)
{
    Entry* entry = entryOf(identity);
    if (entry == nullptr) return;
    entry->motion = Leaving;
    entry->velocity = 6.0f;
    entry->moveTime = 0.0f;
    for (int64_t& occupant : m_occupants)
        if (occupant == identity) occupant = 0;
}

int32_t RendererProgress::nodeOfTrophies(int32_t trophies) const { return trophies / TROPHIES_PER_NODE; }

// Claims the node unconditionally and sends any other occupant away. Serves the local player and
// the top players. The caller must pass a node inside the road, as it is not checked here.
void RendererProgress::placeLocal(const Player& player, int32_t node)
{
    const int64_t occupant = m_occupants[static_cast<size_t>(node)];
    if (occupant != 0 && occupant != player.identity) sendAway(occupant);
    place(player, node);
}

// For the other players on ordinary nodes. If someone else holds the node, a newcomer without a
// figure is not shown. One that has a figure pushes the occupant out, unless that is the local
// player, in which case the newcomer leaves instead.
void RendererProgress::placeOther(const Player& player, int32_t node)
{
    const int64_t occupant = m_occupants[static_cast<size_t>(node)];
    if (occupant != 0 && occupant != player.identity) {
        if (entryOf(player.identity) == nullptr) return;
        if (entryOf(occupant) != nullptr) {
            if (occupant == m_localIdentity) {
                sendAway(player.identity);
                return;
            }
            sendAway(occupant);
        }
    }
    place(player, node);
}

// Handles three cases: a known player on another node jumps there, an unknown one drops in from
// above, and one already on this node only has its name, picture, arrow and flags refreshed.
void RendererProgress::place(const Player& player, int32_t node)
{
    m_occupants[static_cast<size_t>(node)] = player.identity;
    Entry* entry = entryOf(player.identity);
    if (entry != nullptr && entry->node != node) {
        entry->motion = Jumping;
        entry->moveTime = 0.0f;
        entry->velocity = 9.0f;
        // The old slot is freed only while it still names this player, so a claim made by someone
        // else is not wiped.
        if (entry->node >= 0 && entry->node < static_cast<int32_t>(m_occupants.size()) &&
            m_occupants[static_cast<size_t>(entry->node)] == player.identity)
            m_occupants[static_cast<size_t>(entry->node)] = 0;
        // The jump starts from here: updateEntry() moves the figure between previousNode and node.
        entry->previousNode = entry->node;
    } else if (entry == nullptr) {
        m_entries.emplace_back();
        entry = &m_entries.back();
        entry->identity = player.identity;
        const Animation* idle = m_set.animation(0);
        entry->player.init(idle, ModelSkin::BONE_COUNT);
        entry->player.loop = true;
        // A random point in the idle loop keeps the figures from moving in step. The factor stays
        // below 1 (at most 1022/1024), so the time falls short of the animation's end.
        if (idle != nullptr)
            entry->player.setTime(static_cast<float>(random() % 1023) * idle->duration / 1024.0f);
        m_road->nodePosition(node, entry->position);
        entry->position[1] += kDropHeight;
        // A negative move time is a delay before the drop, here up to just under 0.5, so new
        // figures do not land together.
        entry->moveTime = -static_cast<float>(random() % 1023) / 2048.0f;
    }
    entry->name = player.name;
    entry->node = node;
    entry->picture = player.picture;
    entry->arrow = player.arrow;
    entry->flags = player.flags;
}

// The first player in the list is the local one. Players with negative trophies are skipped. A
// figure whose player is missing from the new list stays until someone claims its node.
void RendererProgress::setPlayers(const std::vector<Player>& players)
{
    if (m_road == nullptr || players.empty()) return;
    const int32_t nodes = static_cast<int32_t>(m_occupants.size());
    if (nodes == 0) return;
    const int32_t regular = nodes - TOP_SLOTS;  // nodes below the top four
    // The local figure stays itself when its identity becomes known.
    const int64_t local = players.front().identity;
    // Renaming both the entry and its slot keeps the figure where it stands. Otherwise the new
    // identity would drop in as a second figure beside the old one.
    if (local != m_localIdentity && entryOf(local) == nullptr) {
        if (Entry* figure = entryOf(m_localIdentity)) {
            figure->identity = local;
            for (int64_t& occupant : m_occupants)
                if (occupant == m_localIdentity) occupant = local;
        }
    }
    m_localIdentity = local;
    m_localNode = std::max(nodeOfTrophies(players.front().trophies), 0);
    // The last four nodes are filled by rank, so trophies do not give an exact node there. On a
    // road of 100 nodes, 97 and anything above become 96, the first top slot.
    if (m_localNode >= nodes - 3) m_localNode = std::max(nodes - TOP_SLOTS, 0);
    std::vector<const Player*> top;
    for (size_t i = 0; i < players.size(); ++i) {
        const Player& p = players[i];
        if (p.trophies < 0) continue;
        if (nodeOfTrophies(p.trophies) < regular) {
            // The local player always gets its node, whereas the others may be turned away by
            // whoever already stands there.
            if (i == 0) placeLocal(p, nodeOfTrophies(p.trophies));
            else placeOther(p, nodeOfTrophies(p.trophies));
        } else if (top.size() < static_cast<size_t>(TOP_SLOTS)) {
            top.push_back(&p);
        }
    }
    // The top players stand on the last nodes in rank order, the highest last.
    std::stable_sort(top.begin(), top.end(), [](const Player* a, const Player* b) { return a->trophies > b->trophies; });
    for (size_t l = 0; l < top.size(); ++l) {
        // On a road of 100 nodes the best of the top players stands on 99, the next on 98. Equal
        // trophies keep their order in the list, because the sort is stable.
        const int32_t node = nodes - 1 - static_cast<int32_t>(l);
        if (node < 0) break;  // a short road has fewer top slots
        placeLocal(*top[l], node);
    }
}

void RendererProgress::markerFlyOff(int32_t index)
{
    // An index outside the markers is ignored. The small value only starts the flight:
    // updateMarkers() takes anything above 0 as flying and lets it grow.
    if (index < 0 || index >= MAX_MARKERS || index >= static_cast<int32_t>(m_markers.size())) return;
    m_markers[static_cast<size_t>(index)].flyOff = 0.001f;
}

// Only hides markers and never brings one back; start() does that. Markers beyond the end of a
// shorter list are left as they are.
void RendererProgress::refreshCollected(const std::vector<bool>& collected)
{
    for (size_t i = 0; i < m_markers.size() && i < collected.size(); ++i) {
        if (!collected[i]) continue;
        m_markers[i].visible = false;
        if (m_road) m_road->removeRewardItem(static_cast<int32_t>(i));
    }
}

// Wraps a flat road point onto the drum. The angle is 0 where z equals -(scroll + radius); there
// the point keeps its x and z and its height becomes y + h. Growing angles lower it along the
// circle. The angle is also what a figure must tilt by to stand upright on the curve.
void RendererProgress::bend(const float point[3], float h, float out[3], float* angle) const
{
    const float theta = BEND * (point[2] + m_scroll + DRUM_RADIUS);
    out[0] = point[0];
    out[1] = point[1] - DRUM_RADIUS + (DRUM_RADIUS + h) * std::cos(theta);
    out[2] = point[2] + (DRUM_RADIUS + h) * std::sin(theta);
    if (angle) *angle = theta;
}

// Moves one figure by a step. moveTime counts up to 1 and drives the sideways path and the turn,
// while height follows velocity and gravity on its own. A negative moveTime is a wait. The anchor
// used for sound comes from the last drawn frame.
void RendererProgress::updateEntry(Entry& entry)
{
    const ProgressRoad& road = *m_road;
    entry.moveTime = std::min(entry.moveTime + STEP, 1.0f);
    const int32_t from = entry.previousNode >= 0 ? entry.previousNode : entry.node;
    float at[3];
    float base[3];
    road.nodePosition(entry.node, base);
    const float floor = base[1] + road.nodeDrop(entry.node);
    // The label's height on screen gives the sounds' volume.
    const float height = m_viewport[3];
    const bool heard = height > 0.0f && entry.anchor[1] >= 0.0f && entry.anchor[1] <= height;
    auto sound = [&](int32_t index, float volume) {
        entry.lastSound = index;
        if (heard) Audio::playSfx(index, AudioPosition(), nullptr, 1.0f, volume);
    };
    // 1 at the top of the view and 0 at its bottom, so sounds using 1 minus its square fade with
    // distance: full volume at the bottom, 0.75 halfway up.
    const float fromTop = height > 0.0f ? (height - entry.anchor[1]) / height : 0.0f;
    // Early in the road's life visible figures are set straight on their nodes instead of
    // dropping. Their move time is held at -6, so a jump asked for meanwhile starts only after
    // that wait.
    if (m_clock < 2.0f) {
        road.nodePosition(from, entry.position);
        entry.heightAnchor = road.nodeTop(from);
        entry.spin = 0.0f;
        entry.moveTime = -6.0f;
        return;
    }
    if (entry.moveTime < 0.0f) {
        entry.heightAnchor = road.nodeTop(from);
        entry.spin = 0.0f;
        return;
    }
    const float e = entry.moveTime;
    switch (entry.motion) {
    case Jumping: {
        road.nodePosition(from, at);
        // Starting at 9 upwards against a gravity of 18, a jump on level ground peaks near 2.25
        // and lands after about 1, just when the sideways path ends.
        entry.position[0] = at[0] + (base[0] - at[0]) * e;
        entry.position[2] = at[2] + (base[2] - at[2]) * e;
        entry.position[1] += entry.velocity * STEP;
        if (entry.position[1] < floor) {
            // Each bounce keeps 30% of the speed, turned upwards: a landing at 9 leaves 2.7. Only
            // landings faster than 9 are heard, so the small bounces stay silent.
            entry.position[1] = floor;
            if (entry.velocity < -9.0f) sound(LANDING_SOUND, entry.anchor[1] / std::max(height, 1.0f));
            entry.velocity *= -0.3f;
        }
        entry.velocity -= kGravity * STEP;
        entry.heightAnchor = road.nodeTop(from) + (road.nodeTop(entry.node) - road.nodeTop(from)) * e;
        // The motion stays Jumping after landing. At e = 1 the figure rests on its node, and a
        // full turn looks the same as none.
        entry.spin = kFullTurn * e;
        if (e < 0.023333333f) sound(JUMP_SOUND, std::max(1.0f - fromTop * fromTop, 0.0f));
        break;
    }
    case Leaving:
        // No gravity here, so the figure climbs steadily. Once past the drop height it becomes
        // Removed, and render() erases it.
        entry.position[1] += entry.velocity * STEP;
        entry.heightAnchor = 0.0f;
        entry.spin = kFullTurn * e;
        if (entry.position[1] > kDropHeight) entry.motion = Removed;
        break;
    case Removed:
        entry.heightAnchor = 0.0f;
        entry.spin = 0.0f;
        break;
    default:
        entry.spin = 0.0f;
        entry.heightAnchor = road.nodeTop(entry.node);
        entry.position[1] += entry.velocity * STEP;
        if (entry.position[1] < floor) {
            entry.position[1] = floor;
            // A drop from 7 lands at nearly 16 (the root of 2 x 18 x 7) and is heard. The bounce
            // after it returns at under 5 and is not.
            if (entry.velocity < -12.0f) sound(LANDING_SOUND, std::max(1.0f - fromTop * fromTop, 0.0f));
            entry.velocity *= -0.3f;
        }
        entry.velocity -= kGravity * STEP;
        break;
    }
}

// Advances the markers along the whole road, not just the visible range, so their hops and spins
// go on off screen.
void RendererProgress::updateMarkers(int32_t first, int32_t last)
{
    (void)first;
    (void)last;
    bool reached = true;
    for (Marker& m : m_markers) {
        // A chest counts as reached only if those before it are too. With 250 trophies and
        // thresholds 100, 300, 200, only the first is reached.
        reached = reached && m.threshold <= m_localTrophies;
        m.reached = reached;
        if (!m.visible) continue;
        // The hop begins at 2.0 in the loop, so a marker not yet reached, looping after 1.0, stays
        // still.
        m.loopLength = reached ? 4.0f : 1.0f;
        const float before = m.loopTime;
        m.loopTime += STEP;
        if (m.loopTime >= m.loopLength) m.loopTime -= m.loopLength;
        // The hop: two impulses on the lift, the lid popping between them.
        if (before < 2.0f && m.loopTime >= 2.0f) {
            m.hop = 0.0f;
            m.hopVelocity = 0.1f;
        }
        if (before < 2.3f && m.loopTime >= 2.3f) m.hopVelocity += 0.08f;
        if (m.loopTime >= 2.0f && m.loopTime < 4.3f) {
            m.hop += m.hopVelocity;
            m.hopVelocity -= 0.01f;
            if (m.hop < 0.0f) {
                m.hop = 0.0f;
                m.hopVelocity *= -0.5f;
            }
        } else {
            m.hop = 0.0f;
            m.hopVelocity = 0.0f;
        }
        const float t = m.loopTime;
        // The lid's angle rises from 2.1 to 2.3, holds at 0.1 until 2.55 and falls back to 0 at
        // 2.65. At 2.2 and again at 2.6 it is half open, 0.05.
        m.lid = t >= 2.1f && t < 2.3f ? 0.1f * (t - 2.1f) / 0.2f : (t >= 2.3f && t < 2.55f ? 0.1f : (t >= 2.55f && t < 2.65f ? 0.1f * (2.65f - t) / 0.1f : 0.0f));
        if (reached) {
            m.spin += 0.03f;
            m.lift = 0.16f;
            m.scaleY = 0.08f;
        } else {
            // A chest not yet reached sits lower and is squashed to 80% of its height, 0.064
            // against 0.08.
            m.lift = -0.08f;
            m.scaleY = 0.064f;
        }
        if (m.flyOff > 0.0f) {
            // The lift was set afresh just above, so adding the growing offset does not pile up
            // from frame to frame.
            m.lift += m.flyOff;
            m.flyOff += STEP * 15.0f;
            if (m.flyOff > 10.0f) m.visible = false;
        }
    }
}

void RendererProgress::advance(int32_t first, int32_t last)
{
    if (m_road == nullptr) return;
    m_clock += STEP;
    for (Entry& entry : m_entries) {
        // Figures outside the visible range freeze, and a jump or drop in progress goes on when
        // their node comes back into view.
        if (entry.node < first || entry.node > last) continue;
        entry.player.advance(STEP);
        updateEntry(entry);
    }
    updateMarkers(first, last);
    // Past the season's end, showing the road's end asks for the new season.
    if (last >= static_cast<int32_t>(m_occupants.size()) - 1 && m_seasonSeconds != NO_SEASON && m_seasonSeconds <= 0 &&
        ++m_seasonOverFrames > 300) {
        // The count moves only while the end is in view and the season is over, so a request is
        // made on the 301st such frame. Starting again from 0 repeats it after as many more.
        m_seasonOverFrames = 0;
        ++m_seasonRefreshes;
    }
}

// Zero or a negative number is kept and means the season is over, while NO_SEASON and overlong
// values switch the season display off.
void RendererProgress::setSeasonSecondsLeft(int32_t seconds)
{
    if (seconds != NO_SEASON && seconds > LONGEST_SEASON) {
        report(SeasonTooLong, "a season ending more than a year away is not shown");
        seconds = NO_SEASON;
    }
    m_seasonSeconds = seconds;
}

// Hands out one pending request for each call, so a caller that polls answers each one exactly
// once.
bool RendererProgress::takeSeasonRefresh()
{
    if (m_seasonRefreshes == 0) return false;
    --m_seasonRefreshes;
    return true;
}

// Gives the screen point and size shared by the arena labels and the season's end. It needs m_road
// and the camera kept by render(). A road reports a missing anchor either by returning false or by
// leaving it at the origin.
bool RendererProgress::labelPoint(int32_t node, float screen[2], float& size) const
{
    float anchor[3];
    if (!m_road->labelAnchor(node, anchor) || (anchor[0] == 0.0f && anchor[1] == 0.0f && anchor[2] == 0.0f))
        return false;
    // Labels shrink away from the camera and vanish below a fifth.
    size = clampScale((anchor[2] + 16.0f + m_scroll) * 0.2f);
    if (size <= 0.0f) return false;
    anchor[0] -= 0.95f;
    float bent[3];
    bend(anchor, 0.0f, bent, nullptr);
    return screenPoint(m_camera, m_viewport, bent, screen);
}

// Shown only while the last node is in view and time remains. Both lines are measured first and
// end at the same x, 10 sizes left of the label point, with the title above the time.
void RendererProgress::drawSeasonEnd(int32_t last)
{
    f::BitmapFont& font = f::mainFont();
    const int32_t end = static_cast<int32_t>(m_occupants.size()) - 1;
    if (!font.isLoaded() || last < end || end < 0 || m_seasonSeconds <= 0) return;
    float screen[2];
    float size = 0.0f;
    if (!labelPoint(end, screen, size)) return;
    const float lineHeight = static_cast<float>(font.header.lineHeight);
    const f::Color grey{0.9f, 0.9f, 0.9f, 1.0f};
    const f::Color outline{0.0f, 0.0f, 0.0f, 1.0f};
    const char* title = Localization::getText("TID_SEASON_ENDS");
    const float titleWidth = font.measureText(title, 0.132f * size, 0.132f * size);
    font.drawTextOutlined(title,
                          f::Vector3{screen[0] - 10.0f * size - titleWidth,
                                     screen[1] - 0.22f * size * lineHeight - 0.1254f * size * lineHeight, 0},
                          0.132f * size, 0.132f * size, grey, outline, 0.0f);
    const String left = formatTimeSpan(m_seasonSeconds, true);
    const float leftWidth = font.measureText(left.c_str(), 0.187f * size, 0.187f * size);
    font.drawTextOutlined(left.c_str(),
                          f::Vector3{screen[0] - 10.0f * size - leftWidth, screen[1] - 0.22f * size * lineHeight, 0},
                          0.187f * size, 0.187f * size, grey, outline, 0.0f);
}

// Runs one frame. The early returns come before the camera is changed, so nothing needs restoring
// there, and time does not advance on such frames.
void RendererProgress::render(f::UINode* node, f::Matrix4& matrix, const float*)
{
    if (m_road == nullptr || node == nullptr || leaderfigure::partAt(m_parts[Body]) == nullptr) return;
    f::ShaderTable::release();
    const FlagCloth::Viewport rect = FlagCloth::computeViewport(*node, matrix);
    // Written as a negated test so that a NaN size is turned away as well.
    if (!(rect.width > 0.0f && rect.height > 0.0f)) return;
    m_viewport[0] = rect.left;
    m_viewport[1] = rect.top;
    m_viewport[2] = rect.width;
    m_viewport[3] = rect.height;
    const f::Camera outer = f::g_camera;
    f::g_camera.projection = f::perspectiveMatrix(f::g_screenMetrics.fovDegrees, rect.aspect,
                                                  f::g_screenMetrics.nearDistance, f::g_screenMetrics.farDistance);
    // Eye and target move together with the scroll, so the viewing angle stays the same all along
    // the road.
    f::g_camera.view = f::lookAtMatrix(f::Vector3{0.0f, 3.0f, 7.5f - m_scroll}, f::Vector3{0.0f, 0.0f, -m_scroll},
                                       f::Vector3{0.0f, 1.0f, 0.0f});
    // Kept after the global camera is restored, because camera() hands it to unprojectToPlane()
    // for turning screen points back into the world.
    m_camera = f::g_camera;
    f::GfxStateImpl& state = renderState();
    state.setViewport(static_cast<int32_t>(rect.left), static_cast<int32_t>(rect.top),
                      static_cast<int32_t>(rect.width), static_cast<int32_t>(rect.height));
    state.setCullMode(1);
    state.setDepthTest(1, true);
    state.setBlendMode(0);
    int32_t first = 0;
    int32_t last = -1;
    // Must come before the steps below, since the road decides which nodes are visible. The range
    // starts out empty in case the road sets nothing.
    m_road->draw(m_scroll, STEP, first, last);
    advance(first, last);
    // Follows advance() so that the screen anchors match the positions the figures have in this
    // frame.
    drawFigures(first, last);
    state.setCullMode(0);
    state.setDepthTest(0, false);
    state.resetViewport();
    state.clearDepth();
    f::ShaderTable::release();
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    m_sprites = SpriteCounts{};
    drawSeasonEnd(last);
    drawLabels(first, last);
    // Figures sent away are gone once they left the sky.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const Entry& e) { return e.motion == Removed && e.node >= first && e.node <= last; }),
                    m_entries.end());
    // Names come before badges, because drawNames() works out the scale, width and height that
    // drawBadges() places its sprites by.
    f::Draw2D::useShader(29);
    drawNames(first, last);
    f::Draw2D::useShader(13);
    drawBadges(first, last);
    f::g_camera = outer;
}


void RendererProgress::drawFigures(int32_t first, int32_t last)
{
    ResourceObject* body = leaderfigure::partAt(m_parts[Body]);
    ResourceObject* face = leaderfigure::partAt(m_parts[Face]);
    ResourceObject* hat = leaderfigure::partAt(m_parts[Hat]);
    ResourceObject* eyes = leaderfigure::partAt(m_parts[Eyes]);
    for (Entry& entry : m_entries) {
        if (entry.node < first || entry.node > last || body == nullptr) continue;
        float bent[3];
        float theta = 0.0f;
        // heightAnchor is added to the drum's radius, so the figure stands on top of its node, and
        // theta tilts it with the curve.
        bend(entry.position, entry.heightAnchor, bent, &theta);
        const float scale = kFigureScale * m_road->nodeScale(entry.node);
        // Our figure's centre is its origin: lifted by one, it stands on the point.
        const f::Matrix4 model = rm::translate(bent[0], bent[1], bent[2]) * rm::turnX(theta) *
                                 rm::turnY(m_road->nodeYaw(entry.node) + entry.spin) * rm::scale(scale) *
                                 rm::translate(0.0f, 1.0f, 0.0f);
        // Needs one of the bits in 0x60 and none of 4, 8 and 0x10, which have name colours of
        // their own in drawNames(). So 0x20 wears the ranked texture and 0x24 does not.
        const bool ranked = (entry.flags & 0x60) != 0 && (entry.flags & 0x1C) == 0;
        float head[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        leaderfigure::drawBody(*body, entry.player, m_set, model, scale, m_light, ranked ? m_ranked : nullptr,
                               head);
        // A point beside and above the figure where its name begins. It is stored in the entry,
        // and updateEntry() also reads it in the next frame to judge the volume of sounds.
        const float anchor[3] = {entry.position[0] + 0.6f * entry.heightFactor, bent[1] + 0.6f * entry.heightFactor,
                                 bent[2]};
        screenPoint(m_camera, m_viewport, anchor, entry.anchor);
        // Face, hat and eyes hang on the head matrix from drawBody(), so they follow the
        // animation.
        const f::Matrix4 attached = model * rm::fromArray(head) * rm::translate(0.0f, leaderfigure::FACE_HEIGHT, 0.0f);
        leaderfigure::drawHeadPart(face, leaderfigure::TOON_SLOT, attached, scale, m_light, nullptr);
        leaderfigure::drawHeadPart(hat, leaderfigure::TOON_SLOT, attached, scale, m_light, nullptr);
        leaderfigure::drawHeadPart(eyes, leaderfigure::TOON_SLOT,
                                   attached * rm::translate(0.0f, leaderfigure::EYES_HEIGHT - leaderfigure::FACE_HEIGHT, 0.0f),
                                   scale, m_light, nullptr);
    }
    // The chest markers (nothing while the chest models are missing).
    ResourceObject* chest = leaderfigure::partAt(m_parts[Chest]);
    ResourceObject* lid = leaderfigure::partAt(m_parts[Lid]);
    f::Texture* material = UnitResources::material(kMarkerMaterial);
    for (const Marker& m : m_markers) {
        if (!m.visible || m.node < first || m.node > last || chest == nullptr) continue;
        float at[3];
        m_road->nodePosition(m.node, at);
        const float place[3] = {at[0] + m.offset[0], at[1] + m.offset[1] + m.lift + m_road->nodeDrop(m.node),
                                at[2] + m.offset[2] - 0.04f};
        float bent[3];
        float theta = 0.0f;
        bend(place, 0.0f, bent, &theta);
        // The chest turns about the node's axis, but its origin lies 0.168 to the side. The lid's
        // own turn pivots on that origin, so it opens as if on a hinge there and not about the
        // middle.
        const f::Matrix4 root = rm::translate(bent[0], bent[1], bent[2]) * rm::turnX(theta) * rm::turnY(m.spin) *
                                rm::translate(-0.168f, 0.48f + m.hop, 0.0f) * rm::scale(0.08f, m.scaleY, 0.08f);
        leaderfigure::drawHeadPart(chest, kMarkerSlot, root, 0.08f, m_light, material);
        if (lid) leaderfigure::drawHeadPart(lid, kMarkerSlot, root * rm::turnZ(m.lid), 0.08f, m_light, material);
    }
}

void RendererProgress::drawLabels(int32_t first, int32_t last)
{
    f::BitmapFont& font = f::mainFont();
    if (!font.isLoaded()) return;
    const float lineHeight = static_cast<float>(font.header.lineHeight);
    const f::Color outline{0.0f, 0.0f, 0.0f, 1.0f};
    const f::Color grey{0.9f, 0.9f, 0.9f, 1.0f};
    const f::Color gold{1.0f, 0.85098f, 0.27058825f, 1.0f};
    const f::Color white{1.0f, 1.0f, 1.0f, 1.0f};
    // Text ending at x.
    auto text = [&](const char* value, float x, float y, float scale, const f::Color& colour) {
        const float width = font.measureText(value, scale, scale);
        font.drawTextOutlined(value, f::Vector3{x - width, y, 0}, scale, scale, colour, outline, 0.0f);
    };
    // Each label is laid out around its baseline y: title and banner above, arena name on it,
    // trophy count and icon below.
    for (const Label& label : m_labels) {
        if (label.node < first || label.node > last) continue;
        float screen[2];
        float size = 0.0f;
        if (!labelPoint(label.node, screen, size)) continue;
        // Far nodes draw their labels smaller, never under the readable floor:
        // the smallest line sets how much the whole label grows, so its lines
        // keep their spacing and never run into each other.
        float titleScale = 0.675f * 0.22f * size;
        float titleScaleY = titleScale;
        const float wanted = titleScale;
        f::Ui::makeReadable(font, titleScale, titleScaleY);
        // With size 0.5 the title wants 0.07425. If the readable floor doubles that, f goes from
        // 0.11 to 0.22, and the other lines grow by the same factor.
        const float f = 0.22f * size * (wanted > 0.0f ? titleScale / wanted : 1.0f);
        const float x = screen[0];
        const float y = screen[1] - f * lineHeight;
        text(arenaTitle(label.arena).c_str(), x - 10.0f * size, y - 0.64125f * f * lineHeight, 0.675f * f, grey);
        if (drawFrame(BANNER_FRAME, x, y - 10.0f * size, 20.0f * size, 20.0f * size)) ++m_sprites.banners;
        text(formatGroupedNumber(label.threshold), x - 35.0f * size, y + 1.1f * f * lineHeight, 0.85f * f, gold);
        drawFrame(TROPHY_FRAME, x - 17.5f * size, y + 1.5f * f * lineHeight, 35.0f * size, 35.0f * size);
        text(LogicStaticData::getArenaName(label.arena).c_str(), x, y, f, white);
    }
}

// Returns whether a sprite was drawn, and callers count only those. A missing atlas is passed over
// quietly, while a frame missing from a loaded atlas is reported once.
bool RendererProgress::drawFrame(int32_t frame, float x, float y, float w, float h)
{
    if (m_atlas == nullptr || m_atlas->texture == nullptr) return false;
    const f::Ui::AtlasFrames::Frame* record = m_atlas->frames.getFrame(frame);
    if (record == nullptr) {
        report(FramePastAtlas, "a road sprite's frame past the menu atlas is left out");
        return false;
    }
    const f::Ui::AtlasFrames::FrameUv uv = record->uv();
    f::Draw2D::drawSprite(m_atlas->texture, f::Vector3{x, y, 0.0f}, f::Size2{w, h}, f::UvRect{uv.u, uv.v, uv.du, uv.dv},
                          f::Color{1.0f, 1.0f, 1.0f, 1.0f}, 0.0f);
    return true;
}

// Keeps at most the first three of each list. A shorter list is copied whole, so the end is never
// passed.
void RendererProgress::setTopRanks(const std::vector<int64_t>& global, const std::vector<int64_t>& local)
{
    const std::vector<int64_t>* lists[2] = {&global, &local};
    for (int32_t i = 0; i < 2; ++i)
        m_topRanks[i].assign(lists[i]->begin(),
                             lists[i]->begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(lists[i]->size(), 3)));
}

// Gives 0 to 2 for a place in the list chosen by the player's flag, or -1 when the identity is not
// in it.
int32_t RendererProgress::rankOf(const Entry& entry) const
{
    const std::vector<int64_t>& top = m_topRanks[(entry.flags & GLOBAL_RANKED) != 0 ? 0 : 1];
    const auto found = std::find(top.begin(), top.end(), entry.identity);
    return found == top.end() ? -1 : static_cast<int32_t>(found - top.begin());
}

// Besides drawing, fills in each visible entry's label scale, width and height for drawBadges().
// They are set before the early exits, so badges have a sound place to go even when there is no
// name.
void RendererProgress::drawNames(int32_t first, int32_t last)
{
    const f::Color colours[4] = {{0.38431373f, 0.7411765f, 1.0f, 1.0f},
                                 {0.84313726f, 0.93333334f, 1.0f, 1.0f},
                                 {1.0f, 0.79607844f, 0.0f, 1.0f},
                                 {0.9607843f, 0.29411766f, 0.09803922f, 1.0f}};
    const float ui = f::g_screenMetrics.uiScale > 0.0f ? f::g_screenMetrics.uiScale : 1.0f;
    const f::UvRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    const f::Color black{0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        if (entry.node < first || entry.node > last || entry.motion == Removed) continue;
        const float s = clampScale((entry.position[2] + 12.0f + m_scroll) * 0.2f);
        entry.labelScale = s;
        entry.labelWidth = 8.0f * ui;
        entry.labelHeight = 0.0f;
        if (s <= 0.0f) continue;
        std::string name = entry.name;
        if (name.empty() && (entry.flags & 4) != 0)
            name = Localization::getTextByIndex(m_tutorialComplete ? 903 : 565).c_str();
        f::Texture* texture = name.empty() ? nullptr
                                           : f::DynamicTextCache::instance().getTexture(name, i == 0 ? 32.0f : 26.0f);
        if (texture == nullptr) continue;
        // The first matching flag decides: 4 comes before 8, then 0x10, then 0x60. A name without
        // any of them is white.
        const f::Color colour = (entry.flags & 4)    ? colours[0]
                                : (entry.flags & 8)   ? colours[1]
                                : (entry.flags & 0x10) ? colours[2]
                                : (entry.flags & 0x60) ? colours[3]
                                                        : f::Color{1.0f, 1.0f, 1.0f, 1.0f};
        // The cap applies before scaling and leaves the height alone, so a long name is squeezed:
        // 250 wide becomes 190 at scale 1.
        const float w = std::min(texture->width * ui, 190.0f) * s;
        const float h = texture->height * ui * s;
        // Left edge beside the anchor, top edge on it.
        const float x = entry.anchor[0] + 8.0f * ui + w * 0.5f;
        const float y = entry.anchor[1] + h * 0.5f;
        // Six black copies, shifted by one unit above and below, form the outline under the
        // coloured name.
        for (float dx : {-1.0f, 0.0f, 1.0f}) {
            for (float dy : {-1.0f, 1.0f}) {
                f::Draw2D::drawSprite(texture, f::Vector3{x + dx, y + dy, 0.0f}, f::Size2{w, h}, whole, black, 0.0f);
            }
        }
        f::Draw2D::drawSprite(texture, f::Vector3{x, y, 0.0f}, f::Size2{w, h}, whole, colour, 0.0f);
        entry.labelWidth = 8.0f * ui + w;
        entry.labelHeight = h;
    }
}

void RendererProgress::drawBadges(int32_t first, int32_t last)
{
    f::BitmapFont& font = f::mainFont();
    const float lineHeight = font.isLoaded() ? static_cast<float>(font.header.lineHeight) : 0.0f;
    const int32_t regular = static_cast<int32_t>(m_occupants.size()) - TOP_SLOTS;
    for (const Entry& entry : m_entries) {
        if (entry.node < first || entry.node > last || entry.motion == Removed) continue;
        const float s = entry.labelScale;
        if (s <= 0.0f) continue;
        const float X = entry.anchor[0];
        const float c = entry.anchor[1] + entry.labelHeight * 0.5f;
        const float W = entry.labelWidth;
        // Medals are left to the nodes below the top four, where a ranked player may stand among
        // the others.
        if ((entry.flags & 0x60) != 0 && entry.node < regular) {
            const int32_t r = rankOf(entry);
            // Medal frames run backwards from the first place's frame. A rank of -1 would give a
            // wrong frame, so r is tested before anything is drawn.
            const int32_t medal = ((entry.flags & GLOBAL_RANKED) != 0 ? GLOBAL_MEDAL_FRAME : LOCAL_MEDAL_FRAME) - r;
            if (r >= 0 && drawFrame(medal, X - 48.0f * s, c, 30.0f * s, 30.0f * s)) {
                ++m_sprites.medals;
                if (font.isLoaded()) {
                    const std::string number = std::to_string(r + 1);
                    const float scale = 0.12f * s;
                    const float width = font.measureText(number.c_str(), scale, scale);
                    font.drawText(number.c_str(),
                                  f::Vector3{X - 47.0f * s - width * 0.5f, c - 0.06f * s * lineHeight - 1.5f * s, 0},
                                  scale, scale, f::Color{1.0f, 1.0f, 1.0f, 1.0f}, 0.0f);
                    // Selects the sprite shader again after the text, for the pictures and arrows
                    // that follow.
                    f::Draw2D::useShader(13);
                }
            }
        }
        float arrowX = X + W + 19.0f * s;
        f::Texture* picture = entry.picture != 0 && m_pictures != nullptr ? m_pictures(entry.picture) : nullptr;
        if (picture != nullptr) {
            const float px = X + W + 30.0f * s;
            f::Draw2D::drawSprite(picture, f::Vector3{px, c, 0.0f}, f::Size2{40.0f * s, 40.0f * s},
                                  f::UvRect{0.0f, 0.0f, 1.0f, 1.0f}, f::Color{1.0f, 1.0f, 1.0f, 1.0f}, 0.0f);
            drawFrame(PICTURE_FRAME, px, c, 46.0f * s, 46.0f * s);
            ++m_sprites.pictures;
            // The arrow moves outwards to make room: 69 scaled units from the name's end with a
            // picture, 19 without.
            arrowX = px + 39.0f * s;
        }
        if (entry.arrow == 1 && drawFrame(ARROW_FRAMES[0], arrowX, c, 26.0f * s, 26.5f * s)) ++m_sprites.arrows;
        if (entry.arrow == 2 && drawFrame(ARROW_FRAMES[1], arrowX, c - 8.0f * s, 26.0f * s, 42.5f * s))
            ++m_sprites.arrows;
    }
}

std::string RendererProgress::arenaTitle(int32_t arena)
{
    // Arenas past the twelfth are the legendary ones, counted on from 1.
    char text[128];
    // The localized text is itself the format here, so it must take exactly one whole number.
    // Index 11 shows 12, and index 12 starts the second series at 1. Text over 127 bytes is cut.
    if (arena <= 11) {
        std::snprintf(text, sizeof text, Localization::getTextByIndex(1706).c_str(), arena + 1);
    } else {
        std::snprintf(text, sizeof text, "%s %d", Localization::getTextByIndex(1779).c_str(), arena - 11);
    }
    return text;
}

// The reverse of screenPoint(): turns a 2-D drawing point into a ray from the last rendered camera
// and finds where it meets a plane. Returns false, leaving out untouched, if nothing has a size
// yet or the ray runs along the plane.
bool unprojectToPlane(const RendererProgress& renderer, const float screen[2], const float planePoint[3],
                      const float planeNormal[3], float out[3])
{
    const f::Camera& camera = renderer.camera();
    const float* vp = renderer.viewport();
    // These values are divided by below, so a view without area or a projection without scale is
    // turned away first.
    if (!(vp[2] > 0.0f && vp[3] > 0.0f) || camera.projection.m[0] == 0.0f || camera.projection.m[5] == 0.0f)
        return false;
    const float ui = f::g_screenMetrics.uiScale > 0.0f ? f::g_screenMetrics.uiScale : 1.0f;
    // With a view 400 wide starting at 100 and a scale of 1, x 300 gives 0, the middle, and x 500
    // gives 1, the right edge.
    const float ndcX = (screen[0] / ui - vp[0]) / vp[2] * 2.0f - 1.0f;
    const float ndcY = 1.0f - (screen[1] / ui - vp[1]) / vp[3] * 2.0f;
    // The ray in view space, then turned back by the view's rotation.
    const float d[3] = {ndcX / camera.projection.m[0], ndcY / camera.projection.m[5], -1.0f};
    const float* v = camera.view.m;
    float dir[3];
    float eye[3];
    for (int i = 0; i < 3; ++i) {
        // Rᵀ: row i of R is column i of the view's upper 3 x 3.
        dir[i] = v[i * 4 + 0] * d[0] + v[i * 4 + 1] * d[1] + v[i * 4 + 2] * d[2];
        eye[i] = -(v[i * 4 + 0] * v[12] + v[i * 4 + 1] * v[13] + v[i * 4 + 2] * v[14]);
    }
    // Near zero the ray is parallel to the plane, and dividing by it would throw the point far
    // away or to infinity.
    const float denominator = dir[0] * planeNormal[0] + dir[1] * planeNormal[1] + dir[2] * planeNormal[2];
    if (std::fabs(denominator) < 1e-9f) return false;
    const float t = ((planePoint[0] - eye[0]) * planeNormal[0] + (planePoint[1] - eye[1]) * planeNormal[1] +
                     (planePoint[2] - eye[2]) * planeNormal[2]) /
                    denominator;
    for (int i = 0; i < 3; ++i) out[i] = eye[i] + t * dir[i];
    return true;
}

}  // namespace kv
