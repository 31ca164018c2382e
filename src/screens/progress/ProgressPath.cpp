/*
 * Reads the progress road from a resource file, builds its nodes and draws them bent over a drum
 * while the road scrolls. parseRoadFile checks the raw records, and build relies on those checks
 * when it indexes parents and narrows kinds. Main records become nodes in road order, and the
 * other records hang on one of them as attachments. Each frame updateBob moves the nodes up and
 * down, and draw advances a running reveal and draws the visible stretch. Label and reward
 * positions are read from the same nodes, so they follow the current motion. unload returns every
 * acquired texture and resets the state.
 */
#include "screens/progress/ProgressPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/Resources.h"
#include "foundation/resources/StaticData.h"
#include "foundation/system/AppError.h"
#include "foundation/util/VisualRandom.h"
#include "visual/draw/MeshDrawing.h"
#include "visual/menu/LeaderFigure.h"
#include "visual/render/RenderHooks.h"
#include "visual/render/RenderMath.h"
#include "visual/resources/ModelGraphics.h"
#include "visual/resources/UnitResources.h"

namespace kv {

namespace {

constexpr float kPi = 3.14159265358979f;
// Radius of the drum over which the road is bent, and also the depth at which the road lies flat.
constexpr float kDrum = 7.0f;
constexpr float kBend = 0.09f;
// Nodes deeper than kFar are not drawn; between kFar and kShrink they grow to full size.
constexpr float kFar = -14.5f;
constexpr float kShrink = -13.5f;
constexpr float kRevealTime = 10.0f;

// Assembles the bytes with the lowest first, so the result depends neither on the host's byte
// order nor on alignment.
int32_t readInt(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

float readFloat(const uint8_t* p)
{
    const uint32_t bits = static_cast<uint32_t>(readInt(p));
    float value;
    // Copying the bits avoids reading an integer through a float pointer, which the language does
    // not allow.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// These kinds form the road itself. Every other kind is attached to one of them.
bool isMain(int32_t kind) { return kind == ProgressPath::Tile || kind == ProgressPath::Piece || kind == ProgressPath::Pedestal; }

int32_t catalogueIndex(uint32_t hash)
{
    bool found = false;
    const int32_t index = Resources::findByHash(hash, &found);
    // -1 marks an unknown model. Such a node keeps its place on the road but gets no texture and
    // is not drawn.
    return found ? index : -1;
}

std::string worldTexture(int32_t row, int32_t column)
{
    return "/gfx/progress/world_" + std::to_string(row) + "_" + std::to_string(column) + ".png";
}

}  // namespace

bool parseRoadFile(const uint8_t* bytes, size_t size, std::vector<RoadRecord>& out, std::string& error)
{
    out.clear();
    if (bytes == nullptr || size < 8) {
        error = "road file shorter than its counts";
        return false;
    }
    const int32_t first = readInt(bytes);
    const int32_t second = readInt(bytes + 4);
    if (first < 0 || second < 0) {
        error = "negative record count";
        return false;
    }
    // A first count of zero is a valid empty road, so load returns false for it without reporting
    // an error.
    if (first == 0) {
        return true;  // no road
    }
    const uint64_t records = static_cast<uint64_t>(first) + static_cast<uint64_t>(second);
    // Dividing the remaining size, rather than multiplying the count, keeps a huge count from
    // overflowing. It also has to hold before the reserve below allocates memory for the records.
    if (records > (size - 8) / ProgressPath::RECORD_SIZE) {
        error = "record counts run past the file";
        return false;
    }
    out.reserve(static_cast<size_t>(records));
    int32_t mains = 0;
    for (uint64_t i = 0; i < records; ++i) {
        const uint8_t* p = bytes + 8 + i * ProgressPath::RECORD_SIZE;
        RoadRecord r;
        r.parent = readInt(p);
        r.kind = readInt(p + 4);
        r.model = static_cast<uint32_t>(readInt(p + 8));
        for (int k = 0; k < 3; ++k) r.position[k] = readFloat(p + 12 + 4 * k);
        r.position[2] -= 1.0f;
        for (int k = 0; k < 4; ++k) r.rotation[k] = readFloat(p + 24 + 4 * k);
        for (int k = 0; k < 3; ++k) r.scale[k] = readFloat(p + 40 + 4 * k);
        if (r.kind < 0) {
            error = "record " + std::to_string(i) + " has kind " + std::to_string(r.kind);
            out.clear();
            return false;
        }
        if (isMain(r.kind)) {
            // The parent must be a main record that was already read, because build uses it
            // directly as an index. After three main records only the parents 0 to 2 are accepted.
            ++mains;
        } else if (mains > 0 && (r.parent < 0 || r.parent >= mains)) {
            // Attached records before the first main node are skipped later.
            error = "record " + std::to_string(i) + " names parent " + std::to_string(r.parent);
            out.clear();
            return false;
        }
        out.push_back(r);
    }
    if (mains < 4) {
        // The last four nodes become the road's end: shorter roads have none.
        error = "road of " + std::to_string(mains) + " main nodes";
        out.clear();
        return false;
    }
    return true;
}

ProgressPath::ProgressPath() = default;

ProgressPath::~ProgressPath() { unload(); }

bool ProgressPath::load()
{
    unload();
    int32_t length = 0;
    std::unique_ptr<uint8_t[]> bytes(StaticData::readResourceFile(FILE, length));
    std::vector<RoadRecord> records;
    std::string error;
    // A failed read is passed on as size 0, so the parser refuses it with its own message.
    if (!parseRoadFile(bytes.get(), bytes ? static_cast<size_t>(length) : 0, records, error)) {
        f::reportErrorDetail("progress road refused", error.c_str());
        return false;
    }
    build(records);
    return !m_nodes.empty();
}

void ProgressPath::build(const std::vector<RoadRecord>& records)
{
    unload();
    // A lookup set beforehand replaces the resource catalogue.
    const ModelLookup lookup = m_lookup != nullptr ? m_lookup : catalogueIndex;
    int32_t w = -1;
    int32_t row = -1;
    int32_t column = -1;
    m_nodes.reserve(records.size() + 40);
    for (const RoadRecord& r : records) {
        Node node;
        // Kinds above Attachment are treated as Attachment. Negative kinds were refused by the
        // parser, so the value can be narrowed.
        node.kind = static_cast<uint8_t>(std::min(r.kind, static_cast<int32_t>(Attachment)));
        node.x = r.position[0];
        node.y = r.position[1];
        node.z = r.position[2];
        std::copy(r.rotation, r.rotation + 4, node.rotation);
        std::copy(r.scale, r.scale + 3, node.scale);
        node.model = lookup(r.model);
        switch (node.kind) {
        case Tile:
            // Counts tiles and stops at 12. The sixth tile has w 5 and takes row 1, column 1; the
            // thirteenth and all later ones share row 3, column 0.
            if (w < 12) ++w;
            row = w / 4;
            column = w % 4;
            node.anchor = row >= 3 ? 0.3f : 0.8f;
            node.variants = true;
            node.texture = worldTexture(row, column);
            break;
        case Piece:
        case Attachment:
            node.anchor = 0.3f;
            node.variants = true;
            // Uses row and column of the tile read last, so the order of records in the file
            // decides the texture.
            node.texture = worldTexture(row, column);
            break;
        case Pedestal:
            node.anchor = 0.61f;
            node.texture = "/gfx/progress/pedestal_0.png";
            break;
        default:
            node.anchor = 0.3f;
            break;
        }
        if (isMain(r.kind)) {
            node.index = static_cast<uint16_t>(m_nodes.size());
            m_nodes.push_back(std::move(node));
            continue;
        }
        // Attachments before the first main node are dropped here; the parser does not check their
        // parents.
        if (m_nodes.empty()) continue;
        Node& parent = m_nodes[static_cast<size_t>(r.parent)];
        if (node.kind == SharedAttachment || node.kind == RewardAnchor) node.texture = parent.texture;
        if (node.kind == RewardAnchor)
            m_anchors.emplace_back(r.parent, static_cast<int32_t>(parent.attached.size()));
        parent.attached.push_back(std::move(node));
    }
    const size_t n = m_nodes.size();
    // The last four nodes form the road's end. On a road of 30, node 29 gets figure scale 1.5, and
    // nodes 28, 27 and 26 get 1.3, 1.1 and 1.0. Changing the kind here leaves their textures as
    // chosen above, but it must come before the bob list, which selects by kind.
    if (n >= 4) {
        m_nodes[n - 1].anchor = 0.35f;
        m_nodes[n - 1].figureScale = 1.5f;
        const float figure[3] = {1.3f, 1.1f, 1.0f};
        const float anchor[3] = {0.3f, 0.25f, 0.25f};
        for (size_t k = 0; k < 3; ++k) {
            Node& node = m_nodes[n - 2 - k];
            node.kind = Pedestal;
            node.figureScale = figure[k];
            node.anchor = anchor[k];
        }
    }
    // Each tile and pedestal starts at a random phase, so that they do not rise and fall in step.
    for (const Node& node : m_nodes)
        if (node.kind == Tile || node.kind == Pedestal)
            m_bobs.emplace_back(node.index, 2.0f * kPi * VisualRandom::next());
    m_removed.assign(m_anchors.size(), false);
    if (m_acquire) {
        auto acquire = [](Node& node) {
            // Every texture acquired here is held in sprite and given back by unload.
            if (!node.texture.empty() && node.model >= 0)
                node.sprite = f::GfxCache::acquireTexture(node.texture.c_str(), 2, false, true);
        };
        for (Node& node : m_nodes) {
            acquire(node);
            for (Node& extra : node.attached) acquire(extra);
        }
    }
}

void ProgressPath::unload()
{
    auto release = [](Node& node) {
        if (node.sprite != nullptr) f::GfxCache::releaseTexture(node.sprite);
        node.sprite = nullptr;
    };
    for (Node& node : m_nodes) {
        release(node);
        for (Node& extra : node.attached) release(extra);
    }
    m_nodes.clear();
    m_bobs.clear();
    m_anchors.clear();
    m_removed.clear();
    // A clock at its full time means that no reveal is running.
    m_revealClock = kRevealTime;
    m_drewNodes = false;
}

void ProgressPath::startRevealAnimation(int32_t index)
{
    m_revealClock = 0.0f;
    const int32_t count = nodeCount();
    // The reveal covers 21 nodes from six before the given one, as far as the road reaches. Index
    // 20 on a long road gives nodes 14 to 34, each starting 0.12 seconds after the one before, so
    // the last waits 2.4 seconds.
    const int32_t first = std::max(index - 6, 0);
    const int32_t end = first + 21 < count ? first + 21 : count - 1;
    for (int32_t i = first; i < end; ++i) {
        m_nodes[static_cast<size_t>(i)].drop = 10.0f;
        m_nodes[static_cast<size_t>(i)].dropVelocity = 0.0f;
        m_nodes[static_cast<size_t>(i)].revealDelay = 0.12f * static_cast<float>(i - first);
    }
}

std::pair<float, float> ProgressPath::scrollLimit() const
{
    // Depth falls along the road, so the first value is the far end. A last node at z -50 gives 49
    // and -1, and at scroll 49 that node sits at depth -1.
    return {m_nodes.empty() ? -1.0f : -1.0f - m_nodes.back().z, -1.0f};
}

void ProgressPath::updateBob(float dt)
{
    const size_t n = m_nodes.size();
    for (auto& [index, phase] : m_bobs) {
        phase += 2.0f * dt;
        const size_t i = static_cast<size_t>(index);
        // The node swings between -0.14 and -0.06. Its direct neighbours follow with a smaller
        // swing, half a radian behind. Where two bobbing nodes are adjacent, the later entry
        // overwrites the height of the earlier one.
        m_nodes[i].y = 0.04f * std::sin(phase) - 0.1f;
        const float s = 0.03f * std::sin(phase - 0.5f);
        if (i != 0) m_nodes[i - 1].y = s;
        if (i + 1 < n) m_nodes[i + 1].y = s;
    }
}

float ProgressPath::depthScale(float g)
{
    if (g < kFar || g > 0.0f) return 0.0f;
    if (g >= kShrink) return 1.0f;
    // The last unit before the far limit scales linearly: depth -14 gives 0.5. At a factor of 0.1
    // or less nothing is drawn.
    const float factor = g - kFar;
    return factor > 0.1f ? factor : 0.0f;
}

void ProgressPath::draw(float scroll, float dt, int32_t& first, int32_t& last)
{
    m_drawCalls = 0;
    // With nothing drawn, first stays above last, so a loop from first to last does not run.
    first = 6000;
    last = 0;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    f::ShaderI* shader = bindShaderWithColor(leaderfigure::TOON_SLOT, white);
    if (shader->hasUniform(f::kUniformLight)) shader->setVec4(f::kUniformLight, 0.7022469f, 0.7022469f, -0.117041148f, 0.0f);
    if (f::Texture* ramp = UnitResources::toonRamp(0)) f::GfxCache::bindTexture(ramp, 2);
    m_revealClock += dt;
    const bool revealing = m_revealClock < kRevealTime;
    for (Node& node : m_nodes) {
        if (revealing) {
            node.revealDelay -= dt;
            if (node.revealDelay <= 0.0f) {
                // A damped spring pulls the drop towards zero, with the velocity measured per
                // frame. With dt 0.02 and a drop of 10, k is 0.2, the drop becomes 9.8 and the
                // velocity about -0.17.
                const float k = 50.0f * dt * dt * node.drop;
                node.drop = node.drop + node.dropVelocity - k;
                node.dropVelocity = (node.dropVelocity - k) * std::pow(0.0002f, dt);
            }
        }
        const float g = node.z + scroll;
        node.drawn = false;
        if (g < kFar) {
            // Nodes run ever deeper along the road, so the first one past the far limit ends the
            // loop. During a reveal it goes on, because the nodes behind still have to advance
            // their drop.
            if (!revealing) break;
            continue;
        }
        if (g > 0.0f) continue;
        int32_t variant = 0;
        // Nodes up to the current one use variant 2, later ones variant 1.
        if (node.variants) variant = node.index <= m_current ? 2 : 1;
        drawNode(node, g, node.drop, variant);
        // Attachments have their own depth but move with the parent's bob and drop. Variant 0
        // draws just their base model.
        for (Node& extra : node.attached) drawNode(extra, extra.z + scroll, node.y + node.drop, 0);
        node.drawn = true;
        first = std::min(first, static_cast<int32_t>(node.index));
        last = std::max(last, static_cast<int32_t>(node.index));
        m_drewNodes = true;
    }
    unbindShader(0);
}

void ProgressPath::drawNode(Node& node, float g, float drop, int32_t variant)
{
    const float factor = depthScale(g);
    if (factor <= 0.0f) return;
    // The bend angle is 0 at depth -7, where the road is flat. At depth 0 it is 0.63 radians,
    // which lowers the node by about 1.34.
    const float theta = kBend * (g + kDrum);
    // For a unit quaternion the conjugate is the inverse rotation; nodeYaw reads the stored one
    // unchanged.
    const float conjugate[4] = {-node.rotation[0], -node.rotation[1], -node.rotation[2], node.rotation[3]};
    const f::Matrix4 model = rm::translate(node.x, node.y + drop + kDrum * (std::cos(theta) - 1.0f),
                                           node.z + kDrum * std::sin(theta)) *
                             rm::turnX(theta) * rm::quaternion(conjugate) *
                             rm::scale(node.scale[0] * factor, node.scale[1] * factor, node.scale[2] * factor);
    // Stored before the model check, so a node without a model still has a current matrix while it
    // is in range.
    std::copy(model.m, model.m + 16, node.world);
    if (node.model < 0) return;
    const int32_t count = variant > 0 ? 2 : 1;
    for (int32_t k = 0; k < count; ++k) {
        // The second pass draws the variant stored behind the base model: model 100 is followed by
        // 101 or 102.
        const int32_t index = k == 0 ? node.model : node.model + variant;
        ++m_drawCalls;
        ResourceObject* object = Resources::get(index);
        if (object == nullptr) continue;
        // The node's own texture takes precedence; without one the model's texture is used.
        f::Texture* texture = node.sprite != nullptr ? node.sprite : static_cast<f::Texture*>(object->m_texture);
        for (const ModelMesh* mesh : {object->m_mesh.get(), object->m_fillMesh.get()})
            if (f::Mesh* engine = engineMeshOf(mesh)) drawMeshTextured(engine, texture, computeModelViewProjection(model));
    }
}

const ProgressPath::Node* ProgressPath::at(int32_t node) const
{
    return node >= 0 && node < nodeCount() ? &m_nodes[static_cast<size_t>(node)] : nullptr;
}

void ProgressPath::nodePosition(int32_t node, float out[3]) const
{
    const Node* n = at(node);
    out[0] = n ? n->x : 0.0f;
    out[1] = n ? n->y : 0.0f;
    out[2] = n ? n->z : 0.0f;
}

float ProgressPath::nodeYaw(int32_t node) const
{
    const Node* n = at(node);
    if (n == nullptr) return 0.0f;
    const float* q = n->rotation;
    // Extracts the turn about the vertical axis. A quaternion with y and w both 0.7071 gives a
    // quarter turn.
    return std::atan2(2.0f * (q[3] * q[1] + q[0] * q[2]), 1.0f - 2.0f * (q[1] * q[1] + q[2] * q[2]));
}

float ProgressPath::nodeScale(int32_t node) const
{
    const Node* n = at(node);
    return n ? n->figureScale : 1.0f;
}

float ProgressPath::nodeDrop(int32_t node) const
{
    const Node* n = at(node);
    return n ? n->drop : 0.0f;
}

float ProgressPath::nodeTop(int32_t node) const
{
    const Node* n = at(node);
    return n ? n->anchor : 0.3f;
}

bool ProgressPath::labelAnchor(int32_t node, float out[3]) const
{
    const Node* n = at(node);
    if (n == nullptr) return false;
    out[0] = n->x;
    // Includes bob and drop, so a label stays on its node while it moves. For an unknown node the
    // output is left untouched.
    out[1] = n->y + n->drop + n->anchor;
    out[2] = n->z;
    return true;
}

bool ProgressPath::rewardItem(int32_t marker, float out[3]) const
{
    if (marker < 0 || marker >= static_cast<int32_t>(m_anchors.size()) || m_removed[static_cast<size_t>(marker)])
        return false;
    // Markers count the reward anchors in file order. Removed ones keep their number, so the
    // others do not shift.
    const auto& [parent, slot] = m_anchors[static_cast<size_t>(marker)];
    const Node& item = m_nodes[static_cast<size_t>(parent)].attached[static_cast<size_t>(slot)];
    out[0] = item.x;
    out[1] = item.y;
    out[2] = item.z;
    return true;
}

void ProgressPath::removeRewardItem(int32_t marker)
{
    if (marker < 0 || marker >= static_cast<int32_t>(m_anchors.size())) return;
    m_removed[static_cast<size_t>(marker)] = true;
    const auto& [parent, slot] = m_anchors[static_cast<size_t>(marker)];
    // Clearing the model stops the drawing but keeps the entry, so the slots of other anchors stay
    // valid and unload still releases its texture.
    m_nodes[static_cast<size_t>(parent)].attached[static_cast<size_t>(slot)].model = -1;
}

ProgressPath& progressPath()
{
    // Built on the first call and shared by all callers.
    static ProgressPath path;
    return path;
}

}  // namespace kv
