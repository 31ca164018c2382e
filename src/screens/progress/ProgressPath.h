#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "visual/menu/RendererProgress.h"

namespace f {
class Texture;
}  // namespace f

namespace kv {

// One 52-byte record of the road file, as read.
struct RoadRecord {
    int32_t parent = 0;
    int32_t kind = 0;
    uint32_t model = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};  // z already back from the file's z + 1
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
};

// The road file's records in file order, refused whole (false, with the
// reason) for counts that are negative or run past the bytes, parents that
// name no main node before them, or fewer than four main nodes. A file
// whose first count is below 1 holds no road: true with no records.
bool parseRoadFile(const uint8_t* bytes, size_t size, std::vector<RoadRecord>& out, std::string& error);

// The hub's 3D trophy road: tiles, pedestals and their decorations along
// the depth axis, bobbing, dropping in after a battle, drawn bent over the
// road renderer's drum. Node i is reached at i x 25 trophies.
class ProgressPath : public ProgressRoad {
public:
    static constexpr const char* FILE = "/level/progress_path.bin";
    static constexpr int32_t RECORD_SIZE = 52;
    enum Kind : uint8_t { Tile = 0, Piece = 1, SharedAttachment = 2, Pedestal = 3, RewardAnchor = 4, Attachment = 5 };

    struct Node {
        uint8_t kind = 0;
        bool variants = false;
        uint16_t index = 0;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        float scale[3] = {1.0f, 1.0f, 1.0f};
        std::vector<Node> attached;
        int32_t model = -1;  // -1: not in the catalogue, draws nothing
        std::string texture;
        f::Texture* sprite = nullptr;
        float figureScale = 1.0f;
        float drop = 0.0f;
        float dropVelocity = 0.0f;
        float revealDelay = 0.0f;
        float anchor = 0.3f;
        float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        bool drawn = false;
    };

    // Catalogue index of a model hash, -1 for none (the application's
    // resource catalogue by default).
    using ModelLookup = int32_t (*)(uint32_t hash);

    ProgressPath();
    ~ProgressPath() override;

    // Reads the road resource; a refused or missing file leaves the road
    // empty (logged). False then.
    bool load();
    // Builds the nodes from parsed records (what load does after reading).
    void build(const std::vector<RoadRecord>& records);
    void unload();
    void setModelLookup(ModelLookup lookup) { m_lookup = lookup; }
    // Textures are acquired only where something draws them.
    void setAcquireTextures(bool acquire) { m_acquire = acquire; }

    void startRevealAnimation(int32_t index);
    // (-1 - the last node's z, -1).
    std::pair<float, float> scrollLimit() const;
    void updateBob(float dt);
    void setCurrentNode(int32_t node) { m_current = node; }
    int32_t currentNode() const { return m_current; }

    const std::vector<Node>& nodes() const { return m_nodes; }
    std::vector<Node>& nodes() { return m_nodes; }
    // (node, index among its attachments) of each reward anchor.
    const std::vector<std::pair<int32_t, int32_t>>& rewardAnchors() const { return m_anchors; }
    const std::vector<std::pair<int32_t, float>>& bobs() const { return m_bobs; }
    float revealClock() const { return m_revealClock; }
    // The scale factor a node is drawn with at g = z + scroll (0: not drawn).
    static float depthScale(float g);
    // Models drawn by the last draw (a node and its variant count twice).
    int32_t drawCalls() const { return m_drawCalls; }
    // Some node was drawn since the road was built.
    bool drewNodes() const { return m_drewNodes; }

    // The road renderer's view of it.
    int32_t nodeCount() const override { return static_cast<int32_t>(m_nodes.size()); }
    void nodePosition(int32_t node, float out[3]) const override;
    float nodeYaw(int32_t node) const override;
    float nodeScale(int32_t node) const override;
    float nodeDrop(int32_t node) const override;
    float nodeTop(int32_t node) const override;
    bool labelAnchor(int32_t node, float out[3]) const override;
    bool rewardItem(int32_t marker, float out[3]) const override;
    void removeRewardItem(int32_t marker) override;
    void draw(float scroll, float dt, int32_t& first, int32_t& last) override;

private:
    void drawNode(Node& node, float g, float drop, int32_t variant);
    const Node* at(int32_t node) const;

    std::vector<Node> m_nodes;
    std::vector<std::pair<int32_t, float>> m_bobs;
    std::vector<std::pair<int32_t, int32_t>> m_anchors;
    std::vector<bool> m_removed;
    float m_revealClock = 10.0f;
    int32_t m_current = 0;
    int32_t m_drawCalls = 0;
    bool m_drewNodes = false;
    ModelLookup m_lookup = nullptr;
    bool m_acquire = true;
};

// The road the hub shows (process-wide, like its renderer).
ProgressPath& progressPath();

}  // namespace kv
