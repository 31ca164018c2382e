/*
 * Brings a model's bytes in from a pack or the bundle, has ModelReader fill the object, and passes
 * its meshes to and from the graphics backend. Each load gets its bytes first, then releases the
 * old parts, reads the new ones and recomputes the bounds, so a load that fails before the release
 * leaves the previous model in place. The destructor also calls the backend, which must therefore
 * still be valid when the object goes.
 */
#include "foundation/models/ResourceObject.h"

#include "foundation/models/ModelMesh.h"
#include "foundation/models/ModelReader.h"
#include "foundation/models/ModelSkin.h"
#include "foundation/models/ResourceGraphics.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"
#include "foundation/system/AppError.h"
#include "foundation/system/File.h"

#include <cfloat>
#include <memory>
#include <new>
#include <string>

namespace kv {

namespace {

constexpr const char* NATIVE_PREFIX = "/tallhorn/native/data";

void uploadMesh(ModelMesh* mesh, bool keepCpuArrays)
{
    // A mesh already on the device keeps its one reference.
    if (mesh != nullptr && mesh->m_device == nullptr && ResourceGraphics::get().uploadMesh(*mesh, ModelMesh::USAGE_STATIC) && !keepCpuArrays) {
        // Reached only after the upload returned true; a refused mesh keeps its arrays and can be
        // offered again later.
        mesh->freeCpuArrays();
    }
}

void releaseMesh(std::unique_ptr<ModelMesh>& mesh)
{
    if (mesh) {
        // The backend is told while the mesh still exists. This also happens for a mesh that was
        // never uploaded, so a backend sees releases with a null m_device.
        ResourceGraphics::get().releaseMesh(*mesh);
        mesh.reset();
    }
}

void growBounds(const ModelMesh* mesh, float boundsMin[3], float boundsMax[3])
{
    // A mesh without a HEAD has an all-zero box, which would wrongly pull the bounds to the
    // origin.
    if (mesh == nullptr || mesh->m_vertexCount == 0) {
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (mesh->m_boxMin[k] < boundsMin[k]) {
            boundsMin[k] = mesh->m_boxMin[k];
        }
        if (mesh->m_boxMax[k] > boundsMax[k]) {
            boundsMax[k] = mesh->m_boxMax[k];
        }
    }
}

} // namespace

ResourceObject::ResourceObject()
    : m_layerIndex(0)
    , m_material(0)
    , m_category(255)
    , m_onDemand(0)
    , m_loaded(0)
    , m_texture(nullptr)
    , m_boundsMin{FLT_MAX, FLT_MAX, FLT_MAX}
    , m_boundsMax{-FLT_MAX, -FLT_MAX, -FLT_MAX}
    , m_info{}
{
}

ResourceObject::~ResourceObject()
{
    // The unique_ptr members alone would delete the meshes without telling the backend.
    releaseModel();
}

int ResourceObject::loadModel(const char* path)
{
    // The path is appended to a std::string below, which must not be given a null pointer.
    if (path == nullptr) {
        path = "";
    }
    f::ResourceStream stream = f::ResourcePack::openResource(path, f::ResourcePack::SlotData);
    if (stream.isEmpty()) {
        f::File file;
        // The prefix has no trailing slash, so the path has to bring its own.
        const std::string native = std::string(NATIVE_PREFIX) + path;
        if (file.open(native.c_str(), f::File::ModeRead, f::File::LocationResource) && file.getSize() >= 0) {
            const int size = file.getSize();
            std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1]);
            if (bytes) {
                const int got = file.read(bytes.get(), size);
                releaseModel();
                // Outlines that were read stay even when the file came in short; the result is
                // then LoadMalformed although the chunks themselves parsed.
                const bool whole = ModelReader::read(*this, bytes.get(), static_cast<uint32_t>(got), path,
                                                     ModelReader::Parts::OutlinesOnly) &&
                                   got == size;
                computeBounds();
                return whole ? LoadOk : LoadMalformed;
            }
        }
        f::reportErrorDetail("Cannot open:", path);
        return LoadNotFound;
    }
    const uint32_t size = stream.getSize();
    if (size < MIN_FILE_SIZE) {
        f::reportErrorDetail("Invalid object:", path);
        return LoadTooShort;
    }
    // The nothrow form turns a failed allocation into a null pointer, handled here like a short
    // read.
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
    if (!bytes || stream.read(bytes.get(), size) != size) {
        f::reportErrorDetail("Invalid object:", path);
        return LoadMalformed;
    }
    return loadModelFromBytes(bytes.get(), size, path);
}

int ResourceObject::loadModelFromBytes(const uint8_t* bytes, uint32_t size, const char* path)
{
    if (size == 0) {
        f::reportErrorDetail("Cannot open:", path);
        return LoadNotFound;
    }
    if (size < MIN_FILE_SIZE) {
        f::reportErrorDetail("Invalid object:", path);
        return LoadTooShort;
    }
    // Comes after the size checks, so a rejected buffer does not cost the old model. It is also
    // needed because the reader appends outlines: without it a second load would hold both sets.
    releaseModel();
    const bool whole = ModelReader::read(*this, bytes, size, path, ModelReader::Parts::Everything);
    // Runs for a malformed model too, since meshes read before the bad chunk are kept.
    computeBounds();
    if (!whole) {
        f::reportErrorDetail("Malformed model:", path);
        return LoadMalformed;
    }
    return LoadOk;
}

void ResourceObject::reloadDrawing(const char* path)
{
    // The first load reported what was wrong with the file; a native copy
    // holds no meshes.
    f::ResourceStream stream = f::ResourcePack::openResource(path != nullptr ? path : "", f::ResourcePack::SlotData);
    const uint32_t size = stream.getSize();
    if (stream.isEmpty() || size < MIN_FILE_SIZE) {
        return;
    }
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
    if (!bytes || stream.read(bytes.get(), size) != size) {
        return;
    }
    // Waits until all bytes are in hand, so the early returns above keep the present drawing. The
    // outlines are not touched.
    releaseDrawing();
    // The result is not used: meshes read before a bad chunk stay and still count in the bounds.
    ModelReader::read(*this, bytes.get(), size, path, ModelReader::Parts::DrawingOnly);
    computeBounds();
}

void ResourceObject::uploadModel()
{
    uploadMesh(m_fillMesh.get(), false);
    uploadMesh(m_mesh.get(), false);
    if (m_skin) {
        uploadMesh(m_skin->m_mesh.get(), false);
    }
    // Hit tests read the collision mesh on the CPU.
    uploadMesh(m_collisionMesh.get(), true);
}

// The model name, info words and bounds are not cleared here and keep their old values until the
// next read.
void ResourceObject::releaseModel()
{
    releaseDrawing();
    for (auto& list : m_outlines) {
        std::vector<ShapeOutline>().swap(list);
    }
}

void ResourceObject::releaseDrawing()
{
    releaseMesh(m_fillMesh);
    releaseMesh(m_mesh);
    releaseMesh(m_collisionMesh);
    if (m_skin) {
        // The mesh goes to the backend before the skin that owns it is deleted.
        releaseMesh(m_skin->m_mesh);
        m_skin.reset();
    }
}

void ResourceObject::computeBounds()
{
    for (int k = 0; k < 3; ++k) {
        // Starting inverted lets the first box replace both ends: a box from 1 to 3 gives minimum
        // 1 and maximum 3.
        m_boundsMin[k] = FLT_MAX;
        m_boundsMax[k] = -FLT_MAX;
    }
    growBounds(m_fillMesh.get(), m_boundsMin, m_boundsMax);
    growBounds(m_mesh.get(), m_boundsMin, m_boundsMax);
}

bool ResourceObject::hasMeshes() const
{
    // A skin counts even when its own mesh is null.
    return m_fillMesh || m_mesh || m_collisionMesh || m_skin;
}

} // namespace kv
