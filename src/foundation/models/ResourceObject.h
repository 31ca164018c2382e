#pragma once

#include "foundation/resources/ShapeOutline.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class ModelMesh;
class ModelSkin;

// One drawable world resource: its catalogue entry (name, files, layer and
// load flags) and the model read from its ".res" file (meshes, skin, the two
// outline lists the physics builds shapes from, box and info words).
class ResourceObject {
public:
    enum LoadResult {
        LoadOk = 0,        // read to its end or to a tag that ends it
        LoadNotFound = 1,  // neither in the packs nor as a bundle file
        LoadTooShort = 2,  // 1 to 31 bytes
        LoadMalformed = 3, // a chunk cut short or out of bounds: kept what came before it
    };
    static constexpr uint32_t MIN_FILE_SIZE = 32;
    static constexpr int32_t OUTLINE_LISTS = 2;

    ResourceObject();
    ~ResourceObject();
    ResourceObject(const ResourceObject&) = delete;
    ResourceObject& operator=(const ResourceObject&) = delete;

    // Reads the model at a pack path (slot 0), else the bundle's native copy
    // (outline chunks only); reports failures. Replaces a model loaded before.
    int loadModel(const char* path);
    // The same reading from bytes in memory; path names the meshes.
    int loadModelFromBytes(const uint8_t* bytes, uint32_t size, const char* path);
    // Meshes not yet on the device to the graphics backend; the ones it
    // takes lose their CPU arrays, except the collision mesh, which keeps them.
    void uploadModel();
    // The meshes and skin of the pack's model read again after
    // releaseDrawing(); the outlines, name and info words stay as they are.
    void reloadDrawing(const char* path);
    // Meshes back to the backend and deleted, skin and outlines deleted.
    void releaseModel();
    // Only the meshes and skin: the outlines stay.
    void releaseDrawing();
    // Box over the FILL and MESH meshes that hold vertices; inverted when none.
    void computeBounds();

    bool hasMeshes() const;
    const std::vector<ShapeOutline>& getOutlines(int32_t list) const { return m_outlines[list]; }

    // Catalogue entry.
    std::string m_name;
    std::string m_modelPath;
    std::string m_texturePath;
    uint8_t m_layerIndex;
    uint8_t m_material;
    uint8_t m_category;
    uint8_t m_onDemand;
    uint8_t m_loaded;
    // Texture and meshes went to the graphics backend (a load without one,
    // or on another thread, leaves them for the graphics thread).
    uint8_t m_uploaded = 0;
    // The whole model was read once: a later load reads only its drawing
    // side, so the outlines stay where battles on other threads read them.
    uint8_t m_modelRead = 0;
    void* m_texture;

    // Model.
    std::string m_modelName;
    std::vector<ShapeOutline> m_outlines[OUTLINE_LISTS];
    std::unique_ptr<ModelMesh> m_fillMesh;
    std::unique_ptr<ModelMesh> m_mesh;
    std::unique_ptr<ModelMesh> m_collisionMesh;
    std::unique_ptr<ModelSkin> m_skin;
    float m_boundsMin[3];
    float m_boundsMax[3];
    uint32_t m_info[3];
};

} // namespace kv
