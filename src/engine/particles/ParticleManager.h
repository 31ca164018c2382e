#pragma once

#include "engine/gfx/ParticlePool.h"
#include "engine/particles/ParticleEffectDef.h"
#include "engine/particles/ParticleEmitters.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace f {
struct SpriteBatch;
class Texture;
} // namespace f

namespace kv {

class ResourceObject;

// One emitter of a started effect.
struct RunningEmitter {
    int16_t effect = 0;
    int16_t emitter = 0;
    f::ParticleEmitterState state;
    float position[3] = {0.0f, 0.0f, 0.0f};
    float direction[3] = {0.0f, 1.0f, 0.0f};
    float scale = 1.0f;
};

// Everything a 3D world's particle effects need: five pools (0 sprites,
// 1 models, 2-4 reward tokens), the two emitter classes, the particle
// graphics, the effect definitions of the index file and the emitters
// started by effect index. Visual only.
class ParticleManager {
public:
    static constexpr int POOLS = 5;
    static constexpr const char* INDEX_FILE = "/world/particle/Particles.json";
    // An index file cannot make the manager allocate without bound: graphic
    // indices are 8 bits, and no game needs more effects than this.
    static constexpr size_t MAX_GRAPHICS = 256;
    static constexpr size_t MAX_EFFECTS = 4096;

    ParticleManager();
    ~ParticleManager();
    ParticleManager(const ParticleManager&) = delete;
    ParticleManager& operator=(const ParticleManager&) = delete;

    // Pools, emitters, then the index file of the core pack (missing or
    // broken: no graphics, no effects).
    void init(int deviceClass = f::ParticlePool::defaultDeviceClass());
    // Drops live particles without death calls; the UI emitter credits what
    // is still in flight.
    void shutdown();
    bool isRunning() const { return m_running; }

    // Replaces graphics and effects from index bytes; effect files come from
    // the core pack. The report counts what was skipped.
    ParticleReadReport loadIndex(const uint8_t* bytes, size_t length);

    void update(float dt);
    // An index outside the list starts effect 0; an empty list starts nothing.
    void spawnEffect(int index, const float position[3], const float direction[3], const float inheritedVelocity[3],
                     float scale);
    // Ends every started emitter; their particles live on.
    void stopEmitters() { m_runningEmitters.clear(); }
    // Entry 0 for an index outside the list; null while the list is empty.
    const ParticleEffectDef* getEffect(int index) const;
    // The first graphic whose name hashes to the value; 0 when none does.
    uint8_t findEmitterByHash(uint32_t hash) const;

    // Drawing (with graphics set up). Sprites: premultiplied blending, depth
    // tested without writes, "/gfx/particles.png" through shader slot 17.
    void draw(int pool);
    // Opaque lit models with "/material/particles3d.png"; light is the
    // world's light direction (null: straight down the view, (0, 0, -1)).
    void drawModelPool(int pool, const float light[3], int32_t shaderSlot);
    // The model path with a given texture and shader, render state untouched.
    void drawModels(int pool, f::Texture* texture, int32_t shaderSlot, const float light[3]);
    // Particles the last draws left out (no graphic, freed arrays, full batch).
    int32_t skippedLastDraw() const { return m_skippedDraw; }

    f::ParticlePool* pool(int index) const;
    ParticleEmitterBasic* basicEmitter() const { return m_basic.get(); }
    ParticleEmitterUi* uiEmitter() const { return m_ui.get(); }
    // The sink tokens credit; kept across init and shutdown (null: none).
    void setRewardSink(ParticleRewardSink* sink);
    const std::vector<RunningEmitter>& runningEmitters() const { return m_runningEmitters; }
    size_t effectCount() const { return m_effects.size(); }
    size_t graphicCount() const { return m_graphics.size(); }
    ResourceObject* graphic(size_t index) const;
    // Definitions whose emitter class or pool no table holds: never run.
    int skippedDefinitions() const { return m_skippedDefinitions; }

private:
    class LoaderListener;

    void releaseContent();
    f::SpriteBatch* beginBatch(int pool);
    // Per live particle, newest first: the graphic's mesh written as a sprite
    // (offset, depth, uv, centre and rotation, premultiplied colour) or as a
    // turned and scaled model.
    void writeParticles(int pool, bool asModels);
    void flushBatch(int pool, f::Texture* texture, int32_t shaderSlot, const float light[3]);

    bool m_running = false;
    std::unique_ptr<f::ParticlePool> m_pools[POOLS];
    std::unique_ptr<ParticleEmitterBasic> m_basic;
    std::unique_ptr<ParticleEmitterUi> m_ui;
    ParticleRewardSink* m_sink = nullptr;
    std::vector<std::unique_ptr<ResourceObject>> m_graphics;
    std::vector<std::unique_ptr<ParticleEffectDef>> m_effects;
    std::vector<RunningEmitter> m_runningEmitters;
    int m_skippedDefinitions = 0;
    std::unique_ptr<f::SpriteBatch> m_batches[POOLS];
    f::Texture* m_spriteTexture = nullptr;
    f::Texture* m_modelTexture = nullptr;
    int32_t m_skippedDraw = 0;
};

} // namespace kv
