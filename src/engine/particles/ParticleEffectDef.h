#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace f {

// Resolves the graphic hashes of effect files to graphic indices.
class ParticleEditorListener {
public:
    virtual ~ParticleEditorListener() = default;
    virtual uint8_t findGraphic(int /*pool*/, uint32_t /*value*/) { return 0; }
};

} // namespace f

namespace kv {

// How one emitter of an effect spawns and moves its particles. A range is
// drawn as Val + (2r - 1) x Rnd.
class ParticleEmitterDef {
public:
    enum Flags : uint8_t {
        FLAG_ROTATION_FROM_ANGLE = 0x01,
        FLAG_ARC = 0x02,
        FLAG_ANGLE_FROM_DIRECTION = 0x04,
        FLAG_ANCHORED = 0x08,
        FLAG_ANIMATED = 0x10,
    };
    static constexpr int EMITTER_CLASSES = 2;
    static constexpr int POOLS = 5;

    ParticleEmitterDef() { setDefaults(); }
    void setDefaults();
    // Reads one emitter object ("Gfx" is the caller's); returns the number
    // of members it could not use (wrong kind, not finite): those keep
    // their defaults.
    int read(const Json::Value& emitter);

    std::string name;
    uint8_t flags;
    float posVal[3], posRnd[3];
    float angleVal, angleRnd;
    float velVal[2], velRnd[2];  // x: along the angle, y: along z
    float rotationVal, rotationRnd;
    float angularVal, angularRnd;
    float lifeVal, lifeRnd;
    float gravity[3];
    float colourVal[4], colourRnd[4];
    float homingRate;
    float sizeStartVal[2], sizeStartRnd[2];
    float sizeEndVal[2], sizeEndRnd[2];
    float emissionRate;  // seconds between particles; 0 (or below) is one burst
    float emissionJitter;
    float emitterAge;  // seconds the emitter runs; 0 is one emission step
    float fadeIn, fadeOut, fadeMax;
    uint8_t graphic;
    uint8_t emitterClass;  // 0 basic, 1 UI
    uint8_t pool;          // 0-4
    float frameRange;
    float burstCount;
};

// What reading an effect file found wrong; an effect is still usable.
struct ParticleReadReport {
    bool parsed = false;  // the bytes were JSON with a usable "Group"
    int problems = 0;     // members skipped (defaults kept) or emitters dropped
    std::string first;    // the first problem, for the error record
};

// One effect: its name and emitters, in emitter-index order.
class ParticleEffectDef {
public:
    // Emitters beyond this are dropped (reported): a file cannot make the
    // manager allocate without bound.
    static constexpr size_t MAX_EMITTERS = 64;

    // A missing or empty resource of the core pack leaves the effect as it is.
    static ParticleReadReport loadFile(ParticleEffectDef& effect, const char* path, f::ParticleEditorListener* listener);
    // Invalid JSON leaves the effect as it is; otherwise it is filled anew.
    static ParticleReadReport parse(ParticleEffectDef& effect, const uint8_t* bytes, size_t length,
                                    f::ParticleEditorListener* listener);

    std::string name;
    uint32_t nameHash = 0;
    std::vector<std::unique_ptr<ParticleEmitterDef>> emitters;
};

} // namespace kv
