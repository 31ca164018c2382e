// The game shader set as the drawing code sees it: which slots hold a
// program, which attributes and uniforms each one has, the sampler units its
// bind sets, the OpenGL ES 2.0 budgets, a strict GLSL ES check, and the
// failure record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/gfx/ShaderTable.h"
#include "support/gfx/GfxTestFixture.h"
#include "visual/shaders/GameShaders.h"

namespace {

using kvtest::HeadlessGl;

// Starts graphics and builds the whole set before each test, so the tests can look at linked
// programs straight away.
class VisualGameShaderSetTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // Stops here when the base SetUp failed, since that failure does not end this function by
        // itself.
        if (HasFatalFailure()) return;
        startGraphics(0, true);
        ASSERT_EQ(kv::createGameShaders(), 0);
    }
    // Reaches the program and its locations, which the plain interface does not offer here. The
    // result is null for an empty slot and for a shader of another backend, so a test checks it or
    // relies on the set having been built.
    static f::ShaderI_GLES* gles(int32_t slot) { return dynamic_cast<f::ShaderI_GLES*>(f::ShaderTable::get(slot)); }
};

// Looks up a GL entry point by name and casts it to the type the caller gives. The cast cannot
// check the signature, so Fn must match the GL function exactly.
template <typename Fn>
Fn glProcOf(const char* name) {
    return reinterpret_cast<Fn>(HeadlessGl::proc(name));
}

// What one slot must look like after linking and binding. The test compares attributes and
// uniforms both ways, so an extra entry fails as well as a missing one.
struct GameSlotExpectation {
    int32_t slot;
    // These arrays must be enabled at bind. A listed attribute may still be missing from the
    // linked program if the linker dropped it.
    std::vector<uint32_t> attributes;  // locations bound and enabled
    std::vector<int32_t> found;        // uniform ids the linked program has
    // Indexed by id - 8. For slot 64 the list -1, 1, -1, -1 says that id 8 is absent and id 9
    // samples unit 1.
    std::vector<int32_t> units;        // unit per id 8..11, -1: no sampler there
};

// Uniforms that are declared but read by no expression are inactive in the
// linked program and have no location (their id stays -1).
const GameSlotExpectation kGameSlots[] = {
    {37, {0, 1, 5}, {4}, {-1, -1, -1, -1}},
    {38, {0}, {0, 4}, {-1, -1, -1, -1}},
    {39, {0, 5, 3}, {0, 2, 12, 13}, {-1, -1, -1, -1}},
    {40, {0, 5, 3}, {0, 1, 2, 5, 4, 7}, {-1, -1, -1, -1}},
    {41, {0, 5, 3, 1}, {0, 9, 11, 12}, {-1, 1, -1, -1}},
    {42, {0}, {8, 11, 12}, {0, -1, -1, -1}},
    {43, {0, 1}, {8, 9}, {0, 1, -1, -1}},
    {44, {0}, {8, 11, 12}, {0, -1, -1, -1}},
    {45, {0, 1}, {8, 9, 11}, {0, 1, -1, -1}},
    {46, {0}, {0}, {-1, -1, -1, -1}},
    {47, {0, 1}, {0, 8, 6}, {0, -1, -1, -1}},
    {48, {0, 5, 3, 1}, {0, 8, 9, 11, 12}, {0, 1, -1, -1}},
    {49, {0, 1}, {0, 8, 11, 6, 4}, {0, -1, -1, -1}},
    {50, {0}, {0, 4, 11}, {-1, -1, -1, -1}},
    {51, {0, 1, 3}, {0, 1, 3, 8, 9, 10, 11, 4, 7}, {0, 1, 2, 3}},
    {52, {0, 1, 3, 5}, {0, 1, 8, 4, 5, 7}, {0, -1, -1, -1}},
    {53, {0, 1, 3}, {0, 1, 8, 10, 4, 5, 7}, {0, -1, 2, -1}},
    {54, {0, 1, 3}, {0, 1, 2, 8, 9}, {0, 1, -1, -1}},
    {55, {0, 1, 3}, {0, 1, 8, 9, 11}, {0, 1, -1, -1}},
    {56, {0, 1, 3}, {0, 1, 8, 10, 4, 7}, {0, -1, 2, -1}},
    {57, {0, 1, 3}, {0, 1, 3, 8, 9, 10, 4, 7}, {0, 1, 2, -1}},
    {58, {0, 1, 3}, {0, 1, 3, 8, 10, 4, 5, 7}, {0, -1, 2, -1}},
    {59, {0, 1, 3}, {0, 1, 3, 8, 9, 10, 4, 7}, {0, 1, 2, -1}},
    {60, {0, 1, 4, 3}, {0, 1, 8, 9, 10, 11, 7}, {0, 1, 2, -1}},
    {61, {0, 1, 4, 3}, {0, 1, 8, 10, 11, 12, 13, 7}, {0, -1, 2, -1}},
    {62, {0, 1, 3}, {0, 1, 8, 10, 4, 7, 12, 13}, {0, -1, 2, -1}},
    {63, {0, 1, 3}, {0, 1, 8, 10, 4, 7, 12, 13}, {0, -1, 2, -1}},
    {64, {0, 1, 4, 3}, {0, 1, 9, 11}, {-1, 1, -1, -1}},
    {65, {0, 1, 3, 5}, {0, 3, 8, 9}, {0, 1, -1, -1}},
};

TEST_F(VisualGameShaderSetTest, SlotsHoldTheirProgramsInTheirOrder) {
    for (int32_t slot = 0; slot < f::ShaderTable::kSlotCount; ++slot) {
        const bool game = slot >= 37 && slot <= 65;
        // Slots from 37 up are judged both ways: 37 to 65 must be filled, and those above must be
        // empty. Lower slots are not looked at.
        if (slot >= 37) {
            EXPECT_EQ(f::ShaderTable::get(slot) != nullptr, game) << "slot " << slot;
        }
        if (game) {
            EXPECT_NE(gles(slot)->program, 0u) << "slot " << slot;
        }
    }
    // Creation order: every game slot once.
    std::set<int32_t> seen(kv::gameShaderCreationOrder(), kv::gameShaderCreationOrder() + kv::kGameShaderCount);
    // The set drops duplicates. 29 different slots with lowest 37 and highest 65 leave no gap,
    // because 65 - 37 + 1 = 29.
    EXPECT_EQ(seen.size(), 29u);
    EXPECT_EQ(*seen.begin(), 37);
    EXPECT_EQ(*seen.rbegin(), 65);
    // Creation order is not slot order: 41 comes third, and the highest slot comes twentieth
    // rather than last.
    EXPECT_EQ(kv::gameShaderCreationOrder()[2], 41);
    EXPECT_EQ(kv::gameShaderCreationOrder()[19], 65);
}

TEST_F(VisualGameShaderSetTest, AttributesUniformsAndSamplerUnitsPerSlot) {
    auto getAttribLocation = glProcOf<GLint (*)(GLuint, const GLchar*)>("glGetAttribLocation");
    auto getUniformiv = glProcOf<void (*)(GLuint, GLint, GLint*)>("glGetUniformiv");
    // The index is the attribute location. Location 2 has no name because no slot lists it.
    static const char* const kAttributeNames[6] = {"a_position", "a_texCoord", nullptr, "a_normal", "a_weights",
                                                   "a_color"};
    for (const GameSlotExpectation& expected : kGameSlots) {
        SCOPED_TRACE("slot " + std::to_string(expected.slot));
        f::ShaderI_GLES* shader = gles(expected.slot);
        // Ends the test at the first empty slot, since everything below reads through this
        // pointer.
        ASSERT_NE(shader, nullptr);
        // Attribute locations: each active one where the vertex layout has it.
        for (uint32_t location : expected.attributes) {
            const GLint at = getAttribLocation(shader->program, kAttributeNames[location]);
            // -1 means the linker found the attribute unused and gave it no location, which is
            // allowed. One that is present has to sit where the vertex layout puts it.
            if (at != -1) {
                EXPECT_EQ(at, static_cast<GLint>(location)) << kAttributeNames[location];
            }
        }
        // Uniforms: exactly the listed ids have a location.
        for (int32_t id = 0; id < f::kUniformCount; ++id) {
            const bool listed = std::find(expected.found.begin(), expected.found.end(), id) != expected.found.end();
            // Checks each id in both directions, so a uniform that newly becomes active must be
            // added to the table above.
            EXPECT_EQ(shader->hasUniform(id), listed) << "uniform id " << id;
        }
        // Binding through the table: the arrays enabled, then the units.
        {
            // The recorder lives for this block alone, so it covers the bind and is gone before
            // the queries that follow.
            kvtest::RecordingGl recording;
            f::ShaderTable::use(expected.slot);
            std::set<uint32_t> enabled;
            for (const kvtest::GlCall& call : recording.named("glEnableVertexAttribArray"))
                enabled.insert(static_cast<uint32_t>(call.args[0]));
            // Compared as sets: which arrays are enabled matters, not the order of the calls.
            EXPECT_EQ(enabled, std::set<uint32_t>(expected.attributes.begin(), expected.attributes.end()));
        }
        for (int32_t id = 8; id <= 11; ++id) {
            const int32_t unit = expected.units[static_cast<size_t>(id - 8)];
            // Id 11 is a sampler in slot 51 only.
            if (id < 11) {
                EXPECT_EQ(shader->hasUniform(id), unit != -1) << "sampler id " << id;
            }
            if (unit == -1) continue;
            // Starts at a value no entry expects, so a query that writes nothing fails the
            // comparison.
            GLint value = -1;
            // The integer value of a sampler uniform is its texture unit. GL starts samplers at 0
            // after linking, so the entries with units 1 to 3 are the ones that show a value was
            // set.
            getUniformiv(shader->program, shader->locations[id], &value);
            EXPECT_EQ(value, unit) << "sampler id " << id;
        }
        f::ShaderTable::unbind();
    }
}

TEST_F(VisualGameShaderSetTest, TableBindingOfSlot64SetsOnlyTheSecondSampler) {
    kvtest::RecordingGl recording;
    f::ShaderTable::use(64);
    const std::vector<kvtest::GlCall> sets = recording.named("glUniform1i");
    // The loop below would pass without checking anything if no call had been recorded.
    ASSERT_FALSE(sets.empty());
    for (const kvtest::GlCall& call : sets) {
        // Slot 64 has no sampler at id 8, so a call for that id would show up here with another
        // location.
        EXPECT_EQ(call.args[0], gles(64)->locations[9]);
        EXPECT_EQ(call.args[1], 1);
    }
}

// Counts the vectors of the uniform declarations of one stage's text
// (samplers apart).
int gameStageUniformVectors(const std::string& text) {
    // Works on the source text, so it also counts uniforms the linker would drop. A mat4 takes
    // four vectors and an array multiplies: a mat4 array of 16 costs 4 x 16 = 64.
    int vectors = 0;
    size_t at = 0;
    while ((at = text.find("uniform ", at)) != std::string::npos) {
        const size_t end = text.find(';', at);
        const std::string decl = text.substr(at, end - at);
        // Moves past this declaration so the next search cannot find it again. Without a closing
        // semicolon this is npos, the next search fails and the loop ends.
        at = end;
        if (decl.find("sampler") != std::string::npos) continue;
        int size = 1;
        // Reads the number right after the bracket, so an array size must be written as a literal.
        if (const size_t bracket = decl.find('['); bracket != std::string::npos) size = std::atoi(&decl[bracket + 1]);
        vectors += (decl.find("mat4") != std::string::npos ? 4 : 1) * size;
    }
    return vectors;
}

// Counts declarations, one vector for each whatever its type. Stepping one character past a hit is
// enough to find the next.
int gameStageVaryings(const std::string& text) {
    int count = 0;
    for (size_t at = 0; (at = text.find("varying ", at)) != std::string::npos; ++at) ++count;
    return count;
}

// The limits are the minimums OpenGL ES 2.0 guarantees: 128 vertex and 16 fragment uniform
// vectors, 8 varying vectors and 8 fragment texture units. Desktop drivers offer far more, so
// going over would not show up as a link error there.
TEST_F(VisualGameShaderSetTest, ProgramsStayWithinTheSmallestDeviceBudgets) {
    auto getProgramiv = glProcOf<void (*)(GLuint, GLenum, GLint*)>("glGetProgramiv");
    auto getActiveUniform =
        glProcOf<void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)>("glGetActiveUniform");
    for (int32_t slot = 37; slot <= 65; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const kv::GameShaderDesc& desc = *kv::gameShaderDesc(slot);
        GLint count = 0;
        // Active uniforms cover the linked program as a whole, without telling the stages apart.
        // The text counts further down add the limit per stage.
        getProgramiv(gles(slot)->program, GL_ACTIVE_UNIFORMS, &count);
        int vectors = 0;
        int samplers = 0;
        for (GLint i = 0; i < count; ++i) {
            GLint size = 0;
            GLenum type = 0;
            char name[64];
            getActiveUniform(gles(slot)->program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
            // GL reports an array as one uniform whose size is its element count, so the size
            // multiplies both the samplers and the vectors.
            if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE) samplers += size;
            else vectors += (type == GL_FLOAT_MAT4 ? 4 : type == GL_FLOAT_MAT3 ? 3 : 1) * size;
        }
        EXPECT_LE(vectors, 128);
        EXPECT_LE(samplers, 8);
        // A missing snippet is a null pointer, which std::string must not be built from, hence the
        // empty text in its place.
        const std::string vertex = std::string(desc.vertexSnippet ? desc.vertexSnippet : "") + desc.vertex;
        const std::string fragment = std::string(desc.fragmentSnippet ? desc.fragmentSnippet : "") + desc.fragment;
        EXPECT_LE(gameStageUniformVectors(vertex), 128);
        EXPECT_LE(gameStageUniformVectors(fragment), 16);
        EXPECT_LE(gameStageVaryings(vertex), 8);
    }
}

// GLSL ES 1.00 gives fragment shaders no default float precision, so an unqualified float needs a
// precision statement ahead of it.
TEST_F(VisualGameShaderSetTest, FragmentSourcesDeclareTheirFloatPrecision) {
    const std::string kPrecision = "precision mediump float;\n";
    for (int32_t slot = 37; slot <= 65; ++slot) {
        const std::string fragment = kv::gameShaderDesc(slot)->fragment;
        // rfind from position 0 can match at the start only, so this is a test for the prefix.
        EXPECT_EQ(fragment.rfind(kPrecision, 0), 0u) << "slot " << slot;
    }
    // An unqualified float compiles behind the default and fails without it:
    // the declaration is what lets the driver take the stage.
    auto compiles = [](const std::string& text) {
        const GLuint stage = f::gl().CreateShader(GL_FRAGMENT_SHADER);
        // The prologue goes in as a string of its own, ahead of the stage. The null lengths in the
        // next call mean both strings end at their terminators.
        const GLchar* texts[2] = {kv::gameShaderPrologue(), text.c_str()};
        f::gl().ShaderSource(stage, 2, texts, nullptr);
        f::gl().CompileShader(stage);
        GLint compiled = GL_FALSE;
        f::gl().GetShaderiv(stage, GL_COMPILE_STATUS, &compiled);
        f::gl().DeleteShader(stage);
        return compiled == GL_TRUE;
    };
    // Placed after the stage's text, so the precision statement at its top is already in force
    // when these unqualified types are read.
    const std::string unqualified = "vec4 kvUnqualifiedProbe(vec2 v) { return vec4(v, 0.0, 1.0); }\n";
    for (int32_t slot : {37, 42, 56, 61}) {
        const kv::GameShaderDesc& desc = *kv::gameShaderDesc(slot);
        const std::string snippet = desc.fragmentSnippet ? desc.fragmentSnippet : "";
        const std::string fragment = desc.fragment;
        EXPECT_TRUE(compiles(snippet + fragment + unqualified)) << "slot " << slot;
        // The failing half is tried just where the fragment stands alone. A snippet in front could
        // bring a precision statement of its own, and the result would no longer depend on the
        // line removed here.
        if (snippet.empty()) {
            EXPECT_FALSE(compiles(fragment.substr(kPrecision.size()) + unqualified)) << "slot " << slot;
        }
    }
}

// Returns the first path that can be opened, or an empty string if neither can.
std::string gameShaderValidatorPath() {
    for (const char* path : {"/usr/bin/glslangValidator", "/usr/local/bin/glslangValidator"})
        if (std::ifstream(path).good()) return path;
    return {};
}

// Every stage through the reference compiler as strict GLSL ES 1.00.
TEST(VisualGameShaderSources, PassTheStrictEs100Check) {
    // This test uses no fixture, since it needs the source texts and the tool but no GL context. A
    // missing tool fails the test instead of skipping it.
    const std::string validator = gameShaderValidatorPath();
    ASSERT_FALSE(validator.empty()) << "glslangValidator missing (scripts/deps.sh installs glslang-tools)";
    // A folder of this run's own: other test runs on the machine check the
    // same stages at the same time.
    char pattern[] = "/tmp/kv_game_shaders_XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    for (int32_t slot = 37; slot <= 65; ++slot) {
        const kv::GameShaderDesc& desc = *kv::gameShaderDesc(slot);
        // The first entry becomes the file extension, from which the validator tells the stage.
        const char* stages[2][3] = {{"vert", desc.vertexSnippet, desc.vertex},
                                    {"frag", desc.fragmentSnippet, desc.fragment}};
        for (const auto& stage : stages) {
            const std::string path = dir + "/kv_game_shader_" + std::to_string(slot) + "." + stage[0];
            {
                // The inner block closes the file, so its text is fully written before the
                // validator opens it.
                std::ofstream out(path);
                // The version line must come first in GLSL; prologue, snippet and stage follow in
                // that order.
                out << "#version 100\n" << kv::gameShaderPrologue() << (stage[1] ? stage[1] : "") << stage[2];
            }
            const std::string command = validator + " " + path + " > " + path + ".log 2>&1";
            // Zero means the shell started the tool and the tool accepted the stage. Otherwise the
            // log, read back below, goes into the failure message.
            const int status = std::system(command.c_str());
            std::ifstream log(path + ".log");
            const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
            EXPECT_EQ(status, 0) << desc.className << " " << stage[0] << ":\n" << text;
            // Both files have to go, because rmdir at the end removes an empty folder only.
            std::remove(path.c_str());
            std::remove((path + ".log").c_str());
        }
    }
    rmdir(dir.c_str());
}

TEST_F(VisualGameShaderSetTest, AFailedBuildIsCountedAndRecordedWithItsClassAndLog) {
    // The vertex stage is valid and the fragment stage uses an undeclared name, so the failure
    // must come from the fragment side. Slot 66 lies just past the game's own slots, and static
    // storage keeps the description alive through the deferred build below.
    static const kv::GameShaderDesc kBroken = {
        66, "kv::ShaderBrokenProbe", 1, {{0, "u_MTXmodelViewProj"}}, 0,
        "attribute highp vec4 a_position;\nvoid main() { gl_Position = a_position; }\n",
        "precision mediump float;\nvoid main() { gl_FragColor = undeclaredThing; }\n", nullptr, nullptr};
    std::vector<std::string> reports;
    // The observer is a plain function with a context pointer, so the lambda captures nothing and
    // gets the list through that pointer.
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
        &reports);
    EXPECT_FALSE(kv::registerGameShader(kBroken));
    f::AppError::instance().setObserver(nullptr, nullptr);
    // A failed build leaves its slot empty instead of holding a shader without a program.
    EXPECT_EQ(f::ShaderTable::get(66), nullptr);
    EXPECT_EQ(kv::failedGameShaderCount(), 1);  // what the game's exit status reads
    // A single report must carry all three parts: the class, the stage and the name the compiler
    // complained about.
    bool named = false;
    for (const std::string& text : reports)
        if (text.find("kv::ShaderBrokenProbe") != std::string::npos && text.find("fragment:") != std::string::npos &&
            text.find("undeclaredThing") != std::string::npos)
            named = true;
    EXPECT_TRUE(named) << "reports: " << reports.size();
    // The set itself still builds in full a second time (slots replaced).
    EXPECT_EQ(kv::createGameShaders(), 0);
    // Building the set again starts the count afresh, so the earlier failure is gone.
    EXPECT_EQ(kv::failedGameShaderCount(), 0);
    EXPECT_NE(f::ShaderTable::get(56), nullptr);

    // Deferred, the set builds in full; the broken one is counted and
    // recorded when its build runs, not before.
    kv::deferGameShaders();
    kv::deferGameShader(kBroken);
    // 29 + 1 = 30 builds are waiting. The failure count is still 0 below because nothing has been
    // compiled yet.
    EXPECT_EQ(f::ShaderTable::pendingCount(), kv::kGameShaderCount + 1);
    EXPECT_EQ(kv::failedGameShaderCount(), 0);
    // Drops the texts of the direct build, so that the check below can only be met by the deferred
    // one.
    reports.clear();
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
        &reports);
    // The result is 0 even though one build failed, so it is not a count of failures;
    // failedGameShaderCount gives that.
    EXPECT_EQ(f::ShaderTable::buildPending(f::ShaderTable::kSlotCount), 0);
    f::AppError::instance().setObserver(nullptr, nullptr);
    EXPECT_EQ(kv::failedGameShaderCount(), 1);
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [](const std::string& text) {
        return text.find("kv::ShaderBrokenProbe") != std::string::npos;
    }));
    // One broken entry in the queue must not keep the real slots from being built.
    for (int32_t slot = kv::kFirstGameShaderSlot; slot < kv::kFirstGameShaderSlot + kv::kGameShaderCount; ++slot)
        EXPECT_NE(gles(slot), nullptr) << slot;
}

// Has no SetUp of its own, because the test must choose its platform before any shader is created.
class VisualGameShaderDummyTest : public kvtest::GfxTest {};

TEST_F(VisualGameShaderDummyTest, TheDummyPlatformBuildsAndBindsWithoutGl) {
    startGraphics(2, true);
    // Recording begins after the platform has started, so what is judged is building, binding and
    // setting a uniform.
    kvtest::RecordingGl recording;
    EXPECT_EQ(kv::createGameShaders(), 0);
    for (int32_t slot = 37; slot <= 65; ++slot) {
        // The dummy platform still has to put a usable shader object in each slot, since the
        // drawing code calls it without knowing the platform.
        f::ShaderI* shader = f::ShaderTable::use(slot);
        shader->setVec4(f::kUniformColor, 1, 1, 1, 1);
    }
    EXPECT_TRUE(recording.empty());
}

TEST(VisualGameShaderNoPlatform, CreatingWithoutAPlatformBuildsNothing) {
    // Without a platform the call returns 0 and fills no slot, so 0 alone does not prove that the
    // set exists. In a shared test process this also needs earlier fixtures to have cleared the
    // platform and the table.
    EXPECT_EQ(kv::createGameShaders(), 0);
    EXPECT_EQ(f::ShaderTable::get(56), nullptr);
}

}  // namespace
