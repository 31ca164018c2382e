#pragma once

#include <cstdint>

namespace f {

class Mesh;
struct Size2;

// Meshes made in code. Each returns a new mesh the caller owns (delete it).
// P: position; PT: position and texture coordinate; PTNC: position, texture
// coordinate, normal and byte colour.

// P quad with its top edge at y = 1: size (2, 2) covers clip space. Uploaded,
// arrays kept.
Mesh* createQuadMeshP(float width, float height);
// Centred PT quad (u, v from 0 at the left / bottom to 1); with upload the
// arrays go up and are freed, else nothing is uploaded.
Mesh* createQuadMeshPT(float width, float height, bool upload);
// (0, 0, 0) to (1, 0, 0); uploaded, arrays kept.
Mesh* createLineMesh();
// Three vertices whose x is their own index; uploaded, arrays freed.
Mesh* createIndexTriangleMesh();
// A PTNC grid of columns x rows cells, standing in x-y (normal -z) or flat
// in x-z (normal +y). Options bit 0: upload and free the arrays. Null for
// counts below 1 or beyond 16-bit indices.
Mesh* createGridMesh(float width, float height, int32_t columns, int32_t rows, uint32_t options, bool flat);
// A PTNC sphere subdivided from a twenty-faced solid, levels 0-3 (null
// beyond); always uploaded, the arrays freed with freeCpu.
Mesh* createSphereMesh(int32_t level, bool freeCpu, float radius);

}  // namespace f
