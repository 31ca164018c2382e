#pragma once

#include "foundation/resources/ResourceGroup.h"

#include <string>
#include <vector>

namespace kv {

// A render layer of the resource definitions and its texture groups.
class ResourceLayer {
public:
    int32_t m_layer = 0;
    int32_t m_isVisible = 1;
    std::string m_name;
    std::string m_dirModel;
    std::string m_dirTex;
    float m_defaultZ = 0.0f;
    std::vector<ResourceGroup> m_groups;
};

} // namespace kv
