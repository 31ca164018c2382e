#pragma once

#include <string>

#include "platform/image/ImageBuffer.h"

namespace kvtest {

// The test process's one headless OpenGL ES 2.0 context: an EGL pbuffer of
// kWidth x kHeight on Mesa's surfaceless platform (llvmpipe). Every GL test of
// the project goes through it; it is made once, on first use, and lives until
// the process ends.
//
// It keeps the GL libraries loaded for the whole process (Mesa's allocations
// then stay reachable for LeakSanitizer) and keeps llvmpipe to one rendering
// thread so that the parallel test shards do not crowd the machine.
class HeadlessGl {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;

    // The context, created on the first call. Check ok() and fail the test
    // with error() when it is false: a missing context is a failure, never a
    // skip.
    static HeadlessGl& instance();

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }

    // GL entry point by its full name ("glClear", "glGenVertexArraysOES"), or
    // null. The signature fits f::loadGlApi; `user` is ignored.
    static void* proc(const char* name, void* user = nullptr);

    // Makes the context current on the calling thread again.
    bool makeCurrent();
    // Leaves the calling thread without it: a GLX context (a real window's)
    // cannot be made current on a thread that holds an EGL one.
    void releaseCurrent();

    // Puts GL back to its initial state: framebuffer, buffers, vertex array,
    // program and textures unbound, every capability off, default blend,
    // depth and pixel-store values, full viewport, attribute arrays disabled.
    void resetState();

    // The bound framebuffer's pixels (0, 0, w, h) as RGBA, rows top-down
    // (GL reads bottom-up; the record's first row is the picture's top).
    f::ImageBuffer readPixels(int width, int height) const;
    // The whole default framebuffer.
    f::ImageBuffer readScreen() const;

    HeadlessGl(const HeadlessGl&) = delete;
    HeadlessGl& operator=(const HeadlessGl&) = delete;

private:
    HeadlessGl();
    bool create();

    bool ok_ = false;
    std::string error_;
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace kvtest
