/*
 * Turns the JSON bytes of an effect file into a named list of emitter definitions. loadFile
 * fetches the bytes and hands them to parse, which builds an emitter with its defaults for each
 * "Fx" entry and lets read overwrite them. Inside an entry an absent member becomes 0, while one
 * of the wrong kind keeps its default and is counted. The counts and the first reason travel back
 * in a ParticleReadReport, so a damaged file still gives a usable effect. The graphic is resolved
 * after read, because the lookup is passed the pool that read has just set.
 */
#include "engine/particles/ParticleEffectDef.h"
#include "foundation/resources/JsonDocument.h"

#include "foundation/resources/ResourcePack.h"
#include "foundation/util/MurmurHash2.h"

#include <json/json.h>

#include <cmath>
#include <memory>

namespace kv {
namespace {

// Counts what a reader could not use; keeps the first reason.
struct EffectReadNotes {
    // A reference, so notes land directly in the report that the surrounding function returns.
    ParticleReadReport& report;
    void note(const char* key, const char* what)
    {
        // The count is compared before it is raised, so only the first call stores a text; a third
        // problem just takes the count from 2 to 3.
        if (report.problems++ == 0) {
            report.first = std::string("\"") + key + "\" " + what;
        }
    }
};

const Json::Value& effectNullValue()
{
    // Static because callers keep references to it; a temporary would be gone when effectMember
    // returns.
    static const Json::Value null;
    return null;
}

// The member of an object, or null when absent or when `parent` is not an
// object (then every number inside reads as 0).
const Json::Value& effectMember(const Json::Value& parent, const char* key)
{
    if (!parent.isObject()) {
        return effectNullValue();
    }
    const Json::Value* found = parent.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : effectNullValue();
}

// Absent: 0. A finite number: itself. Anything else keeps `out`.
void effectReadFloat(const Json::Value& parent, const char* key, float& out, EffectReadNotes& notes)
{
    const Json::Value& v = effectMember(parent, key);
    if (v.isNull()) {
        out = 0.0f;
        return;
    }
    // JsonCpp also answers true here for integers, so 3 and 3.0 are both accepted.
    if (v.isDouble()) {
        const double d = v.asDouble();
        const float f = static_cast<float>(d);
        // Both widths are tested: 1e300 is a finite double but has no finite float, so it is noted
        // and `out` keeps its value.
        if (std::isfinite(d) && std::isfinite(f)) {
            out = f;
            return;
        }
    }
    notes.note(key, "is not a finite number");
}

// A whole 64-bit reading of a number, false when it has none.
bool effectWholeNumber(const Json::Value& v, int64_t& out)
{
    if (v.isInt64()) {
        out = v.asInt64();
        return true;
    }
    if (v.isUInt64()) {
        // Reached for values above the signed range. Clearing the top bit makes them fit and
        // leaves the low 32 bits, which the callers use, as they were: 2^63 + 5 gives 5.
        out = static_cast<int64_t>(v.asUInt64() & 0x7FFFFFFFFFFFFFFFull);
        return true;
    }
    if (v.isDouble()) {
        const double d = v.asDouble();
        // The bound lies just under the int64 limit of about 9.22e18, since converting a larger
        // double is undefined. The fraction is cut towards zero: 2.7 gives 2 and -2.7 gives -2.
        if (std::isfinite(d) && std::fabs(d) < 9.0e18) {
            out = static_cast<int64_t>(d);
            return true;
        }
    }
    return false;
}

// Integer members keep their low 8 bits.
void effectReadByte(const Json::Value& parent, const char* key, uint8_t& out, EffectReadNotes& notes)
{
    const Json::Value& v = effectMember(parent, key);
    int64_t whole = 0;
    if (v.isNull()) {
        out = 0;
    } else if (effectWholeNumber(v, whole)) {
        // Wraps instead of clamping: 300 becomes 44, 256 becomes 0 and -1 becomes 255.
        out = static_cast<uint8_t>(static_cast<uint64_t>(whole) & 0xFFu);
    } else {
        notes.note(key, "is not a number");
    }
}

// "Val"/"Rnd" pairs of `axes` components named x, y, z. An absent object
// reads as zeros; one of another kind is skipped.
void effectReadRange(const Json::Value& parent, const char* key, int axes, float* val, float* rnd,
                     EffectReadNotes& notes)
{
    // For an absent range both halves below are null as well, so the zeros replace the defaults:
    // an emitter without "Pos" ends with posRnd 0, not 14, 14, 4.
    const Json::Value& range = effectMember(parent, key);
    if (!range.isNull() && !range.isObject()) {
        notes.note(key, "is not an object");
        return;
    }
    static const char* const kAxes[3] = {"x", "y", "z"};
    float* const targets[2] = {val, rnd};
    const char* const halves[2] = {"Val", "Rnd"};
    for (int h = 0; h < 2; ++h) {
        const Json::Value& half = effectMember(range, halves[h]);
        // The halves are independent: a broken "Rnd" is noted and keeps its defaults while "Val"
        // is still read.
        if (!half.isNull() && !half.isObject()) {
            notes.note(halves[h], "is not an object");
            continue;
        }
        for (int a = 0; a < axes; ++a) {
            effectReadFloat(half, kAxes[a], targets[h][a], notes);
        }
    }
}

} // namespace

// Run by the constructor, before any reading. These values survive where an entry is not an object
// or a member has the wrong kind; absent members are set to 0 by read instead. The fields name,
// homingRate and emissionJitter are not touched by read, so they keep what is set here.
void ParticleEmitterDef::setDefaults()
{
    name.clear();
    flags = 0;
    for (int i = 0; i < 3; ++i) {
        posVal[i] = 0.0f;
        gravity[i] = 0.0f;
    }
    posRnd[0] = 14.0f;
    posRnd[1] = 14.0f;
    posRnd[2] = 4.0f;
    angleVal = angleRnd = 0.0f;
    velVal[0] = velVal[1] = 0.0f;
    velRnd[0] = 0.25f;
    velRnd[1] = 0.0f;
    rotationVal = rotationRnd = 0.0f;
    angularVal = angularRnd = 0.0f;
    lifeVal = 6.0f;
    lifeRnd = 0.0f;
    for (int i = 0; i < 4; ++i) {
        colourVal[i] = i < 3 ? 1.0f : 0.0f;
        colourRnd[i] = 0.0f;
    }
    homingRate = 0.0f;
    for (int i = 0; i < 2; ++i) {
        sizeStartVal[i] = sizeEndVal[i] = 0.25f;
        sizeStartRnd[i] = sizeEndRnd[i] = 0.0f;
    }
    // Seconds between two particles, so about 15 a second.
    emissionRate = 0.066f;
    emissionJitter = 0.0f;
    emitterAge = 0.0f;
    fadeIn = fadeOut = 0.0f;
    fadeMax = 1.0f;
    graphic = 1;
    emitterClass = 0;
    pool = 0;
    frameRange = 0.0f;
    burstCount = 50.0f;
}

// Collects problems in a report of its own and hands back just the count; parse adds that to the
// file's report under one text. Meant for a freshly built emitter, since skipped members keep
// whatever was there before.
int ParticleEmitterDef::read(const Json::Value& emitter)
{
    ParticleReadReport report;
    EffectReadNotes notes{report};
    effectReadByte(emitter, "EmitterId", emitterClass, notes);
    effectReadByte(emitter, "PoolId", pool, notes);
    // Used as the size of a burst, which happens only when the emission rate is 0 or below; a
    // timed stream does not look at it.
    effectReadFloat(emitter, "MaxParticles", burstCount, notes);
    effectReadFloat(emitter, "EmitterAge", emitterAge, notes);
    effectReadFloat(emitter, "FrameRandom", frameRange, notes);
    effectReadFloat(emitter, "EmissionRate", emissionRate, notes);
    const Json::Value& g = effectMember(emitter, "Gravity");
    if (!g.isNull() && !g.isObject()) {
        notes.note("Gravity", "is not an object");
    } else {
        effectReadFloat(g, "x", gravity[0], notes);
        effectReadFloat(g, "y", gravity[1], notes);
        effectReadFloat(g, "z", gravity[2], notes);
    }
    effectReadByte(emitter, "Bitmask", flags, notes);
    effectReadRange(emitter, "Pos", 3, posVal, posRnd, notes);
    effectReadRange(emitter, "Vel", 2, velVal, velRnd, notes);
    effectReadRange(emitter, "SizeStart", 2, sizeStartVal, sizeStartRnd, notes);
    effectReadRange(emitter, "SizeEnd", 2, sizeEndVal, sizeEndRnd, notes);
    // Single values are passed as arrays of one, so just the "x" of each half counts: Val x 2 with
    // Rnd x 0.5 gives lifetimes between 1.5 and 2.5.
    effectReadRange(emitter, "ParticleAge", 1, &lifeVal, &lifeRnd, notes);
    effectReadRange(emitter, "Angle", 1, &angleVal, &angleRnd, notes);
    effectReadRange(emitter, "Rotation", 1, &rotationVal, &rotationRnd, notes);
    effectReadRange(emitter, "AngularVel", 1, &angularVal, &angularRnd, notes);
    effectReadRange(emitter, "Color", 3, colourVal, colourRnd, notes);
    colourVal[3] = 0.0f;
    // With no random part the alpha drawn at spawn is exactly colourVal[3], which is derived from
    // the fade below.
    colourRnd[3] = 0.0f;
    // Without "Fade" all three members read as 0, fadeMax included, and so the starting alpha is 0
    // too.
    const Json::Value& fade = effectMember(emitter, "Fade");
    if (!fade.isNull() && !fade.isObject()) {
        notes.note("Fade", "is not an object");
    } else {
        effectReadFloat(fade, "InTime", fadeIn, notes);
        effectReadFloat(fade, "OutTime", fadeOut, notes);
        effectReadFloat(fade, "MaxValue", fadeMax, notes);
    }
    // Alpha comes from the fade: 0 when it fades in, else the full value.
    colourVal[3] = fadeIn != 0.0f ? 0.0f : fadeMax;
    return report.problems;
}

// There are three outcomes. Unreadable bytes return before the effect is touched; a document
// without a usable "Group" leaves it emptied with `parsed` false; from then on `parsed` is true,
// whatever is wrong inside.
ParticleReadReport ParticleEffectDef::parse(ParticleEffectDef& effect, const uint8_t* bytes, size_t length,
                                            f::ParticleEditorListener* listener)
{
    ParticleReadReport report;
    EffectReadNotes notes{report};
    Json::Value root;
    if (bytes == nullptr || length == 0) {
        notes.note("Group", "missing: the file is empty");
        return report;
    }
    if (!f::readJsonDocument(reinterpret_cast<const char*>(bytes), length, root)) {
        notes.note("Group", "unreadable: not valid JSON");
        return report;
    }
    // Cleared only once the JSON has been read, which is what lets a broken file leave the
    // previous content in place.
    effect.name.clear();
    effect.nameHash = 0;
    effect.emitters.clear();
    const Json::Value& group = effectMember(root, "Group");
    if (!root.isObject() || !group.isObject()) {
        notes.note("Group", group.isNull() && root.isObject() ? "missing" : "is not an object");
        return report;
    }
    const Json::Value& name = effectMember(group, "Name");
    if (name.isString()) {
        effect.name = name.asString();
    } else if (!name.isNull()) {
        notes.note("Name", "is not a text");
    }
    // Uses the same seed as ParticleManager::findEmitterByHash; hashes made with different seeds
    // would not match.
    effect.nameHash = f::murmurHash2(effect.name.data(), static_cast<int32_t>(effect.name.size()), f::NAME_HASH_SEED);
    // Set before "Fx" is looked at: a group without emitters, or with an "Fx" of the wrong kind,
    // still counts as parsed.
    report.parsed = true;
    const Json::Value& fx = effectMember(group, "Fx");
    if (fx.isNull()) {
        return report;
    }
    if (!fx.isArray()) {
        notes.note("Fx", "is not an array");
        return report;
    }
    Json::ArrayIndex count = fx.size();
    // Limited before the reserve, so the file's own count does not decide the allocation: 100
    // entries give 64 emitters and one problem.
    if (count > MAX_EMITTERS) {
        notes.note("Fx", "holds too many emitters: the rest are dropped");
        count = static_cast<Json::ArrayIndex>(MAX_EMITTERS);
    }
    effect.emitters.reserve(count);
    for (Json::ArrayIndex i = 0; i < count; ++i) {
        const Json::Value& entry = fx[i];
        // Added before the entry is checked, so that entry i of "Fx" stays emitter i; running
        // emitters refer to definitions by this index.
        effect.emitters.push_back(std::make_unique<ParticleEmitterDef>());
        ParticleEmitterDef& def = *effect.emitters.back();
        if (!entry.isObject()) {
            // Keeps the emitter's index; it spawns with the defaults.
            notes.note("Fx", "holds an entry that is not an object");
            continue;
        }
        const int skipped = def.read(entry);
        if (skipped > 0) {
            notes.note("Fx", "holds members of the wrong kind");
            // The note above has already counted one, so the rest is added here: 3 skipped members
            // give 1 + 2 = 3 problems.
            report.problems += skipped - 1;
        }
        const Json::Value& gfx = effectMember(entry, "Gfx");
        int64_t hash = 0;
        // An absent "Gfx" is looked up as hash 0 without a note; one of the wrong kind is noted
        // and also looked up as 0.
        if (!gfx.isNull() && !effectWholeNumber(gfx, hash)) {
            notes.note("Gfx", "is not a number");
        }
        // Keeps the low 32 bits, so a hash written as a signed number matches its unsigned form:
        // -1 becomes 0xFFFFFFFF.
        const uint32_t value = static_cast<uint32_t>(static_cast<uint64_t>(hash));
        // Without a listener the number itself serves as the index, cut to 8 bits: 259 gives 3.
        def.graphic = listener ? listener->findGraphic(def.pool, value) : static_cast<uint8_t>(value & 0xFFu);
    }
    return report;
}

ParticleReadReport ParticleEffectDef::loadFile(ParticleEffectDef& effect, const char* path,
                                               f::ParticleEditorListener* listener)
{
    uint32_t length = 0;
    std::string error;
    // Owns the buffer until parse has returned. The effect keeps copies of names and numbers, no
    // pointer into these bytes.
    std::unique_ptr<uint8_t[]> bytes(f::ResourcePack::readWhole(path, 0, 0, length, error));
    if (!bytes || length == 0) {
        ParticleReadReport report;
        report.problems = 1;
        // `parsed` stays false here and the effect is not touched; the reader's own error text is
        // preferred when it gave one.
        report.first = error.empty() ? std::string("missing") : error;
        return report;
    }
    return parse(effect, bytes.get(), length, listener);
}

} // namespace kv
