#pragma once

#include "foundation/resources/ResourceEntry.h"

#include <string>
#include <vector>

namespace kv {

class ResourceLayer;

// A texture group of a layer: default texture and directories of its objects.
class ResourceGroup {
public:
    std::string m_name;
    std::string m_tex;
    std::string m_dirModel;
    std::string m_dirTex;
    std::vector<ResourceEntry> m_objects;
    const ResourceLayer* m_layer = nullptr;
    int32_t m_type = 0;
};

} // namespace kv
