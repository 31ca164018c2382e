#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/UINode.h"
#include "visual/menu/RendererProgress.h"

namespace kv {

class ProgressPath;
struct SocialPlayer;

// The hub's trophy road page (UI type 16): the road renderer over the
// progress path, scrolled by dragging with inertia; a tap on a node opens
// its arena's information (the road's end: the season end), on a reward
// marker collects its progress chest, elsewhere opens the nearest player's
// profile.
class UINodeItemProgress : public f::UINode {
public:
    static constexpr int32_t TypeId = 16;
    static constexpr float TapDistance2 = 0.4f;
    static constexpr float MarkerReach2 = 1.5f;
    static constexpr float NodeReach = 1.7f;
    static constexpr float PlayerReach2 = 4.0f;

    // Takes the geometry of place (which stays where it is) and starts the
    // road renderer over path.
    static UINodeItemProgress* create(const f::UINode& place, ProgressPath& path);
    ~UINodeItemProgress() override;

    const char* getTypeName() const override { return "PProgress"; }
    int32_t getType() const override { return TypeId; }
    void update(float dt) override;
    bool touchDown(int32_t id, float x, float y, float pressure) override;
    bool touchUp(int32_t id, float x, float y) override;
    bool touchMove(int32_t id, float x, float y, float dx, float dy, float pressure) override;
    bool touchCancel(int32_t id, float x, float y) override;
    bool canDraw() const override { return true; }

    void scrollToCurrentNode();
    void startReveal();
    // The scroll's far end (the hub sets it from the road on enter).
    void setLimit(float limit) { m_limit = limit; }
    void setPosition(float position);
    float position() const { return m_position; }
    float limit() const { return m_limit; }
    RendererProgress& renderer() { return m_renderer; }
    ProgressPath& path() { return *m_path; }

    // What a touch at a screen point (UI units) hits: a reward marker, a
    // node, or the player standing nearest (-1 each for none).
    struct Targets {
        int32_t node = -1;
        int32_t marker = -1;
        int32_t player = -1;
    };
    Targets pick(float x, float y) const;
    const Targets& targets() const { return m_targets; }
    // A tap's action: a node's arena information (past the last arena's
    // threshold the season end), a marker's chest, a player's profile.
    void tap(const Targets& targets);

    // The social list as the road's players: the own avatar first, the
    // lists' bits as the figures' flags, the online state as the mark beside
    // the name (1 online, 2 in battle).
    static std::vector<RendererProgress::Player> roadPlayers(const std::vector<SocialPlayer>& players);
    // The first three of the global or the local top-ten list.
    static std::vector<int64_t> topThree(bool global);
    // Applies a pending social rebuild and hands the road what changed;
    // true when the road got new players.
    bool refreshPlayers();

private:
    // Hands the social players (the local one alone before they arrive) to
    // the renderer; true once the local player stands on the road.
    bool placePlayers();
    bool project(float x, float y, float out[3]) const;

    RendererProgress m_renderer;
    ProgressPath* m_path = nullptr;
    float m_position = 0.0f;
    float m_velocity = 0.0f;
    float m_limit = 1.0f;
    bool m_dragging = false;
    bool m_moved = false;
    float m_start[3] = {0.0f, 0.0f, 0.0f};
    float m_previous[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_moveFrames = 0;
    Targets m_targets;
    std::vector<bool> m_collected;
    // What the road was handed last.
    std::vector<RendererProgress::Player> m_players;
    std::vector<int64_t> m_ranks[2];
};

}  // namespace kv
