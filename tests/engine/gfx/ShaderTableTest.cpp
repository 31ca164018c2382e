// The shader table: building the engine set, redundant-switch avoidance,
// sampler set-up, empty slots and failed builds.
#include <gtest/gtest.h>

#include <regex>
#include <utility>
#include <vector>

#include "engine/gfx/EngineShaders.h"
#include "engine/gfx/ShaderTable.h"
#include "foundation/system/AppError.h"
#include "support/gfx/GfxTestFixture.h"

namespace {

using kvtest::RecordingGl;

// Passing true to startGraphics is what gives the tests their engine shaders: get finds one in
// each engine slot from the start.
class GfxShaderTableTest : public kvtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        startGraphics(0, true);
    }
};

TEST_F(GfxShaderTableTest, AllEngineShadersBuildAndFindTheirUniforms) {
    // Walks the whole table: slots below kEngineShaderCount must give a built shader, the
    // remaining ones must be empty.
    for (int32_t slot = 0; slot < f::ShaderTable::kSlotCount; ++slot) {
        f::ShaderI* shader = f::ShaderTable::get(slot);
        if (slot >= f::ShaderTable::kEngineShaderCount) {
            EXPECT_EQ(shader, nullptr) << slot;
            continue;
        }
        ASSERT_NE(shader, nullptr) << "slot " << slot << " did not build";
        // The GL program name is a member of the GLES class, not of the general interface, hence
        // the cast.
        auto* gles = dynamic_cast<f::ShaderI_GLES*>(shader);
        ASSERT_NE(gles, nullptr);
        EXPECT_TRUE(f::gl().IsProgram(gles->program)) << slot;
        EXPECT_TRUE(shader->hasUniform(f::kUniformMvp) || slot == 18) << slot;
    }
    // Uniforms a computation uses are found under their ids; those only
    // looked up are not.
    struct Found {
        int32_t slot, id;
        bool present;
    };
    // The false rows matter as much as the true ones: GL reports no location for a uniform the
    // linked program does not use, and hasUniform has to follow the program rather than the list
    // of names looked up.
    const Found found[] = {{13, f::kUniformRect, true},        {13, f::kUniformSampler0, true},
                           {0, f::kUniformSampler0, false},    {9, f::kUniformRect, true},
                           {20, f::kUniformSampler1, true},    {20, f::kUniformSpecific11, true},
                           {24, f::kUniformSampler0, true},    {25, f::kUniformSampler1, true},
                           {33, f::kUniformToon, true},        {33, f::kUniformSpecific11, true},
                           {36, f::kUniformSpecific12, true},  {7, f::kUniformColor, false},
                           {18, f::kUniformMvp, false},        {35, f::kUniformColor, false}};
    for (const Found& f : found)
        EXPECT_EQ(f::ShaderTable::get(f.slot)->hasUniform(f.id), f.present) << f.slot << "/" << f.id;
}

TEST_F(GfxShaderTableTest, SlotsHoldTheirClasses) {
    // A dynamic_cast also accepts derived classes, so these lines fix the family of each slot and
    // not its exact type.
    EXPECT_NE(dynamic_cast<f::ShaderColor*>(f::ShaderTable::get(0)), nullptr);
    EXPECT_NE(dynamic_cast<f::ShaderColor*>(f::ShaderTable::get(1)), nullptr);
    EXPECT_NE(dynamic_cast<f::ShaderColor*>(f::ShaderTable::get(2)), nullptr);
    EXPECT_NE(dynamic_cast<f::ShaderTextureSprite*>(f::ShaderTable::get(13)), nullptr);
    EXPECT_NE(dynamic_cast<f::ShaderColorPlusAlpha*>(f::ShaderTable::get(30)), nullptr);
    EXPECT_NE(dynamic_cast<f::ShaderTestBg*>(f::ShaderTable::get(36)), nullptr);
    // The numbers just past either end of the engine range 0 to 36 give null instead of some
    // default shader.
    EXPECT_EQ(f::createEngineShader(37), nullptr);
    EXPECT_EQ(f::createEngineShader(-1), nullptr);
}

// Each stage fits OpenGL ES 2.0's minimum uniform budget (128 vertex, 16
// fragment vectors), not just the one of the driver under test, and its
// fragment stage declares a default precision.
TEST_F(GfxShaderTableTest, SourcesFitTheMinimumUniformLimits) {
    // Group 1 is the type and group 2 the array length, with an optional precision word skipped. A
    // line such as "uniform highp mat4 m[3];" gives mat4 and 3.
    const std::regex declaration(R"(uniform\s+(?:(?:lowp|mediump|highp)\s+)?(\w+)\s+\w+(?:\[(\d+)\])?\s*;)");
    auto vectors = [&](const char* source) {
        int total = 0;
        const std::string text(source);
        for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it) {
            const std::string type = (*it)[1];
            // Group 2 is unmatched for a plain uniform, and std::stoi throws on an empty string,
            // so the length falls back to 1.
            const int count = (*it)[2].matched ? std::stoi((*it)[2]) : 1;
            // A scalar or a small vector counts as one whole vector, so no packing is assumed. A
            // mat4 array of 3, a vec3 and a sampler2D add up to 12 + 1 + 0 = 13. Samplers count
            // nothing because GL limits them by texture units instead.
            int each = 1;
            if (type == "mat4") each = 4;
            else if (type == "mat3") each = 3;
            else if (type == "mat2") each = 2;
            else if (type.rfind("sampler", 0) == 0) each = 0;
            total += each * count;
        }
        return total;
    };
    for (int32_t slot = 0; slot < f::kEngineShaderSlots; ++slot) {
        const f::EngineShaderDesc* desc = f::engineShaderDesc(slot);
        EXPECT_LE(vectors(desc->vertex), 128) << slot;
        EXPECT_LE(vectors(desc->fragment), 16) << slot;
        EXPECT_NE(std::string(desc->fragment).find("precision "), std::string::npos) << slot;
    }
}

TEST_F(GfxShaderTableTest, RepeatedUseCostsNothing) {
    // The first use comes before the recorder is made, so the cost of binding is not counted.
    f::ShaderI* first = f::ShaderTable::use(13);
    RecordingGl recording;
    EXPECT_EQ(f::ShaderTable::use(13), first);
    // Releasing only changes the table's state. The program stays bound in GL, which is why the
    // next use of the same shader needs no call.
    f::ShaderTable::release();
    EXPECT_EQ(f::ShaderTable::pipelineState(), f::ShaderTable::kReleased);
    EXPECT_EQ(f::ShaderTable::use(13), first);
    EXPECT_TRUE(recording.empty()) << recording.names().size() << " calls";
    EXPECT_EQ(f::ShaderTable::currentId(), 13);
    EXPECT_EQ(f::ShaderTable::pipelineState(), f::ShaderTable::kInUse);
    // A dirty pipeline binds the current shader again, samplers untouched.
    f::ShaderTable::setPipelineState(f::ShaderTable::kDirty);
    f::ShaderTable::use(13);
    EXPECT_EQ(recording.count("glUseProgram"), 1u);
    // Sampler units are stored in the program object and survive a rebind, so setting them again
    // would be wasted work.
    EXPECT_EQ(recording.count("glUniform1i"), 0u);
}

TEST_F(GfxShaderTableTest, SwitchingDisablesTheOldArraysFirstAndSetsSamplers) {
    f::ShaderTable::use(13);
    RecordingGl recording;
    f::ShaderTable::use(0);
    // Splits the recording at the program switch; whatever comes before it must be an array being
    // disabled.
    const int useProgram = recording.indexOf("glUseProgram");
    ASSERT_GE(useProgram, 0);
    // 13's position and texture coordinate arrays, before 0's program.
    std::vector<double> disabled;
    // Enabled vertex arrays belong to the GL context, not to a program, so those of shader 13
    // would stay on under shader 0 if nobody turned them off.
    for (int i = 0; i < useProgram; ++i) {
        ASSERT_EQ(recording.calls()[static_cast<size_t>(i)].name, "glDisableVertexAttribArray");
        disabled.push_back(recording.calls()[static_cast<size_t>(i)].args[0]);
    }
    EXPECT_EQ(disabled, (std::vector<double>{0, 1}));
    EXPECT_EQ(recording.count("glUniform1i"), 0u);  // shader 0 has no sampler

    recording.clear();
    f::ShaderTable::use(20);  // two samplers: units 0 and 1
    // In glUniform1i argument 0 is the location and argument 1 the value, here the texture unit.
    const std::vector<kvtest::GlCall> samplers = recording.named("glUniform1i");
    ASSERT_EQ(samplers.size(), 2u);
    EXPECT_EQ(samplers[0].args[1], 0);
    EXPECT_EQ(samplers[1].args[1], 1);
    GLint unit = -1;
    // Reads the unit back from GL itself; bind() is indexed by uniform id and holds the GL
    // location.
    f::gl().GetUniformiv(dynamic_cast<f::ShaderI_GLES*>(f::ShaderTable::get(20))->program,
                         f::ShaderTable::get(20)->bind()[f::kUniformSampler1], &unit);
    EXPECT_EQ(unit, 1);
}

TEST_F(GfxShaderTableTest, UnbindAndDeleteAll) {
    {
        RecordingGl recording;
        f::ShaderTable::unbind();  // nothing current: only the state resets
        EXPECT_TRUE(recording.empty());
    }
    f::ShaderTable::use(4);
    f::ShaderTable::unbind();
    EXPECT_EQ(f::ShaderTable::currentId(), -1);
    EXPECT_EQ(f::ShaderTable::pipelineState(), f::ShaderTable::kReleased);

    f::ShaderTable::use(13);
    // The name is copied out first because deleteAll destroys the shader object that holds it.
    const GLuint program = dynamic_cast<f::ShaderI_GLES*>(f::ShaderTable::get(13))->program;
    f::ShaderTable::deleteAll();
    for (int32_t slot = 0; slot < f::ShaderTable::kSlotCount; ++slot) EXPECT_EQ(f::ShaderTable::get(slot), nullptr);
    EXPECT_EQ(f::ShaderTable::currentId(), -1);
    // GL only marks a program for deletion while it is current and still answers IsProgram with
    // true. Unbinding it lets the deletion happen, so the check below means something.
    f::gl().UseProgram(0);
    EXPECT_FALSE(f::gl().IsProgram(program));
}

TEST_F(GfxShaderTableTest, EmptySlotGivesAHarmlessStandInReportedOnce) {
    int reports = 0;
    // The lambda captures nothing and gets the counter through the context pointer that was
    // registered with it.
    f::AppError::instance().setObserver([](int, const char*, void* count) { ++*static_cast<int*>(count); }, &reports);
    for (int32_t id : {40, 66, 67, -1, 68, 1000}) {
        f::ShaderI* shader = f::ShaderTable::use(id);
        ASSERT_NE(shader, nullptr) << id;
        shader->setVec4(f::kUniformColor, 1, 1, 1, 1);
        shader->setMatrix4(f::kUniformMvp, f::Matrix4::identity().m);
        EXPECT_FALSE(shader->hasUniform(f::kUniformMvp));
    }
    f::AppError::instance().setObserver(nullptr, nullptr);
    // Six bad ids in a row still make one report, which keeps a shader missing on every draw from
    // flooding the error output.
    EXPECT_EQ(reports, 1);
    // The table goes on working.
    EXPECT_NE(dynamic_cast<f::ShaderI_GLES*>(f::ShaderTable::use(13)), nullptr);
}

// A shader class of the test: its sources are whatever the case gives.
class GfxTestShader final : public f::ShaderI_GLES {
public:
    // Keeps the pointers and copies no text. The object itself passes to the table, which deletes
    // it when a build fails or the slot is replaced.
    GfxTestShader(const char* vertex, const char* fragment, bool* deleted)
        : vertex_(vertex), fragment_(fragment), deleted_(deleted) {}
    // Lets a test see the moment the table deletes the shader, without touching the object
    // afterwards.
    ~GfxTestShader() override { *deleted_ = true; }
    void fetchUniforms() override { fetchUniform(f::kUniformColor, "u_color"); }
    void bindAttributes() override { bindAttribute(0, "a_position"); }
    const char* vertexSource() const override { return vertex_; }
    const char* fragmentSource() const override { return fragment_; }

protected:
    // Bit 0 stands for the one attribute this class binds, a_position at index 0.
    uint32_t attributeMask() const override { return 1; }

private:
    const char* vertex_;
    const char* fragment_;
    bool* deleted_;
};

TEST_F(GfxShaderTableTest, FailedBuildsLeaveTheSlotEmptyAndLeakNothing) {
    const char* goodVertex = "attribute vec4 a_position; varying vec2 v; void main() { v = a_position.xy; gl_Position = a_position; }";
    const char* goodFragment = "precision mediump float; varying vec2 v; uniform vec4 u_color; void main() { gl_FragColor = u_color + v.x; }";
    // Each stage compiles alone, but v is a vec3 here and a vec2 in the vertex stage, and varyings
    // must agree in type, so only the link fails.
    const char* mismatchedFragment = "precision mediump float; varying vec3 v; void main() { gl_FragColor = vec4(v, 1.0); }";
    const char* broken = "this is not GLSL";
    struct Case {
        const char* vertex;
        const char* fragment;
        bool builds;
    };
    const Case cases[] = {
        {goodVertex, goodFragment, true},
        {broken, broken, false},              // neither stage compiles
        {goodVertex, mismatchedFragment, false},  // compiles, does not link
        {goodVertex, broken, false},          // one stage: links, but without a fragment stage it fails
    };
    for (const Case& c : cases) {
        bool deleted = false;
        RecordingGl recording;
        // set builds at once, so the slot and the deleted flag can be checked straight away.
        f::ShaderTable::set(40, new GfxTestShader(c.vertex, c.fragment, &deleted), nullptr, nullptr);
        f::ShaderI* built = f::ShaderTable::get(40);
        EXPECT_EQ(built != nullptr, c.builds) << c.fragment;
        // Checks both directions: a failed shader is deleted by the table, a built one is still
        // alive.
        EXPECT_EQ(deleted, !c.builds) << c.fragment;
        if (!c.builds) {
            // Every program made was deleted exactly once, every failed stage too.
            EXPECT_EQ(recording.count("glDeleteProgram"), recording.count("glCreateProgram")) << c.fragment;
            EXPECT_EQ(recording.count("glDeleteShader"), recording.count("glCreateShader")) << c.fragment;
        } else {
            EXPECT_TRUE(built->hasUniform(f::kUniformColor));
        }
        // Empties the slot for the next case, and does it while the flag is still in scope,
        // because the destructor of a built shader writes to it.
        f::ShaderTable::set(40, nullptr, nullptr, nullptr);
    }
}

// Deferred shaders: nothing is compiled until a slot is asked for (get or
// use) or buildPending reaches it in the order they were deferred; each
// build is heard once, a failed one leaves the slot empty; replacing or
// clearing a waiting shader deletes it unbuilt.
TEST_F(GfxShaderTableTest, DeferredShadersBuildWhenFirstAskedForInTheirOrder) {
    const char* vertex = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    const char* fragment = "precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = u_color; }";
    // The observer captures nothing, so the list it fills has to be static. It is cleared because
    // a static keeps its contents when the test is repeated in one process.
    static std::vector<std::pair<int32_t, bool>> heard;
    heard.clear();
    const f::ShaderTable::BuildObserver observer = [](int32_t slot, bool built) { heard.emplace_back(slot, built); };
    bool deleted[4] = {};
    RecordingGl recording;
    f::ShaderTable::defer(40, new GfxTestShader(vertex, fragment, &deleted[0]), nullptr, nullptr, observer);
    f::ShaderTable::defer(41, new GfxTestShader(vertex, "not GLSL", &deleted[1]), nullptr, nullptr, observer);
    f::ShaderTable::defer(42, new GfxTestShader(vertex, fragment, &deleted[2]), nullptr, nullptr, observer);
    EXPECT_EQ(f::ShaderTable::pendingCount(), 3);
    EXPECT_EQ(recording.count("glCreateShader"), 0u);

    // Asking for 42 builds it ahead of its turn; buildPending then goes on with 40, the oldest
    // still waiting.
    EXPECT_NE(f::ShaderTable::get(42), nullptr);
    EXPECT_EQ(f::ShaderTable::buildPending(1), 1);  // 40, the first deferred
    EXPECT_NE(f::ShaderTable::get(40), nullptr);
    // Asking for 41 triggers its build, which fails. The slot is then as empty as 66, and both
    // calls return the same object.
    EXPECT_EQ(f::ShaderTable::use(41), f::ShaderTable::use(66));  // the stand-in
    // Nothing is left to do: the failed 41 is not tried again.
    EXPECT_EQ(f::ShaderTable::buildPending(10), 0);
    const std::vector<std::pair<int32_t, bool>> expected = {{42, true}, {40, true}, {41, false}};
    EXPECT_EQ(heard, expected);
    // The failed 41 is counted too, since a program was created for it before the build gave up.
    EXPECT_EQ(recording.count("glCreateProgram"), 3u);
    EXPECT_TRUE(deleted[1]);

    f::ShaderTable::defer(43, new GfxTestShader(vertex, fragment, &deleted[3]), nullptr, nullptr, observer);
    f::ShaderTable::set(43, nullptr, nullptr, nullptr);
    EXPECT_TRUE(deleted[3]);
    EXPECT_EQ(f::ShaderTable::get(43), nullptr);
    // The shader cleared while waiting was never built, so the observer did not hear of it.
    EXPECT_EQ(heard.size(), 3u);

    // The engine set deferred whole; deleteAll drops what still waits.
    f::ShaderTable::deferEngineShaders();
    EXPECT_EQ(f::ShaderTable::pendingCount(), f::ShaderTable::kEngineShaderCount);
    // Deferring the engine set empties the table first, including slots outside the engine range
    // such as 40, which held a built shader.
    EXPECT_EQ(f::ShaderTable::get(40), nullptr);
    EXPECT_NE(dynamic_cast<f::ShaderI_GLES*>(f::ShaderTable::use(13)), nullptr);
    // Using 13 built that one shader alone and left the others waiting.
    EXPECT_EQ(f::ShaderTable::pendingCount(), f::ShaderTable::kEngineShaderCount - 1);
    f::ShaderTable::deleteAll();
    EXPECT_EQ(f::ShaderTable::pendingCount(), 0);
    EXPECT_EQ(f::ShaderTable::get(0), nullptr);
}

// Game shaders share functions through a prefix text placed between the
// prologue and their source.
TEST_F(GfxShaderTableTest, PrefixesPrecedeTheSources) {
    // sharedTransform and sharedTint are defined in neither source, so these stages can build only
    // if the prefixes supply them.
    const char* vertex = "attribute vec4 a_position; void main() { gl_Position = sharedTransform(a_position); }";
    const char* fragment = "precision mediump float; uniform vec4 u_color; void main() { gl_FragColor = sharedTint(u_color); }";
    bool deleted = false;
    RecordingGl recording;
    // The prefixes come in the order fragment, then vertex, the reverse of the order in which the
    // shader takes its sources. Swapped, each stage would miss its function.
    f::ShaderTable::set(37, new GfxTestShader(vertex, fragment, &deleted),
                        "lowp vec4 sharedTint(lowp vec4 c) { return c * 0.5; }\n",
                        "highp vec4 sharedTransform(highp vec4 p) { return p; }\n");
    ASSERT_NE(f::ShaderTable::get(37), nullptr);
    const std::vector<kvtest::GlCall> sources = recording.named("glShaderSource");
    ASSERT_EQ(sources.size(), 2u);
    // Argument 1 of glShaderSource is the number of strings handed over.
    EXPECT_EQ(sources[0].args[1], 3);  // prologue, prefix, source
    EXPECT_EQ(sources[1].args[1], 3);
    // Without prefixes the same sources do not build.
    f::ShaderTable::set(38, new GfxTestShader(vertex, fragment, &deleted), nullptr, nullptr);
    EXPECT_EQ(f::ShaderTable::get(38), nullptr);
}

TEST_F(GfxShaderTableTest, ADeadLinkDoesNotDeleteAProgramThatReusedItsName) {
    const char* vertex = "attribute vec4 a_position; varying vec2 v; void main() { v = a_position.xy; gl_Position = a_position; }";
    const char* mismatched = "precision mediump float; varying vec3 v; void main() { gl_FragColor = vec4(v, 1.0); }";
    bool deleted = false;
    RecordingGl recording;
    f::ShaderTable::set(41, new GfxTestShader(vertex, mismatched, &deleted), nullptr, nullptr);
    ASSERT_EQ(recording.count("glCreateProgram"), 1u);
    ASSERT_TRUE(deleted);
    // The program name was deleted once, before the shader object went:
    // nothing deletes it again once GL hands the name out anew.
    const std::vector<kvtest::GlCall> programDeletes = recording.named("glDeleteProgram");
    ASSERT_EQ(programDeletes.size(), 1u);
    // The recorder keeps the name glCreateProgram returned, so this shows that the one delete hit
    // the program of the failed link.
    EXPECT_EQ(programDeletes[0].args[0], recording.named("glCreateProgram")[0].result);
    // GL may hand out the name it has just freed. If anything still remembered the old name, the
    // deleteAll below would destroy this unrelated program.
    const GLuint reused = f::gl().CreateProgram();
    EXPECT_TRUE(f::gl().IsProgram(reused));
    f::ShaderTable::deleteAll();
    EXPECT_TRUE(f::gl().IsProgram(reused));
    f::gl().DeleteProgram(reused);
    // deleteAll emptied the table, so the engine set is built again to show that each slot ends up
    // with a live program of its own.
    f::ShaderTable::createEngineShaders();
    for (int32_t slot = 0; slot < f::ShaderTable::kEngineShaderCount; ++slot)
        EXPECT_TRUE(f::gl().IsProgram(dynamic_cast<f::ShaderI_GLES*>(f::ShaderTable::get(slot))->program)) << slot;
}

}  // namespace
