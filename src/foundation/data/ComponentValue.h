#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// An editable parameter's widget: what an editor needs to show it. The
// component descriptions read it; the UI values are made from it.
struct ComponentValue {
    enum Kind { BITMASK = 0, FLOAT = 1, LIST = 2, CHECKBOX = 3, OTHER = 5 };
    struct Option {
        std::string name;
        int32_t index = 0;
        bool defaultOn = false;
    };

    int kind = OTHER;
    std::string name;
    int32_t index = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float step = 0.0f;
    float uiFactor = 0.0f;
    float defaultValue = 0.0f;
    int32_t defaultIndex = 0;
    std::vector<Option> options;
};

} // namespace kv
