#pragma once

namespace kv {
class ModelMesh;
}

namespace f {

class Mesh;

// A model file's mesh (read by the model reader) as a drawable mesh of the
// same vertex format, uploaded with static draw; the CPU arrays are kept.
// Null for a mesh without arrays, of a format no engine mesh has, or with
// an index at or past its vertex count.
Mesh* meshFromModelMesh(const kv::ModelMesh& model);

}  // namespace f
