/*
 * Owns the particle pools, graphics and effects, runs the active emitters and draws the result.
 * init builds the pools, emitters and batches and then loads the index; graphics come before
 * effects, because effect files name their graphics by hash and LoaderListener looks them up in
 * the finished list. spawnEffect merely queues one record per emitter, and update lets these
 * records spawn into the pools before the pools advance. Drawing copies a pool's particles into
 * the batch of the same index with writeParticles and submits it with flushBatch. The records hold
 * indices into the effect list, so both are cleared together.
 */
#include "engine/particles/ParticleManager.h"
#include "foundation/resources/JsonDocument.h"

#include "engine/gfx/Camera.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxReport.h"
#include "engine/gfx/GfxState.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/models/ModelMesh.h"
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/AppError.h"
#include "foundation/util/MurmurHash2.h"

#include <json/json.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace kv {
namespace {

// Indexed by the pool number of an emitter definition. The capacity also limits what one emitter
// spawns in a step and decides the size of the pool's batch.
constexpr int32_t kManagerPoolSizes[ParticleManager::POOLS] = {512, 128, 128, 128, 128};

// Counts each problem but keeps only the first text, as the effect reader does.
void managerNote(ParticleReadReport& report, const std::string& text)
{
    if (report.problems++ == 0) {
        report.first = text;
    }
}

// An absent or null member gives an empty text without a note; one of another kind gives an empty
// text and is counted.
std::string managerText(const Json::Value& parent, const char* key, ParticleReadReport& report)
{
    const Json::Value* v = parent.isObject() ? parent.find(key, key + std::char_traits<char>::length(key)) : nullptr;
    if (v == nullptr || v->isNull()) {
        return std::string();
    }
    if (!v->isString()) {
        managerNote(report, std::string("\"") + key + "\" is not a text");
        return std::string();
    }
    return v->asString();
}

// Returns a reference into `parent` or to a shared empty array, so the document must outlive the
// result. `parent` has to be an object, which loadIndex checks first; JsonCpp's find is not meant
// for other kinds.
const Json::Value& managerArray(const Json::Value& parent, const char* key, ParticleReadReport& report)
{
    static const Json::Value empty(Json::arrayValue);
    const Json::Value* v = parent.find(key, key + std::char_traits<char>::length(key));
    if (v == nullptr || v->isNull()) {
        return empty;
    }
    if (!v->isArray()) {
        managerNote(report, std::string("\"") + key + "\" is not an array");
        return empty;
    }
    return *v;
}

} // namespace

// Resolves graphic hashes of the effect files against this manager's list.
class ParticleManager::LoaderListener : public f::ParticleEditorListener {
public:
    explicit LoaderListener(const ParticleManager& manager) : m_manager(manager) {}
    // The pool is ignored, because sprites and models share one list of indices.
    uint8_t findGraphic(int, uint32_t value) override { return m_manager.findEmitterByHash(value); }

private:
    const ParticleManager& m_manager;
};

ParticleManager::ParticleManager() = default;

ParticleManager::~ParticleManager()
{
    shutdown();
}

// May be called again: the shutdown at the start releases an earlier run and returns at once when
// there was none.
void ParticleManager::init(int deviceClass)
{
    shutdown();
    for (int i = 0; i < POOLS; ++i) {
        m_pools[i] = std::make_unique<f::ParticlePool>(kManagerPoolSizes[i], deviceClass);
    }
    m_basic = std::make_unique<ParticleEmitterBasic>();
    // Takes a sink that was set before init; setRewardSink keeps it in m_sink for this.
    m_ui = std::make_unique<ParticleEmitterUi>(m_sink);
    for (auto& batch : m_batches) {
        batch = std::make_unique<f::SpriteBatch>();
    }
    m_spriteTexture = f::GfxCache::acquireTexture("/gfx/particles.png", 1, false, true);
    m_modelTexture = f::GfxCache::acquireTexture("/material/particles3d.png", 2, false, true);
    // Set before the index is read, so that a missing index still leaves a manager that shutdown
    // will release. It then has no effects and spawnEffect returns early.
    m_running = true;
    uint32_t length = 0;
    std::string error;
    std::unique_ptr<uint8_t[]> bytes(f::ResourcePack::readWhole(INDEX_FILE, 0, 0, length, error));
    if (!bytes || length == 0) {
        f::AppError::instance().addMessage(f::AppError::KindDebug,
                                           ("particles: no index " + std::string(INDEX_FILE) + " " + error).c_str());
        return;
    }
    const ParticleReadReport report = loadIndex(bytes.get(), length);
    if (report.problems > 0) {
        f::AppError::instance().addMessage(f::AppError::KindDebug, ("particles: " + report.first).c_str());
    }
}

// Running records go first, since they index into the effects. Each graphic's model is released
// before the object that holds it is destroyed.
void ParticleManager::releaseContent()
{
    m_runningEmitters.clear();
    m_effects.clear();
    for (auto& g : m_graphics) {
        g->releaseModel();
    }
    m_graphics.clear();
}

void ParticleManager::shutdown()
{
    if (!m_running) {
        return;
    }
    // The pools go before everything their particles point to, the emitters and the definitions
    // within the effects.
    for (auto& p : m_pools) {
        p.reset();
    }
    m_basic.reset();
    // Destroying the UI emitter credits the rewards still in flight, so the sink must be valid up
    // to this point.
    m_ui.reset();
    for (auto& batch : m_batches) {
        batch.reset();
    }
    for (f::Texture* texture : {m_spriteTexture, m_modelTexture}) {
        if (texture) {
            f::GfxCache::releaseTexture(texture);
        }
    }
    m_spriteTexture = m_modelTexture = nullptr;
    releaseContent();
    m_running = false;
}

// Stores the sink for the next init and also hands it to the emitter that already exists; either
// half alone would miss one of the two orders of calls.
void ParticleManager::setRewardSink(ParticleRewardSink* sink)
{
    m_sink = sink;
    if (m_ui) {
        m_ui->setSink(sink);
    }
}

ParticleReadReport ParticleManager::loadIndex(const uint8_t* bytes, size_t length)
{
    ParticleReadReport report;
    // The old content goes before the new bytes are checked, so a broken index leaves the manager
    // empty. ParticleEffectDef::parse does it the other way round and keeps the old effect.
    releaseContent();
    Json::Value root;
    if (bytes == nullptr || !f::readJsonDocument(reinterpret_cast<const char*>(bytes), length, root) ||
        !root.isObject()) {
        managerNote(report, "the index is not a JSON object");
        return report;
    }
    report.parsed = true;
    // The three roots are put in front of file names with no separator added, so they must end in
    // one: "/fx/" and "spark" give "/fx/spark.json".
    const std::string rootFx = managerText(root, "Root", report);
    const std::string root2d = managerText(root, "RootResource", report);
    const std::string root3d = managerText(root, "RootResource3D", report);
    const Json::Value& sprites = managerArray(root, "Resources", report);
    const Json::Value& models = managerArray(root, "Resources3D", report);
    // The two arrays run in parallel: list 0 takes the sprite folder, list 1 the model folder.
    const Json::Value* lists[2] = {&sprites, &models};
    const std::string* folders[2] = {&root2d, &root3d};
    // Both lists fill one run of indices, sprites first: after 10 sprites the first model is
    // graphic 10.
    for (int list = 0; list < 2; ++list) {
        for (Json::ArrayIndex i = 0; i < lists[list]->size(); ++i) {
            if (m_graphics.size() >= MAX_GRAPHICS) {
                managerNote(report, "more particle graphics than 8-bit indices reach: the rest are dropped");
                // Leaves the current list only. If the sprites already fill the limit, a model
                // list with entries is noted as well.
                break;
            }
            const Json::Value& entry = (*lists[list])[i];
            // A broken entry keeps its place: later graphics keep their indices.
            m_graphics.push_back(std::make_unique<ResourceObject>());
            ResourceObject& g = *m_graphics.back();
            if (!entry.isObject()) {
                managerNote(report, "a graphic entry is not an object");
                continue;
            }
            // Stored before the file is checked, so a graphic without a file can still be found by
            // its name's hash and keeps its index.
            g.m_name = managerText(entry, "Name", report);
            const std::string file = managerText(entry, "File", report);
            if (file.empty()) {
                managerNote(report, "graphic \"" + g.m_name + "\" names no file");
                continue;
            }
            g.m_modelPath = *folders[list] + file;
            g.loadModel(g.m_modelPath.c_str());
            static constexpr char kIsHw[] = "IsHw";
            const Json::Value* hw = entry.find(kIsHw, kIsHw + sizeof(kIsHw) - 1);
            // Applies to the sprite list alone; a model, or a sprite whose "IsHw" is absent, zero
            // or not a number, is not uploaded here.
            if (list == 0 && hw != nullptr && hw->isNumeric() && hw->asDouble() != 0.0) {
                g.uploadModel();
            }
        }
    }
    const Json::Value& effects = managerArray(root, "Effects", report);
    // Created after the graphics loop because findGraphic searches the list as it stands; an
    // effect read earlier would resolve to index 0.
    LoaderListener listener(*this);
    for (Json::ArrayIndex i = 0; i < effects.size(); ++i) {
        if (m_effects.size() >= MAX_EFFECTS) {
            managerNote(report, "more effects than the manager holds: the rest are dropped");
            break;
        }
        // A missing or broken file keeps its index with an empty effect.
        m_effects.push_back(std::make_unique<ParticleEffectDef>());
        // An entry that is not an object also gives an empty name here. A "Name" of the wrong kind
        // counts twice, once for its kind and once for the missing file.
        const std::string name = managerText(effects[i], "Name", report);
        if (name.empty()) {
            managerNote(report, "an effect entry names no file");
            continue;
        }
        const std::string path = rootFx + name + ".json";
        const ParticleReadReport one = ParticleEffectDef::loadFile(*m_effects.back(), path.c_str(), &listener);
        // A file adds one problem to the index report however many it had itself, and the path in
        // front tells which file it was.
        if (one.problems > 0) {
            managerNote(report, path + ": " + one.first);
        }
    }
    return report;
}

// An index out of range falls back to effect 0: with 5 effects, both 5 and -1 return the first.
// Null means that no effects are loaded.
const ParticleEffectDef* ParticleManager::getEffect(int index) const
{
    if (m_effects.empty()) {
        return nullptr;
    }
    const size_t i = index >= 0 && static_cast<size_t>(index) < m_effects.size() ? static_cast<size_t>(index) : 0;
    return m_effects[i].get();
}

// Hashes the names on each call, and the first match wins when two graphics share a name. A hash
// without a match gives 0, which a caller cannot tell from a match on graphic 0.
uint8_t ParticleManager::findEmitterByHash(uint32_t hash) const
{
    for (size_t i = 0; i < m_graphics.size(); ++i) {
        const std::string& name = m_graphics[i]->m_name;
        if (f::murmurHash2(name.data(), static_cast<int32_t>(name.size()), f::NAME_HASH_SEED) == hash) {
            return static_cast<uint8_t>(i);
        }
    }
    return 0;
}

// Also null before init and after shutdown, when the slots are empty.
f::ParticlePool* ParticleManager::pool(int index) const
{
    return index >= 0 && index < POOLS ? m_pools[index].get() : nullptr;
}

// Particles can carry an index past the list, as a frame offset is added to their graphic; the
// null return is what writeParticles tests for.
ResourceObject* ParticleManager::graphic(size_t index) const
{
    return index < m_graphics.size() ? m_graphics[index].get() : nullptr;
}

// Queues the work only: the first particles appear in the next update. Position, direction and
// velocity are copied, so later changes to the caller's arrays have no effect. A bad index starts
// effect 0, as in getEffect.
void ParticleManager::spawnEffect(int index, const float position[3], const float direction[3],
                                  const float inheritedVelocity[3], float scale)
{
    if (!m_running || m_effects.empty()) {
        return;
    }
    const int e = index >= 0 && static_cast<size_t>(index) < m_effects.size() ? index : 0;
    const ParticleEffectDef& effect = *m_effects[static_cast<size_t>(e)];
    for (size_t i = 0; i < effect.emitters.size(); ++i) {
        RunningEmitter record;
        // Indices instead of pointers; they hold only while the effect list stays as it is, which
        // is why releaseContent clears the records too.
        record.effect = static_cast<int16_t>(e);
        record.emitter = static_cast<int16_t>(i);
        for (int k = 0; k < 3; ++k) {
            record.state.velocity[k] = inheritedVelocity[k];
            record.position[k] = position[k];
            record.direction[k] = direction[k];
        }
        record.scale = scale;
        m_runningEmitters.push_back(record);
    }
}

// Emission comes before the pools advance, so particles made in this call are already in their
// pool when it is updated with the same dt.
void ParticleManager::update(float dt)
{
    if (!m_running) {
        return;
    }
    size_t i = 0;
    // The index moves on only when a record is kept; after an erase the next record already sits
    // at i. The reference r must not be used once its record is erased.
    while (i < m_runningEmitters.size()) {
        RunningEmitter& r = m_runningEmitters[i];
        const ParticleEffectDef& effect = *m_effects[static_cast<size_t>(r.effect)];
        const ParticleEmitterDef& d = *effect.emitters[static_cast<size_t>(r.emitter)];
        bool keep = false;
        // Class and pool come from the file as arbitrary bytes, 0 to 255, and are used below to
        // pick an emitter and to index m_pools, so they are checked first.
        if (d.emitterClass >= ParticleEmitterDef::EMITTER_CLASSES || d.pool >= ParticleEmitterDef::POOLS) {
            // No emitter or pool to run it with: dropped, reported once.
            ++m_skippedDefinitions;
            f::reportGfxOnce("particles.definition", "particles: an emitter names no known emitter class or pool");
        } else {
            f::ParticleEmitter& emitter = d.emitterClass == 0 ? static_cast<f::ParticleEmitter&>(*m_basic)
                                                               : static_cast<f::ParticleEmitter&>(*m_ui);
            // The emitter changes r.state in place, which is how its clocks carry over to the next
            // update.
            keep = emitter.emit(*m_pools[d.pool], r.state, d, r.position, r.direction, dt, r.scale);
        }
        if (keep) {
            ++i;
        } else {
            m_runningEmitters.erase(m_runningEmitters.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (auto& p : m_pools) {
        p->update(dt);
    }
}

} // namespace kv

namespace kv {
namespace {

// The colour word of a vertex: bytes r, g, b, a from the lowest.
uint32_t drawColourWord(float r, float g, float b, float a)
{
    auto byte = [](float v) -> uint32_t {
        // Colours outside 0-1 (random ranges reach them) saturate.
        if (!(v > 0.0f)) {
            return 0u;
        }
        return v >= 255.0f ? 255u : static_cast<uint32_t>(v);
    };
    // Opaque red, with r and a at 255 and the others 0, gives 0xFF0000FF.
    return byte(r) | byte(g) << 8 | byte(b) << 16 | byte(a) << 24;
}

} // namespace

// Sizes the batch for 8 vertices and 16 indices per particle, so a pool of 512 gets 4096 and 8192.
// It is begun again only when it has no mesh yet or is too small, but mapped on each call. The
// index is not checked here; the draw methods do that.
f::SpriteBatch* ParticleManager::beginBatch(int index)
{
    f::SpriteBatch* batch = m_batches[index].get();
    const uint32_t capacity = static_cast<uint32_t>(m_pools[index]->capacity());
    if (batch->mesh == nullptr || batch->vertexCapacity < 8 * capacity) {
        batch->begin(8 * capacity, 16 * capacity, "BATCH: Particles");
    }
    batch->map();
    return batch;
}

// Appends a copy of each particle's mesh to the batch, so a whole pool goes out in one flush.
// Models are turned, scaled and placed here. Sprites are only scaled, with their centre and
// rotation stored in the vertex instead.
void ParticleManager::writeParticles(int index, bool asModels)
{
    f::SpriteBatch* batch = beginBatch(index);
    if (batch->vertexWrite == nullptr || batch->indexWrite == nullptr) {
        return;
    }
    // Walks from the newest particle to the oldest, which is also the order of the triangles in
    // the batch.
    for (const f::Particle* p = m_pools[index]->newest(); p; p = p->previous) {
        const ResourceObject* g = graphic(p->graphic);
        const ModelMesh* mesh = g ? (asModels ? g->m_fillMesh.get() : g->m_mesh.get()) : nullptr;
        // A graphic past the list, without its mesh, with other vertices, or
        // whose upload freed its arrays cannot be written.
        if (mesh == nullptr || mesh->m_vertexSize != sizeof(f::VertexPTNC) ||
            mesh->m_vertices.size() < size_t(mesh->m_vertexCount) * sizeof(f::VertexPTNC) ||
            mesh->m_indices.size() < mesh->m_indexCount) {
            ++m_skippedDraw;
            continue;
        }
        // Skips just this particle; a later one with a smaller mesh may still fit. Both limits are
        // tested before writing, so no mesh goes in half.
        if (batch->vertexCount + mesh->m_vertexCount > batch->vertexCapacity ||
            batch->indexCount + mesh->m_indexCount > batch->indexCapacity) {
            ++m_skippedDraw;
            continue;
        }
        // The vertex size and array length tested above are what make this cast and the reads
        // below stay in bounds.
        const f::VertexPTNC* in = reinterpret_cast<const f::VertexPTNC*>(mesh->m_vertices.data());
        f::VertexPTNC* out = batch->vertexWrite + batch->vertexCount;
        const float c = std::cos(p->rotation);
        const float n = std::sin(p->rotation);
        const float w = p->size[0];
        const float alpha = p->colour[3] * 255.0f;
        // Sprite colours are multiplied by alpha and model colours are not: full red at alpha 0.5
        // becomes 127 for a sprite and 255 for a model.
        const uint32_t colour =
            asModels ? drawColourWord(255.0f * p->colour[0], 255.0f * p->colour[1], 255.0f * p->colour[2], alpha)
                     : drawColourWord(alpha * p->colour[0], alpha * p->colour[1], alpha * p->colour[2], alpha);
        for (uint32_t v = 0; v < mesh->m_vertexCount; ++v) {
            // Starts from the mesh vertex, so members not set below, such as a model's nz, pass
            // through unchanged.
            f::VertexPTNC o = in[v];
            if (asModels) {
                // Turns around z and scales all three axes by the width; the particle's height is
                // not used for models.
                o.x = (c * in[v].x - n * in[v].y) * w + p->position[0];
                o.y = (n * in[v].x + c * in[v].y) * w + p->position[1];
                o.z = in[v].z * w + p->position[2];
                o.nx = c * in[v].nx - n * in[v].ny;
                o.ny = n * in[v].nx + c * in[v].ny;
            } else {
                o.x = in[v].x * p->size[0];
                o.y = in[v].y * p->size[1];
                o.z = p->position[2];
                // The normal's three slots carry the centre's x and y and the rotation, so a
                // sprite's x and y stay relative to its centre.
                o.nx = p->position[0];
                o.ny = p->position[1];
                o.nz = p->rotation;
            }
            // Copies the four colour bytes bit for bit, with no numeric conversion to the type of
            // the vertex member.
            std::memcpy(&o.color, &colour, sizeof(colour));
            out[v] = o;
        }
        const uint16_t base = static_cast<uint16_t>(batch->vertexCount);
        for (uint32_t i = 0; i < mesh->m_indexCount; ++i) {
            // Mesh indices count from 0, so they are shifted past the vertices already written:
            // after two meshes of 4 vertices, index 2 becomes 10. The 4096 vertices planned for
            // the largest pool fit in 16 bits.
            batch->indexWrite[batch->indexCount + i] = static_cast<uint16_t>(mesh->m_indices[i] + base);
        }
        batch->vertexCount += mesh->m_vertexCount;
        batch->indexCount += mesh->m_indexCount;
    }
}

void ParticleManager::flushBatch(int index, f::Texture* texture, int32_t shaderSlot, const float light[3])
{
    f::SpriteBatch* batch = m_batches[index].get();
    if (batch->indexCount == 0) {
        // beginBatch maps the batch even when the pool has no particles, so the empty case still
        // has to end the mapping.
        if (batch->mappedMode && batch->mapped) {
            batch->flush();  // unmaps; draws nothing
        }
        return;
    }
    f::ShaderI* shader = f::ShaderTable::use(shaderSlot);
    if (shader == nullptr) {
        return;
    }
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The uniforms a shader has decide what it is given. One with slot 7 gets the reversed light
    // direction, (0, 0, 1) when no light is passed; one with only slot 1 gets the matrix and a
    // zero vector.
    if (shader->hasUniform(7)) {
        static const float down[3] = {0.0f, 0.0f, -1.0f};
        const float* l = light ? light : down;
        shader->setVec4(7, -l[0], -l[1], -l[2], 0.0f);
        shader->setMatrix4(1, identity);
        shader->setVec4(5, 0.1f, 0.1f, 0.1f, 0.0f);
        shader->setVec4(4, 1.0f, 1.0f, 1.0f, 1.0f);
    } else if (shader->hasUniform(1)) {
        shader->setMatrix4(1, identity);
        shader->setVec4(4, 0.0f, 0.0f, 0.0f, 0.0f);
    }
    // Projection times view with no model matrix, because positions were already placed in the
    // world when the vertices were written; the identity matrix above agrees with that.
    const f::Matrix4 mvp = f::g_camera.projection * f::g_camera.view;
    shader->setMatrix4(0, mvp.m);
    if (texture) {
        f::GfxCache::bindTexture(texture, 0);
    }
    // Has to run between use and release, while the shader and its uniforms are in force.
    batch->flush();
    f::ShaderTable::release();
}

// Sets blending, culling and depth for sprites before the flush and afterwards sets blending and
// depth to the values drawModelPool uses. The cull mode stays at 0, so later drawing must set its
// own.
void ParticleManager::draw(int index)
{
    if (!m_running || index < 0 || index >= POOLS || f::g_gfxState == nullptr) {
        return;
    }
    // Starts the count of skipped particles afresh for this call; drawModels, when called
    // directly, adds to the previous count.
    m_skippedDraw = 0;
    f::g_gfxState->setBlendMode(3);
    f::g_gfxState->setCullMode(0);
    f::g_gfxState->setDepthTest(1, false);
    writeParticles(index, false);
    flushBatch(index, m_spriteTexture, 17, nullptr);
    f::g_gfxState->setBlendMode(0);
    f::g_gfxState->setDepthTest(1, true);
}

// Draws with the manager's own model texture and sets each state it needs itself, so it does not
// depend on what was drawn before.
void ParticleManager::drawModelPool(int index, const float light[3], int32_t shaderSlot)
{
    if (!m_running || index < 0 || index >= POOLS || f::g_gfxState == nullptr) {
        return;
    }
    f::g_gfxState->setBlendMode(0);
    f::g_gfxState->setCullMode(1);
    f::g_gfxState->setDepthTest(1, true);
    m_skippedDraw = 0;
    drawModels(index, m_modelTexture, shaderSlot, light);
}

// Leaves blending, culling and depth to the caller, which allows another texture and other states.
// It repeats the index check because it can be called without drawModelPool.
void ParticleManager::drawModels(int index, f::Texture* texture, int32_t shaderSlot, const float light[3])
{
    if (!m_running || index < 0 || index >= POOLS) {
        return;
    }
    writeParticles(index, true);
    flushBatch(index, texture, shaderSlot, light);
}

} // namespace kv
