#pragma once

// A graphics backend for tests: takes every mesh (or none) and records what
// the resource code asked of it.

#include "foundation/models/ModelMesh.h"
#include "foundation/models/ResourceGraphics.h"

#include <string>
#include <vector>

namespace kv {

class RecordingResourceGraphics : public ResourceGraphics {
public:
    explicit RecordingResourceGraphics(bool takesMeshes = true)
        : m_takesMeshes(takesMeshes)
    {
        ResourceGraphics::set(this);
    }
    ~RecordingResourceGraphics() override { ResourceGraphics::set(nullptr); }

    bool uploadMesh(ModelMesh& mesh, uint32_t usage) override
    {
        m_calls.push_back("upload " + std::to_string(mesh.m_format) + " " + std::to_string(usage));
        return m_takesMeshes;
    }
    void releaseMesh(ModelMesh& mesh) override { m_calls.push_back("release " + std::to_string(mesh.m_format)); }
    void* acquireTexture(const char* path, int32_t packSelector, int32_t option0, int32_t option1) override
    {
        m_calls.push_back("texture " + std::string(path) + " " + std::to_string(packSelector) + " " +
                          std::to_string(option0) + " " + std::to_string(option1));
        return this;
    }
    void releaseTextureByName(const char* path) override { m_calls.push_back("untexture " + std::string(path)); }
    bool canUpload() const override { return m_canUpload; }

    bool m_takesMeshes;
    // False: as on a thread without the context, or before there is one.
    bool m_canUpload = true;
    std::vector<std::string> m_calls;
};

} // namespace kv
