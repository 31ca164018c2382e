#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/gfx/GlApi.h"

namespace kvtest {

// One GL call as the engine made it: the function name ("glBlendFunc") and
// its arguments as numbers (pointers by address, so buffer offsets read as
// the offsets), and what it returned (0 for void functions).
struct GlCall {
    std::string name;
    std::vector<double> args;
    double result = 0;
};

// Wraps the engine's GL table for its lifetime: every call the engine makes
// through f::gl() is recorded, then passed on to the real entry point. One
// recorder at a time; the table is restored on destruction.
class RecordingGl {
public:
    RecordingGl();
    ~RecordingGl();
    RecordingGl(const RecordingGl&) = delete;
    RecordingGl& operator=(const RecordingGl&) = delete;

    const std::vector<GlCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    bool empty() const { return calls_.empty(); }
    size_t count(std::string_view name) const;
    std::vector<GlCall> named(std::string_view name) const;
    std::vector<std::string> names() const;
    // Index of the first call with that name at or after `from`, or -1.
    int indexOf(std::string_view name, size_t from = 0) const;

    void record(const char* name, std::vector<double> args, double result = 0) {
        calls_.push_back({name, std::move(args), result});
    }

private:
    std::vector<GlCall> calls_;
};

namespace recording_gl_detail {

inline RecordingGl* g_recorder = nullptr;
inline f::GlApi g_realTable;

template <typename T>
double asArgument(T value) {
    if constexpr (std::is_pointer_v<T>)
        return static_cast<double>(reinterpret_cast<uintptr_t>(value));
    else
        return static_cast<double>(value);
}

template <typename Name, auto Member, typename F>
struct Wrapper;

template <typename Name, auto Member, typename R, typename... A>
struct Wrapper<Name, Member, R(GL_APIENTRY*)(A...)> {
    static R GL_APIENTRY call(A... args) {
        if constexpr (std::is_void_v<R>) {
            if (g_recorder) g_recorder->record(Name::text(), {asArgument(args)...});
            (g_realTable.*Member)(args...);
        } else {
            R result = (g_realTable.*Member)(args...);
            if (g_recorder) g_recorder->record(Name::text(), {asArgument(args)...}, asArgument(result));
            return result;
        }
    }
};

}  // namespace recording_gl_detail

inline RecordingGl::RecordingGl() {
    using namespace recording_gl_detail;
    // A second recorder would take the first one's wrappers for the real
    // table and call itself without end.
    if (g_recorder != nullptr) {
        std::fprintf(stderr, "RecordingGl: one recorder at a time\n");
        std::abort();
    }
    g_realTable = f::gl();
    g_recorder = this;
    f::GlApi& table = f::gl();
#define KV_RECORDING_GL_WRAP(ret, fn, params)                                            \
    if (g_realTable.fn) {                                                                \
        struct Name {                                                                    \
            static const char* text() { return "gl" #fn; }                               \
        };                                                                               \
        table.fn = &Wrapper<Name, &f::GlApi::fn, decltype(f::GlApi::fn)>::call;          \
    }
    KV_GL_ALL_FUNCTIONS(KV_RECORDING_GL_WRAP)
#undef KV_RECORDING_GL_WRAP
}

inline RecordingGl::~RecordingGl() {
    f::gl() = recording_gl_detail::g_realTable;
    recording_gl_detail::g_recorder = nullptr;
}

inline size_t RecordingGl::count(std::string_view name) const {
    size_t n = 0;
    for (const GlCall& call : calls_) n += call.name == name ? 1 : 0;
    return n;
}

inline std::vector<GlCall> RecordingGl::named(std::string_view name) const {
    std::vector<GlCall> out;
    for (const GlCall& call : calls_)
        if (call.name == name) out.push_back(call);
    return out;
}

inline std::vector<std::string> RecordingGl::names() const {
    std::vector<std::string> out;
    for (const GlCall& call : calls_) out.push_back(call.name);
    return out;
}

inline int RecordingGl::indexOf(std::string_view name, size_t from) const {
    for (size_t i = from; i < calls_.size(); ++i)
        if (calls_[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace kvtest
