/*
 * Looks up each GL entry point by name through the caller's loader and publishes the result as one
 * table. The new table is built in a local and copied over the global only when complete, so a
 * half-filled one is not seen through gl(). Assigning in place keeps references returned by gl()
 * valid across loads and unloads.
 */
#include "engine/gfx/GlApi.h"

namespace f {

namespace {
GlApi g_glTable;
bool g_glTableLoaded = false;
}  // namespace

GlApi& gl() { return g_glTable; }

bool glApiLoaded() { return g_glTableLoaded; }

void unloadGlApi() {
    g_glTable = GlApi{};
    g_glTableLoaded = false;
}

bool loadGlApi(GlProcLoader loader, void* user, std::string* missing) {
    GlApi table;
    std::string absent;
    if (loader) {
// Missing names are collected rather than stopping at the first: if only Clear and Finish are
// absent, the text becomes "glClear glFinish".
#define KV_GL_LOAD_REQUIRED(ret, name, params)                                                      \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(loader("gl" #name, user));             \
    if (!table.name) absent += (absent.empty() ? "" : " ") + std::string("gl" #name);
        KV_GL_REQUIRED_FUNCTIONS(KV_GL_LOAD_REQUIRED)
#undef KV_GL_LOAD_REQUIRED
#define KV_GL_LOAD_OPTIONAL(ret, name, params) \
    table.name = reinterpret_cast<ret(GL_APIENTRY*) params>(loader("gl" #name, user));
        KV_GL_EXTENSION_FUNCTIONS(KV_GL_LOAD_OPTIONAL)
#undef KV_GL_LOAD_OPTIONAL
    } else {
        absent = "loader";
    }
    // Written on success too, so a caller's reused string is cleared then.
    if (missing) *missing = absent;
    // A failed reload also drops a table loaded earlier, so glApiLoaded() and the pointers keep
    // agreeing.
    if (!absent.empty()) {
        unloadGlApi();
        return false;
    }
    g_glTable = table;
    g_glTableLoaded = true;
    return true;
}

}  // namespace f
