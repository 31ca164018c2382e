/*
 * Turns shader and render state calls into text that tests can compare or count. While a
 * RenderRecording is in scope, render code that goes through the global shader table and state
 * pointer reaches the recording ones. The table hands out one shader per slot, and table, shaders
 * and state append to the same RenderLog, so the order between them is kept. Matrices are also
 * stored as numbers, since their lines carry only an id. Overrides with empty bodies leave no
 * line, so tests cannot see those calls.
 */
#pragma once

// A recording shader table and render state for the world render on the
// dummy platform: every bind, uniform write and state switch lands in one
// ordered log of short lines ("use 56", "u4 1 1 1 0", "cull 2").

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/GfxState.h"
#include "engine/gfx/Shader.h"
#include "visual/render/RenderHooks.h"

namespace rendertest {

struct RenderLog {
    std::vector<std::string> lines;
    // Filled by setMatrix4 alone; an array written to uniform 0 goes only to uniformMatrices.
    std::vector<std::vector<float>> matrices;  // every uniform 0 written, in order
    // An array write of n matrices adds n entries with the same id.
    std::vector<std::pair<int32_t, std::vector<float>>> uniformMatrices;  // every matrix uniform, in order
    // The matrices written to one uniform, in order.
    std::vector<std::vector<float>> matricesOf(int32_t id) const {
        std::vector<std::vector<float>> out;
        for (const auto& [uniform, m] : uniformMatrices)
            if (uniform == id) out.push_back(m);
        return out;
    }
    void add(const std::string& line) { lines.push_back(line); }
    // rfind from position 0 can only match at the start of the line. The prefix is plain text, so
    // "use 4" also counts "use 41".
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // The lines starting with one of the prefixes, in order.
    std::vector<std::string> only(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            for (const char* p : prefixes)
                if (l.rfind(p, 0) == 0) {
                    out.push_back(l);
                    // Stops after the first match, so a line that fits two prefixes is copied
                    // once.
                    break;
                }
        return out;
    }
};

// The stream's default format keeps six significant digits and drops trailing zeros: "u4" with 1,
// 1, 1, 0.5 gives "u4 1 1 1 0.5". Expected lines with computed values should be built here too, so
// both sides round alike.
inline std::string joinFloats(const char* name, std::initializer_list<float> values) {
    std::ostringstream out;
    out << name;
    for (float v : values) out << ' ' << v;
    return out.str();
}

class RecordingShader final : public f::ShaderI {
public:
    RecordingShader(RenderLog& log, int32_t slot, std::set<int32_t> uniforms) : log_(log), slot_(slot), uniforms_(std::move(uniforms)) {}
    void fetchUniforms() override {}
    void bindAttributes() override {}
    // Leaves no line; the "use" line comes from the table.
    const int32_t* bind() override { return nullptr; }
    void unbind() override {}
    const char* vertexSource() const override { return nullptr; }
    const char* fragmentSource() const override { return nullptr; }
    // The value passes through float, so setInt(3, 2) and setFloat(3, 2.0f) both log "u3 2".
    void setInt(int32_t id, int32_t v) override { log_.add(joinFloats(("u" + std::to_string(id)).c_str(), {float(v)})); }
    void setFloat(int32_t id, float v) override { log_.add(joinFloats(("u" + std::to_string(id)).c_str(), {v})); }
    void setVec4(int32_t id, float x, float y, float z, float w) override {
        log_.add(joinFloats(("u" + std::to_string(id)).c_str(), {x, y, z, w}));
    }
    void setVec2(int32_t id, float x, float y) override { log_.add(joinFloats(("u" + std::to_string(id)).c_str(), {x, y})); }
    void setVec3(int32_t id, float x, float y, float z) override {
        log_.add(joinFloats(("u" + std::to_string(id)).c_str(), {x, y, z}));
    }
    void setMatrix4(int32_t id, const float* m) override {
        log_.add("m" + std::to_string(id));
        // Copies the 16 floats, so the caller may reuse its matrix afterwards.
        if (id == 0) log_.matrices.emplace_back(m, m + 16);
        log_.uniformMatrices.emplace_back(id, std::vector<float>(m, m + 16));
    }
    // Logs only the id and the element count, such as "a11 16"; the values are dropped.
    void setVec2Array(int32_t id, const float*, int32_t n) override { log_.add("a" + std::to_string(id) + " " + std::to_string(n)); }
    void setVec3Array(int32_t id, const float*, int32_t n) override { log_.add("a" + std::to_string(id) + " " + std::to_string(n)); }
    void setMatrix4Array(int32_t id, const float* m, int32_t n) override {
        log_.add("a" + std::to_string(id) + " " + std::to_string(n));
        // Matrix k starts at float 16 * k, so with n = 2 the copies take floats 0-15 and 16-31.
        for (int32_t k = 0; k < n; ++k) log_.uniformMatrices.emplace_back(id, std::vector<float>(m + 16 * k, m + 16 * k + 16));
    }
    // Only answers queries: the setters do not consult this set, so a write to an id outside it is
    // still logged.
    bool hasUniform(int32_t id) const override { return uniforms_.count(id) != 0; }
    int32_t slot() const { return slot_; }

private:
    RenderLog& log_;
    int32_t slot_;
    std::set<int32_t> uniforms_;
};

class RecordingShaderTable final : public kv::RenderShaderTable {
public:
    explicit RecordingShaderTable(RenderLog& log) : log_(log) {}
    // Uniform ids the shader of a slot reports (default: 0-12).
    void setUniforms(int32_t slot, std::set<int32_t> ids) { uniforms_[slot] = std::move(ids); }
    f::ShaderI* use(int32_t slot) override {
        // Logged on each call, even when the slot is already current, so repeated binds show up as
        // repeated lines.
        log_.add("use " + std::to_string(slot));
        auto& shader = shaders_[slot];
        if (!shader) {
            // Without an entry from setUniforms the shader reports 0 to 12 except 6.
            auto ids = uniforms_.count(slot) ? uniforms_[slot] : std::set<int32_t>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12};
            shader = std::make_unique<RecordingShader>(log_, slot, ids);
        }
        current_ = shader.get();
        return current_;
    }
    f::ShaderI* current() override { return current_; }
    // Forgets only the current shader. The shaders stay in the map, so the next use of a slot
    // returns the same object.
    void release() override {
        log_.add("release");
        current_ = nullptr;
    }

private:
    RenderLog& log_;
    std::map<int32_t, std::unique_ptr<RecordingShader>> shaders_;
    std::map<int32_t, std::set<int32_t>> uniforms_;
    f::ShaderI* current_ = nullptr;
};

class RecordingRenderState final : public f::GfxStateImpl {
public:
    explicit RecordingRenderState(RenderLog& log) : log_(log) {}
    void setBlendMode(int32_t m) override { log_.add("blend " + std::to_string(m)); }
    void setCullMode(int32_t m) override { log_.add("cull " + std::to_string(m)); }
    void setDepthTest(int32_t m, bool w) override { log_.add("depth " + std::to_string(m) + " " + std::to_string(w ? 1 : 0)); }
    void setDepthWrite(bool) override {}
    // Reports success without a line; only scissors set in pixels are recorded.
    bool setScissor(int32_t, int32_t, int32_t, int32_t) override { return true; }
    void setScissorPixels(int32_t x, int32_t y, int32_t w, int32_t h) override {
        log_.add("scissor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
    }
    void disableScissor() override { log_.add("noscissor"); }
    void setViewport(int32_t, int32_t, int32_t, int32_t) override {}
    void resetViewport() override {}
    void setClearColor(const float*) override {}
    void clear() override {}
    void clearDepth() override {}
    void setLineWidth(float) override {}
    // Returns a default Rect whatever scissor was set before.
    Rect getScissorRect() const override { return Rect{}; }

private:
    RenderLog& log_;
};

// Installs both for a scope (the previous render state comes back after).
class RenderRecording {
public:
    // The old state pointer is saved in the initializer list, before the body overwrites the
    // global.
    RenderRecording() : table(log), state(log), saved_(f::g_gfxState) {
        kv::setRenderShaderTable(&table);
        f::g_gfxState = &state;
    }
    ~RenderRecording() {
        // The table is cleared rather than restored, so no shader table is installed after the
        // scope.
        kv::setRenderShaderTable(nullptr);
        f::g_gfxState = saved_;
    }
    // Must stay declared before table and state, which hold references to it: members are built in
    // this order and destroyed in reverse.
    RenderLog log;
    RecordingShaderTable table;
    RecordingRenderState state;

private:
    f::GfxStateImpl* saved_;
};

}  // namespace rendertest
