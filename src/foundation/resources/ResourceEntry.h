#pragma once

#include <cstdint>
#include <string>

namespace kv {

class ResourceGroup;

// One object of a resource group: its model and texture files and the
// index of its entry in the flat table.
class ResourceEntry {
public:
    std::string m_name;
    std::string m_model;
    std::string m_tex; // empty: the group's
    int32_t m_tableIndex = 0;
    int32_t m_subType = 0;
    int32_t m_material = 0;
    const ResourceGroup* m_group = nullptr;
    int32_t m_type = 0;
    int32_t m_category = -1;
    int32_t m_isOnDemand = 0;
};

} // namespace kv
