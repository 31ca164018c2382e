/*
 * Checks how effect descriptions in JSON become emitter definitions, and what is left when the
 * input is bad. Text goes through effectParseText into the parser, which fills an effect and
 * returns a report with a problem count and a first message. Three outcomes are kept apart: an
 * absent member reads as zero, a member of the wrong kind keeps the definition's default, and text
 * that is not JSON leaves the earlier effect untouched. A listener, where given, turns graphic
 * hashes into indices.
 */
#include "engine/particles/ParticleEffectDef.h"

#include "foundation/util/MurmurHash2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passes the text as bytes with an explicit length. The effect is both input and output: parsing
// into one that is already filled replaces it or, for unreadable text, leaves it as it was.
kv::ParticleReadReport effectParseText(kv::ParticleEffectDef& effect, const std::string& text,
                                       f::ParticleEditorListener* listener = nullptr)
{
    return kv::ParticleEffectDef::parse(effect, reinterpret_cast<const uint8_t*>(text.data()), text.size(), listener);
}

// Knows one graphic name, at index 7; records the pools it was asked for.
class EffectGraphicLookup : public f::ParticleEditorListener {
public:
    // 0 stands for "not found" but is also the index of the first graphic, so a caller cannot tell
    // the two apart.
    uint8_t findGraphic(int pool, uint32_t value) override
    {
        pools.push_back(pool);
        return value == f::murmurHash2("spark") ? 7 : 0;
    }
    std::vector<int> pools;
};

TEST(ParticleEffectDef, ReadsEmittersInOrderWithTheirMembers)
{
    const std::string text = R"({
      // comments are allowed
      "Group": {"Name": "Burst", "Fx": [
        {"Name": "first", "Gfx": )" + std::to_string(f::murmurHash2("spark")) + R"(, "EmitterId": 0, "PoolId": 1,
         "Bitmask": 266, "MaxParticles": 2.5, "EmitterAge": 2, "FrameRandom": 4, "EmissionRate": 0,
         "Gravity": {"x": 1, "y": -2, "z": 3},
         "Pos": {"Val": {"x": 1, "y": 2, "z": 3}, "Rnd": {"x": 0.5, "y": 0, "z": 0}},
         "Vel": {"Val": {"x": 4, "y": 1}, "Rnd": {"x": 1, "y": 0}},
         "ParticleAge": {"Val": {"x": 2}, "Rnd": {"x": 0.5}},
         "Color": {"Val": {"x": 0.5, "y": 0.25, "z": 1}, "Rnd": {"x": 0.1, "y": 0, "z": 0}},
         "Fade": {"InTime": 0.5, "MaxValue": 1}},
        {"Name": "second", "Gfx": 12345, "PoolId": 0}
      ]}})";
    kv::ParticleEffectDef effect;
    EffectGraphicLookup lookup;
    // The input has a comment and leaves out many members, and the report must still count no
    // problem: absence is not an error.
    const kv::ParticleReadReport report = effectParseText(effect, text, &lookup);
    EXPECT_TRUE(report.parsed);
    EXPECT_EQ(report.problems, 0) << report.first;
    EXPECT_EQ(effect.name, "Burst");
    EXPECT_EQ(effect.nameHash, f::murmurHash2("Burst"));
    ASSERT_EQ(effect.emitters.size(), 2u);
    const kv::ParticleEmitterDef& a = *effect.emitters[0];
    EXPECT_EQ(a.graphic, 7);
    EXPECT_EQ(effect.emitters[1]->graphic, 0);  // an unknown hash names graphic 0
    // One lookup per emitter, with that emitter's own pool. In the first emitter "Gfx" stands
    // before "PoolId", yet the lookup already receives pool 1, so the order of members in the text
    // does not matter.
    EXPECT_EQ(lookup.pools, (std::vector<int>{1, 0}));
    EXPECT_EQ(a.flags, 266 & 0xFF);  // integers keep their low 8 bits
    EXPECT_EQ(a.pool, 1);
    // The fraction survives parsing; rounding to whole particles is left to the emission.
    EXPECT_EQ(a.burstCount, 2.5f);
    EXPECT_EQ(a.emitterAge, 2.0f);
    EXPECT_EQ(a.frameRange, 4.0f);
    EXPECT_EQ(a.emissionRate, 0.0f);
    EXPECT_EQ(a.gravity[1], -2.0f);
    EXPECT_EQ(a.posVal[2], 3.0f);
    EXPECT_EQ(a.posRnd[0], 0.5f);
    EXPECT_EQ(a.velVal[1], 1.0f);
    EXPECT_EQ(a.lifeVal, 2.0f);
    EXPECT_EQ(a.lifeRnd, 0.5f);
    EXPECT_EQ(a.colourVal[1], 0.25f);
    EXPECT_EQ(a.colourVal[3], 0.0f);  // fades in: starts transparent
    EXPECT_EQ(a.fadeIn, 0.5f);
    EXPECT_EQ(a.fadeMax, 1.0f);
    // Absent sub-objects read as zeros, absent scalars as 0.
    EXPECT_EQ(a.sizeStartVal[0], 0.0f);
    EXPECT_EQ(a.angleVal, 0.0f);
    const kv::ParticleEmitterDef& b = *effect.emitters[1];
    EXPECT_EQ(b.fadeMax, 0.0f);  // no "Fade": MaxValue 0, so alpha 0
    EXPECT_EQ(b.colourVal[3], 0.0f);
    EXPECT_EQ(b.burstCount, 0.0f);
    EXPECT_EQ(b.posRnd[0], 0.0f);
}

TEST(ParticleEffectDef, FadeWithoutFadeInStartsAtItsMaximum)
{
    kv::ParticleEffectDef effect;
    // "InTime" is absent and so reads as 0. With no rise to wait for, the start alpha is
    // "MaxValue" itself.
    effectParseText(effect, R"({"Group": {"Name": "n", "Fx": [{"Fade": {"OutTime": 1, "MaxValue": 0.75}}]}})");
    ASSERT_EQ(effect.emitters.size(), 1u);
    EXPECT_EQ(effect.emitters[0]->colourVal[3], 0.75f);
    // Without a listener the hash itself is the graphic, low 8 bits.
    effectParseText(effect, R"({"Group": {"Fx": [{"Gfx": 4660}]}})");
    ASSERT_EQ(effect.emitters.size(), 1u);
    // 4660 is 0x1234, of which 0x34 remains. The second parse also shows that nothing carries
    // over: the earlier name "n" becomes empty.
    EXPECT_EQ(effect.emitters[0]->graphic, 0x34);
    EXPECT_EQ(effect.name, "");
}

TEST(ParticleEffectDef, BadInputKeepsDefaultsAndIsReported)
{
    struct Case {
        const char* text;
        size_t emitters;
        bool changed;  // whether the earlier effect was replaced
        int problemsAtLeast;
    };
    // The first two texts are not valid JSON, so the old effect with its one emitter stays. The
    // others are valid JSON and replace it even when their shape is wrong. In the last one the
    // three list entries are no objects, yet each still yields an emitter, so later entries would
    // keep their positions.
    const Case cases[] = {
        {"not json", 1, false, 1},
        {"{\"Group\": ", 1, false, 1},
        {"[]", 0, true, 1},
        {"{\"Group\": 5}", 0, true, 1},
        {"{\"Group\": {\"Name\": \"x\", \"Fx\": {}}}", 0, true, 1},
        {"{\"Group\": {\"Name\": \"x\", \"Fx\": []}}", 0, true, 0},
        {"{\"Group\": {\"Name\": \"x\"}}", 0, true, 0},
        {"{\"Group\": {\"Name\": [1], \"Fx\": [3, \"a\", null]}}", 3, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        kv::ParticleEffectDef effect;
        // Each case starts from an effect named "old" with one emitter, which makes a kept effect
        // distinguishable from a replaced one.
        effectParseText(effect, R"({"Group": {"Name": "old", "Fx": [{}]}})");
        const kv::ParticleReadReport report = effectParseText(effect, c.text);
        EXPECT_EQ(effect.emitters.size(), c.emitters);
        EXPECT_EQ(effect.name == "old", !c.changed);
        EXPECT_GE(report.problems, c.problemsAtLeast);
        if (report.problems > 0) {
            EXPECT_FALSE(report.first.empty());
        }
    }
}

TEST(ParticleEffectDef, WrongKindMembersKeepTheirDefaults)
{
    kv::ParticleEffectDef effect;
    const kv::ParticleReadReport report = effectParseText(effect, R"({"Group": {"Name": "w", "Fx": [
        {"Pos": 3, "Fade": "slow", "Gravity": [1], "EmissionRate": "fast", "PoolId": {"a": 1},
         "ParticleAge": {"Val": 9, "Rnd": {"x": true}}, "MaxParticles": 1e300, "Gfx": "spark"},
        7
      ]}})");
    ASSERT_EQ(effect.emitters.size(), 2u);
    // Ten values here have a wrong kind or size, counting the bare 7; the bound leaves the parser
    // some freedom in how it counts them.
    EXPECT_GE(report.problems, 8);
    // Compared with a fresh definition and not with zeros: a member of the wrong kind is left
    // alone, unlike an absent one. The entry 7 sets nothing at all, so both emitters pass the same
    // checks.
    const kv::ParticleEmitterDef defaults;
    for (const auto& def : effect.emitters) {
        EXPECT_EQ(def->posRnd[0], defaults.posRnd[0]);
        EXPECT_EQ(def->fadeMax, defaults.fadeMax);
        EXPECT_EQ(def->emissionRate, defaults.emissionRate);
        EXPECT_EQ(def->lifeVal, defaults.lifeVal);
        EXPECT_EQ(def->lifeRnd, defaults.lifeRnd);
        EXPECT_EQ(def->burstCount, defaults.burstCount);  // 1e300 does not fit a float
        EXPECT_EQ(def->pool, 0);
    }
    // The start alpha is derived from the fade, so with "Fade" unreadable it follows the default
    // maximum.
    EXPECT_EQ(effect.emitters[0]->colourVal[3], defaults.fadeMax);
}

// The list has to be longer than MAX_EMITTERS for the cut to show. The emitters up to the limit
// are kept, and dropping the rest counts as a problem.
TEST(ParticleEffectDef, HugeEmitterListsAreCut)
{
    std::string text = "{\"Group\": {\"Name\": \"h\", \"Fx\": [";
    for (int i = 0; i < 1000; ++i) {
        text += i == 0 ? "{}" : ",{}";
    }
    text += "]}}";
    kv::ParticleEffectDef effect;
    const kv::ParticleReadReport report = effectParseText(effect, text);
    EXPECT_EQ(effect.emitters.size(), kv::ParticleEffectDef::MAX_EMITTERS);
    EXPECT_GE(report.problems, 1);
}

} // namespace
