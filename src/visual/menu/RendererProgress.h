#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/Camera.h"
#include "engine/ui/UINode.h"
#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/AnimationSet.h"

namespace f {
class Texture;
namespace Ui {
struct AtlasDef;
}  // namespace Ui
}  // namespace f

namespace kv {

// The trophy road's nodes as the road renderer reads them: the progress
// path implements it. Positions are on the unbent road.
class ProgressRoad {
public:
    virtual ~ProgressRoad() = default;
    virtual int32_t nodeCount() const = 0;
    virtual void nodePosition(int32_t node, float out[3]) const = 0;
    virtual float nodeYaw(int32_t node) const = 0;
    virtual float nodeScale(int32_t node) const = 0;
    // The node's drop (its height offset while it reveals) and the height
    // above it where figures and markers stand.
    virtual float nodeDrop(int32_t node) const = 0;
    virtual float nodeTop(int32_t node) const = 0;
    // The point its arena label hangs from; false without one.
    virtual bool labelAnchor(int32_t node, float out[3]) const = 0;
    // Where the road shows progress chest `marker`'s reward; false when it
    // shows none. Removing takes it off the road.
    virtual bool rewardItem(int32_t marker, float out[3]) const = 0;
    virtual void removeRewardItem(int32_t marker) = 0;
    // Draws the road bent for this scroll; the visible nodes [first, last].
    virtual void draw(float scroll, float dt, int32_t& first, int32_t& last) = 0;
};

// A straight road generated for a node count: nodes two apart down the z
// axis, an arena label beside each, no rewards, nothing of its own drawn;
// it shows the ten nodes ahead of the scroll. What the road's figures stand
// on until the progress path is loaded.
class StraightProgressRoad : public ProgressRoad {
public:
    explicit StraightProgressRoad(int32_t nodes) : m_nodes(nodes) {}
    int32_t nodeCount() const override { return m_nodes; }
    void nodePosition(int32_t node, float out[3]) const override;
    float nodeYaw(int32_t) const override { return 0.0f; }
    float nodeScale(int32_t) const override { return 1.0f; }
    float nodeDrop(int32_t) const override { return 0.0f; }
    float nodeTop(int32_t) const override { return 0.3f; }
    bool labelAnchor(int32_t node, float out[3]) const override;
    bool rewardItem(int32_t, float[3]) const override { return false; }
    void removeRewardItem(int32_t) override {}
    void draw(float scroll, float dt, int32_t& first, int32_t& last) override;

private:
    int32_t m_nodes;
};

// The trophy road's figures: the players' leaders standing on the node of
// their trophies (jumping when it changes, the top four on the last four
// nodes), the progress-chest markers hopping where a chest waits, and the
// arena titles. One renderer for the program; it draws the road through
// its ProgressRoad.
class RendererProgress : public f::UINodeCustomRenderer {
public:
    static constexpr int32_t MAX_MARKERS = 64;
    static constexpr int32_t TOP_SLOTS = 4;
    static constexpr int32_t TROPHIES_PER_NODE = 25;
    static constexpr float STEP = 1.0f / 60.0f;
    static constexpr float DRUM_RADIUS = 7.0f;
    static constexpr float BEND = 0.09f;
    static constexpr int32_t JUMP_SOUND = 117;
    static constexpr int32_t LANDING_SOUND = 118;

    enum Motion : uint8_t { Standing = 0, Leaving = 1, Jumping = 2, Removed = 3 };
    enum Fault { ShortRoad = 0, ManyChests = 1, LabelPastRoad = 2, FramePastAtlas = 3, SeasonTooLong = 4, FaultCount = 5 };
    // "UI:Menu" frames of the road's sprites.
    // Ranked bits of a player: 0x20 in the global top ten, 0x40 in the
    // local one; their medals are the leaderboard's (minus the rank).
    static constexpr int32_t GLOBAL_RANKED = 0x20;
    static constexpr int32_t LOCAL_RANKED = 0x40;
    static constexpr int32_t GLOBAL_MEDAL_FRAME = 280;
    static constexpr int32_t LOCAL_MEDAL_FRAME = 277;
    static constexpr int32_t PICTURE_FRAME = 302;
    static constexpr int32_t ARROW_FRAMES[2] = {392, 347};
    static constexpr int32_t BANNER_FRAME = 351;
    static constexpr int32_t TROPHY_FRAME = 273;

    struct Player {
        int64_t identity = 0;
        std::string name;
        int32_t trophies = 0;
        int32_t picture = 0;
        int32_t arrow = -1;
        int32_t flags = 1;
        static Player of(int64_t identity, int32_t trophies, std::string name, int32_t flags)
        {
            Player p;
            p.identity = identity;
            p.trophies = trophies;
            p.name = std::move(name);
            p.flags = flags;
            return p;
        }
        bool operator==(const Player&) const = default;
    };
    struct Entry {
        int64_t identity = 0;
        int32_t node = 0;
        int32_t previousNode = -1;
        int32_t picture = 0;
        int32_t arrow = -1;
        uint8_t motion = Standing;
        float position[3] = {0.0f, 0.0f, 0.0f};
        float velocity = 0.0f;
        float anchor[2] = {0.0f, 0.0f};
        float moveTime = 0.0f;
        float heightFactor = 0.28f;
        std::string name;
        AnimationPlayer player;
        float spin = 0.0f;
        float heightAnchor = 0.0f;
        int32_t flags = 4;
        int32_t lastSound = -1;  // the last sound it started (-1 none)
        // The name label's width (with its gap), height and scale of the
        // last draw: the badges line up beside it.
        float labelWidth = 0.0f;
        float labelHeight = 0.0f;
        float labelScale = 0.0f;
    };
    struct Marker {
        bool visible = true;
        float flyOff = 0.0f;
        float spin = 0.0f;
        float offset[3] = {-0.86f, -0.168f, 0.0f};
        int32_t node = 0;
        int32_t threshold = 0;
        float loopTime = 0.0f;
        float loopLength = 8.0f;
        float hop = 0.0f;
        float hopVelocity = 0.0f;
        float lid = 0.0f;
        float lift = 0.0f;
        float scaleY = 0.08f;
        bool reached = false;
    };
    struct Label {
        int32_t arena = 0;
        int32_t node = 0;
        int32_t threshold = 0;
    };

    RendererProgress();
    ~RendererProgress() override;

    // The road and its progress chests' and arenas' trophy thresholds;
    // seed: the figures' idle clips and drop-in delays. Chests past 64 and
    // arenas past the road are left out (each fault reported once).
    void start(ProgressRoad* road, const std::vector<int32_t>& chestThresholds,
               const std::vector<int32_t>& arenaThresholds, uint32_t seed);
    // The same from the static data's progress chests and arenas.
    void startFromStaticData(ProgressRoad* road, uint32_t seed);
    void stop();
    bool started() const { return m_road != nullptr; }

    // The first player is the local one; every later one a friend or clan
    // mate. Ignored before start.
    void setPlayers(const std::vector<Player>& players);
    void markerFlyOff(int32_t index);
    // Hides the markers of collected chests (their reward leaves the road).
    void refreshCollected(const std::vector<bool>& collected);
    void setLocalTrophies(int32_t trophies) { m_localTrophies = trophies; }
    void setScroll(float scroll) { m_scroll = scroll; }
    // The season's remaining seconds, shown above the road's last node (the
    // hub's season timer sets it every frame; NO_SEASON until it does).
    static constexpr int32_t NO_SEASON = -2147483647 - 1;
    // A season ending more than a year away is not believed: nothing is
    // shown (reported once).
    static constexpr int32_t LONGEST_SEASON = 366 * 86400;
    void setSeasonSecondsLeft(int32_t seconds);
    // True once after every 300 frames that showed the road's end with the
    // season over: the hub asks the server again then.
    bool takeSeasonRefresh();
    // A nameless local player is called by the tutorial's end text after it.
    void setTutorialComplete(bool complete) { m_tutorialComplete = complete; }
    // The first three players of the global and the local leaderboard: a
    // ranked figure below the top nodes wears its medal.
    void setTopRanks(const std::vector<int64_t>& global, const std::vector<int64_t>& local);
    const std::vector<int64_t>& topRanks(bool global) const { return m_topRanks[global ? 0 : 1]; }
    // What the last frame drew of the sprites (for tests): medals, pictures,
    // arrows, and the arena labels' banners.
    struct SpriteCounts {
        int32_t medals = 0;
        int32_t pictures = 0;
        int32_t arrows = 0;
        int32_t banners = 0;
    };
    const SpriteCounts& spriteCounts() const { return m_sprites; }
    // Where the players' pictures come from: the texture of a picture id,
    // null while it is not there. Without one no picture is drawn.
    using PictureLookup = f::Texture* (*)(int32_t picture);
    void setPictureLookup(PictureLookup lookup) { m_pictures = lookup; }

    // One frame's motion of the figures and markers on the nodes
    // [first, last] without drawing.
    void advance(int32_t first, int32_t last);
    void render(f::UINode* node, f::Matrix4& matrix, const float colour[4]) override;

    // "Arena 3", "Legendary Arena 2": arena j's title on the road.
    static std::string arenaTitle(int32_t arena);
    // A road point raised by h, bent over the drum; its turn about x.
    void bend(const float point[3], float h, float out[3], float* angle) const;
    const std::vector<Entry>& entries() const { return m_entries; }
    const std::vector<Marker>& markers() const { return m_markers; }
    const std::vector<Label>& labels() const { return m_labels; }
    int32_t localNode() const { return m_localNode; }
    float clock() const { return m_clock; }
    int32_t reports(Fault fault) const { return m_reports[fault]; }
    // The camera matrices and the viewport (left, top, width, height) of
    // the last draw, for picking.
    const f::Camera& camera() const { return m_camera; }
    const float* viewport() const { return m_viewport; }

private:
    int32_t nodeOfTrophies(int32_t trophies) const;
    void placeLocal(const Player& player, int32_t node);
    void placeOther(const Player& player, int32_t node);
    void place(const Player& player, int32_t node);
    Entry* entryOf(int64_t identity);
    void sendAway(int64_t identity);
    void updateEntry(Entry& entry);
    void updateMarkers(int32_t first, int32_t last);
    void report(Fault fault, const char* detail);
    uint32_t random();
    void drawFigures(int32_t first, int32_t last);
    void drawLabels(int32_t first, int32_t last);
    void drawNames(int32_t first, int32_t last);
    void drawBadges(int32_t first, int32_t last);
    // An atlas frame centred at (x, y), w x h; a frame the atlas lacks is
    // left out (reported once).
    bool drawFrame(int32_t frame, float x, float y, float w, float h);
    int32_t rankOf(const Entry& entry) const;
    void drawSeasonEnd(int32_t last);
    // A node's label point on screen and its size; false when not shown.
    bool labelPoint(int32_t node, float screen[2], float& size) const;

    ProgressRoad* m_road = nullptr;
    float m_scroll = 0.0f;
    float m_light[3] = {0.7022469f, 0.7022469f, -0.117041148f};
    std::vector<Marker> m_markers;
    std::vector<Label> m_labels;
    std::vector<int64_t> m_occupants;
    std::vector<Entry> m_entries;
    int32_t m_localNode = -1;
    int64_t m_localIdentity = 0;
    int32_t m_localTrophies = 0;
    bool m_tutorialComplete = false;
    int32_t m_seasonSeconds = NO_SEASON;
    int32_t m_seasonOverFrames = 0;
    int32_t m_seasonRefreshes = 0;
    float m_clock = 0.0f;
    uint32_t m_seed = 1;
    AnimationSet m_set;
    // The catalogue's leader body, face, hat and eyes and the marker's chest
    // and lid, found at start (-1: missing).
    enum Part { Body, Face, Hat, Eyes, Chest, Lid, PartCount };
    int32_t m_parts[PartCount] = {-1, -1, -1, -1, -1, -1};
    f::Texture* m_ranked = nullptr;
    f::Ui::AtlasDef* m_atlas = nullptr;
    int32_t m_reports[FaultCount] = {0, 0, 0, 0, 0};
    std::vector<int64_t> m_topRanks[2];  // global, local
    PictureLookup m_pictures = nullptr;
    SpriteCounts m_sprites;
    f::Camera m_camera;
    float m_viewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The screen point (UI units, y down) through the renderer's last camera
// as a ray, met with the plane; false when the ray runs along it.
bool unprojectToPlane(const RendererProgress& renderer, const float screen[2], const float planePoint[3],
                      const float planeNormal[3], float out[3]);

}  // namespace kv
