/*
 * Runs the hub's trophy road page, turning frames and touches into road scroll, taps and service
 * calls. Each update first refreshes the players, then moves the scroll, and last hands chests,
 * trophies, season time and the scroll to the renderer. Players, ranks and chests are compared
 * with the copies handed over last, so unchanged lists are not sent again. A touch is projected
 * onto the ground to drag the road; its targets are picked at touch down and acted on at touch up,
 * unless the finger travelled too far. The renderer starts only over a path that has nodes, and
 * the player and chest updates wait for that start.
 */
#include "screens/progress/UINodeItemProgress.h"

#include <algorithm>
#include <cmath>

#include "foundation/data/tables/LogicArenaData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "online/services/LeaderBoard.h"
#include "online/social/SocialData.h"
#include "online/social/SocialReceivers.h"
#include "online/web/PictureTextures.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/progress/ProgressPath.h"

namespace kv {

namespace {

// The renderer's scroll is the page position minus this: position 10 is drawn at scroll 7. Each
// setScroll call here and the projection use the same offset, so they have to change together.
constexpr float kScrollAhead = 3.0f;
constexpr int32_t kSeasonArena = 21;
// The collect result that leads to the chest confirmation popup instead of ending the tap.
constexpr int32_t kLockedChest = 4;
constexpr int32_t kChestConfirmText = 1002;
// The hub's refresh bit that asks the leaderboards (and the season) again.
constexpr uint32_t SeasonRefresh = 0x200000;

// Squared, to spare the root: the limits it is compared with are squares too, so PlayerReach2 of
// 4.0 means a reach of 2 units.
float distance2(const float a[3], const float b[3])
{
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    const float dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// A node's drawn place (its last world matrix's translation).
void worldPoint(const ProgressPath::Node& node, float out[3])
{
    out[0] = node.world[12];
    out[1] = node.world[13];
    out[2] = node.world[14];
}

}  // namespace

// The path is kept by pointer and unloaded by the node's destructor, so it has to outlive the
// node. A path that already holds nodes is used as it stands and not read again.
UINodeItemProgress* UINodeItemProgress::create(const f::UINode& place, ProgressPath& path)
{
    auto* node = new UINodeItemProgress();
    node->copyFrom(place);
    node->m_path = &path;
    node->flags = (node->flags | f::UINode::Touchable) & ~f::UINode::Hidden;
    if (path.nodeCount() == 0) path.load();
    // A refused road leaves the page empty: nothing to stand on or tap.
    if (path.nodeCount() > 0) {
        node->m_renderer.startFromStaticData(&path, 1u);
        node->m_renderer.setPictureLookup(&Online::pictureTexture);
        node->setCustomRenderer(&node->m_renderer);
        // The road runs towards negative z and positions are its negation: a last node at z = -100
        // gives a limit of 99.
        node->m_limit = path.scrollLimit().first;
        // Comes after the renderer's start, since refreshPlayers does nothing before it.
        node->placePlayers();
    }
    return node;
}

UINodeItemProgress::~UINodeItemProgress()
{
    // The renderer draws from the path's nodes, so it stops before they are unloaded.
    m_renderer.stop();
    if (m_path != nullptr) m_path->unload();
}

std::vector<RendererProgress::Player> UINodeItemProgress::roadPlayers(const std::vector<SocialPlayer>& players)
{
    std::vector<RendererProgress::Player> out;
    out.reserve(players.size());
    for (const SocialPlayer& p : players) {
        RendererProgress::Player player;
        player.identity = p.playerId;
        player.name = p.name;
        player.trophies = p.score;
        player.picture = p.picture;
        // Only states 1 and 2 have a mark; any other status becomes -1.
        player.arrow = p.status == 1 || p.status == 2 ? p.status : -1;
        player.flags = p.sources;
        out.push_back(player);
    }
    return out;
}

std::vector<int64_t> UINodeItemProgress::topThree(bool global)
{
    // The top-ten list whose players carry the road's ranked bit.
    const int32_t bit = global ? RendererProgress::GLOBAL_RANKED : RendererProgress::LOCAL_RANKED;
    std::vector<int64_t> ids;
    for (int32_t source = 0; source < SocialData::SOURCE_COUNT; ++source) {
        if (SocialData::SOURCE_BITS[source] != bit) continue;
        const std::vector<SocialPlayer>& list = SocialData::source(source);
        // Takes the first entries as they stand, without sorting, so the source has to be in rank
        // order. A list of two gives two ids.
        for (size_t i = 0; i < list.size() && i < 3; ++i) ids.push_back(list[i].playerId);
    }
    return ids;
}

bool UINodeItemProgress::refreshPlayers()
{
    if (!m_renderer.started()) return false;
    // Pending social changes are applied before the ranks and the merged list are read below, so
    // both come from the rebuilt data.
    refreshSocialPlayers();
    std::vector<int64_t> ranks[2] = {topThree(true), topThree(false)};
    if (ranks[0] != m_ranks[0] || ranks[1] != m_ranks[1]) {
        // The renderer gets the ranks before they are moved into the members, as the move leaves
        // the local vectors without their content.
        m_renderer.setTopRanks(ranks[0], ranks[1]);
        m_ranks[0] = std::move(ranks[0]);
        m_ranks[1] = std::move(ranks[1]);
    }
    std::vector<RendererProgress::Player> players = roadPlayers(SocialData::mergedPlayers());
    // Before the social list arrives the player stands there alone.
    if (players.empty() && screenServices().hasHome())
        players.push_back(RendererProgress::Player::of(0, screenServices().trophies(), "", 4));
    // An unchanged list is still handed over while the local player has no node; otherwise he
    // could stay off the road until somebody's data changed.
    if (players == m_players && m_renderer.localNode() >= 0) return false;
    m_renderer.setPlayers(players);
    m_players = std::move(players);
    return true;
}

// The result of refreshPlayers is ignored on purpose of the return value: it is also false when
// nothing changed. Whether the local player has a node is what counts.
bool UINodeItemProgress::placePlayers()
{
    refreshPlayers();
    return m_renderer.localNode() >= 0;
}

void UINodeItemProgress::setPosition(float position)
{
    m_position = position;
    // Ends a running fling, which would otherwise carry the road on from the new place.
    m_velocity = 0.0f;
    m_renderer.setScroll(m_position - kScrollAhead);
}

void UINodeItemProgress::update(float dt)
{
    if (m_path == nullptr) return;
    // The home may arrive after the hub loaded: the road then starts at the
    // player's node.
    if (m_renderer.started() && m_renderer.localNode() < 0) {
        // scrollToCurrentNode calls update again with a step of 0. The local node is known by
        // then, so the inner call takes the other branch and the recursion ends there.
        if (placePlayers()) scrollToCurrentNode();
    } else {
        // Friends, clan mates and their marks change while the road shows.
        refreshPlayers();
    }
    // Counts the frames since the last move event; touchMove divides its travel by this.
    if (m_dragging) ++m_moveFrames;
    if (!m_dragging) {
        // Velocity is kept per sixtieth of a second. A step of 1/30 s counts as 2 frames: the road
        // moves by twice the velocity, which then falls to 0.92 squared, about 85%.
        const float frames = dt * 60.0f;
        m_position += m_velocity * frames;
        m_velocity *= std::pow(0.92f, frames);
        // Past an end the road springs back.
        const float bound = std::clamp(m_position, 0.0f, std::max(m_limit, 0.0f));
        if (bound != m_position) {
            // Closes the same share of the overshoot per time at any frame rate: about 11% in 1/60
            // s, all but a thousandth in one second.
            m_position += (bound - m_position) * (1.0f - std::pow(0.001f, dt));
            m_velocity = 0.0f;
        }
    }
    if (m_renderer.started()) {
        std::vector<bool> collected = screenServices().collectedProgressChests();
        if (collected != m_collected) {
            m_renderer.refreshCollected(collected);
            m_collected = std::move(collected);
        }
    }
    m_path->updateBob(dt);
    ScreenServices& services = screenServices();
    m_renderer.setLocalTrophies(services.trophies());
    m_renderer.setTutorialComplete(services.tutorialComplete());
    // The season's end is what the leaderboards' countdown says, once a
    // list has started it.
    const int32_t ticks = LeaderBoardTimer::getRemainingTicks();
    // Zero ticks has two meanings: with an end value set the season is over and 0 seconds are
    // handed on, without one no countdown has begun and NO_SEASON is.
    m_renderer.setSeasonSecondsLeft(ticks > 0 || LeaderBoardTimer::getEndValue() >= 0
                                        ? ticks / LeaderBoardTimer::TICKS_PER_SECOND
                                        : RendererProgress::NO_SEASON);
    // Past the season's end the road asks for the leaderboards again.
    if (m_renderer.takeSeasonRefresh()) {
        webProfile().flags |= static_cast<int32_t>(SeasonRefresh);
    }
    m_path->setCurrentNode(m_renderer.localNode());
    m_renderer.setScroll(m_position - kScrollAhead);
}

void UINodeItemProgress::scrollToCurrentNode()
{
    if (m_path == nullptr || m_path->nodeCount() == 3) return;
    float at[3];
    // A local player without a node counts as standing on node 0. Positions are negated depths, so
    // a node at z = -40 gives position 40.
    m_path->nodePosition(std::max(m_renderer.localNode(), 0), at);
    setPosition(-at[2]);
    // A zero step moves nothing but hands the scroll and the current data to the renderer at once,
    // without waiting for the next frame.
    update(0.0f);
}

void UINodeItemProgress::startReveal()
{
    if (m_path != nullptr) m_path->startRevealAnimation(std::max(m_renderer.localNode(), 0));
}

bool UINodeItemProgress::project(float x, float y, float out[3]) const
{
    const float screen[2] = {x, y};
    const float plane[3] = {0.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    if (!unprojectToPlane(m_renderer, screen, plane, up, out)) return false;
    // Relative to the camera, so a scroll during the drag does not count
    // as finger travel.
    out[2] += m_position - kScrollAhead;
    return true;
}

// Markers come first and end the search, then nodes, then players. Only things drawn last time can
// be hit, because their places are read from the world matrices of that draw.
UINodeItemProgress::Targets UINodeItemProgress::pick(float x, float y) const
{
    Targets t;
    if (m_path == nullptr) return t;
    const auto& nodes = m_path->nodes();
    const int32_t count = static_cast<int32_t>(nodes.size());
    // The road is bent: each thing is met on the level it was drawn at.
    const float screen[2] = {x, y};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    // Meets the touch's ray with a level plane at the target's own height, so the distance
    // measured afterwards lies within that plane.
    auto hitAt = [&](const float p[3], float out[3]) {
        const float plane[3] = {0.0f, p[1], 0.0f};
        return unprojectToPlane(m_renderer, screen, plane, up, out);
    };
    const auto& markers = m_renderer.markers();
    for (size_t i = 0; i < markers.size(); ++i) {
        const RendererProgress::Marker& m = markers[i];
        // The node index is checked against the count before it is used. A marker that is flying
        // off can no longer be tapped.
        if (!m.visible || m.flyOff > 0.0f || m.node < 0 || m.node >= count || !nodes[static_cast<size_t>(m.node)].drawn)
            continue;
        const ProgressPath::Node& node = nodes[static_cast<size_t>(m.node)];
        float p[3];
        worldPoint(node, p);
        p[0] += m.offset[0];
        p[1] += m.offset[1];
        p[2] += m.offset[2];
        float at[3];
        if (hitAt(p, at) && distance2(p, at) < MarkerReach2) {
            t.marker = static_cast<int32_t>(i);
            return t;
        }
    }
    // The first tappable node the point hits: near its centre, or inside its
    // box, measured across the road and deep away from the camera. A
    // pedestal's box reaches far behind it, where its arena's title stands.
    for (int32_t i = 0; i + 3 < count; ++i) {
        const ProgressPath::Node& node = nodes[static_cast<size_t>(i)];
        if ((node.kind != ProgressPath::Tile && node.kind != ProgressPath::Pedestal) || !node.drawn) continue;
        float p[3];
        worldPoint(node, p);
        float at[3];
        if (!hitAt(p, at)) continue;
        const float across = at[0] - p[0];
        const float deep = p[2] - at[2];
        const float s = node.scale[0];
        const float reach = NodeReach * s;
        // Width grows with the node's scale, depth does not. At scale 1 a pedestal is hit from 2
        // left to 2 right and up to 10 behind, a tile from 0 to 3 across and up to 1.2 behind.
        const bool inBox = node.kind == ProgressPath::Pedestal
                               ? across >= -2.0f * s && across <= 2.0f * s && deep >= -2.0f && deep <= 10.0f
                               : across >= 0.0f && across <= 3.0f * s && deep >= -1.0f && deep <= 1.2f;
        if (across * across + deep * deep < reach * reach || inBox) {
            t.node = i;
            break;
        }
    }
    // Node count - 4 is the last one the loop above can return. Players are searched there as
    // well, because tap may prefer a player to the season end at that node.
    if (t.node < 0 || t.node == count - 4) {
        // The players are met at the height they stand on their nodes.
        float nearest = PlayerReach2;
        const auto& entries = m_renderer.entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            const int32_t n = entries[i].node;
            if (n < 0 || n >= count || !nodes[static_cast<size_t>(n)].drawn) continue;
            const ProgressPath::Node& node = nodes[static_cast<size_t>(n)];
            float p[3];
            worldPoint(node, p);
            p[1] += node.anchor;
            float at[3];
            if (!hitAt(p, at)) continue;
            const float d = distance2(p, at);
            // Starting from the reach itself makes it the limit, and the strict comparison keeps
            // the earlier entry when two are equally near.
            if (d < nearest) {
                nearest = d;
                t.player = static_cast<int32_t>(i);
            }
        }
    }
    return t;
}

bool UINodeItemProgress::touchDown(int32_t, float x, float y, float)
{
    m_targets = Targets{};
    m_moved = false;
    m_dragging = false;
    float p[3];
    // A touch that meets no ground is still taken, but the drag stays off, so touchMove ignores it
    // and the release finds no targets.
    if (m_path == nullptr || !project(x, y, p)) return true;
    std::copy(p, p + 3, m_start);
    std::copy(p, p + 3, m_previous);
    m_dragging = true;
    m_velocity = 0.0f;
    m_moveFrames = 0;
    // Picked now, as the drag and a late fling would move the road under the finger before the
    // release.
    m_targets = pick(x, y);
    notifyListener(f::UIFunctorBase::Down);
    return true;
}

bool UINodeItemProgress::touchMove(int32_t, float x, float y, float, float, float)
{
    float p[3];
    if (!m_dragging || !project(x, y, p)) return true;
    // Measured from the start point, not the last move, so that slow travel adds up. Once
    // exceeded, returning to the start does not bring the tap back.
    if (!m_moved && distance2(p, m_start) > TapDistance2) {
        m_moved = true;
        m_targets = Targets{};
    }
    const float dz = p[2] - m_previous[2];
    // Not clamped here: the road may be pulled past an end, and update springs it back after the
    // release.
    m_position += dz;
    // Moves arrive at their own pace: the fling keeps the travel per frame.
    m_velocity = m_velocity * 0.5f + 0.5f * dz / static_cast<float>(std::max(m_moveFrames, 1));
    m_moveFrames = 0;
    std::copy(p, p + 3, m_previous);
    m_renderer.setScroll(m_position - kScrollAhead);
    return true;
}

bool UINodeItemProgress::touchUp(int32_t, float, float)
{
    const Targets targets = m_targets;
    m_targets = Targets{};
    m_dragging = false;
    if (!m_moved) tap(targets);
    notifyListener(f::UIFunctorBase::Up);
    return true;
}

bool UINodeItemProgress::touchCancel(int32_t, float, float)
{
    // Clears the targets without a tap. The velocity stays, so the road glides on as after a
    // release.
    m_targets = Targets{};
    m_dragging = false;
    return false;
}

void UINodeItemProgress::tap(const Targets& targets)
{
    ScreenServices& services = screenServices();
    auto openPlayer = [&]() {
        const auto& entries = m_renderer.entries();
        // Checked again at the release, since update may have handed the renderer another player
        // list after the touch went down.
        if (targets.player < 0 || targets.player >= static_cast<int32_t>(entries.size())) return false;
        services.openPlayerInfo(entries[static_cast<size_t>(targets.player)].identity);
        return true;
    };
    if (targets.node >= 0) {
        const int32_t trophies = targets.node * RendererProgress::TROPHIES_PER_NODE;
        const int32_t arena = LogicStaticData::getArenaForScore(trophies);
        const LogicArenaData* data = LogicStaticTables::getArena(arena);
        // The comparison is strict: a node exactly at the arena's threshold still opens the arena,
        // the nodes beyond it a player or the season end.
        if (arena == kSeasonArena && data != nullptr && data->m_neededPoints < trophies) {
            if (!openPlayer()) services.openSeasonEnd();
            return;
        }
        services.openArenaInfo(arena);
        return;
    }
    if (targets.marker >= 0) {
        const int32_t code = services.collectProgressChest(targets.marker);
        // Other result codes need nothing more from the page. The marker's index is also the
        // chest's index, both in the collect call and in the popup's request.
        if (code == kLockedChest && services.hasHome()) {
            ChestConfirmRequest request;
            request.mode = 102;
            request.values[0] = 9;
            request.values[1] = 8;
            request.values[2] = targets.marker;
            request.values[3] = 0;
            request.text = Localization::getTextByIndex(kChestConfirmText).c_str();
            services.openChestConfirm(request);
        }
        return;
    }
    openPlayer();
}

}  // namespace kv
