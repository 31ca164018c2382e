#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/data/ComponentValue.h"

namespace Json {
class Value;
}

namespace kv {

struct ComponentPropertyDef {
    std::unique_ptr<ComponentValue> value;  // none for check boxes and unknown kinds
    uint32_t flags = 0;                     // bit 0: can modify
};

struct ComponentLinkDef {
    int32_t index = 0;
    std::string name;
    uint8_t isMultiple = 0;
    uint8_t type = 0;
    uint32_t targetMask = 0;
};

struct ComponentDef {
    std::string name;
    int32_t group = 0;
    uint32_t flags = 0;  // bit 0: single instance
    std::vector<ComponentPropertyDef> parameters;
    std::vector<ComponentLinkDef> links;
};

// The component descriptions of "/world/ComponentDefs.json", for editing
// interfaces; battles never read them.
class ComponentDefs {
public:
    static constexpr int MAX_GROUPS = 7;

    enum Result { LOADED = 0, NOT_JSON = 1, TOO_MANY_GROUPS = 2, BAD_INDEX = 3 };

    // Fills the table; on any failure the table is left as it was.
    int load(const char* text, size_t length);
    // Index of the first group with the name; 1 when none (found says which).
    int findGroup(const std::string& name, bool* found = nullptr) const;

    const std::string& groupName(int i) const { return m_groups[static_cast<size_t>(i)]; }
    const std::vector<ComponentDef>& components() const { return m_components; }

private:
    std::string m_groups[MAX_GROUPS];
    std::vector<ComponentDef> m_components;
};

// 0 "BITMASK", 1 "FLOAT", 2 "LIST", 3 "CHECKBOX", 5 anything else.
int parsePropertyKind(const std::string& type);

// The process-wide table and its loader.
ComponentDefs& componentDefs();
int loadComponentDefs(const char* text, size_t length);

} // namespace kv
