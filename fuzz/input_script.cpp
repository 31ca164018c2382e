// The scripted input parser on arbitrary bytes: it refuses or accepts without
// crashing, and every accepted event written back reads as itself.
#include "platform/input/InputScript.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<f::ScriptEvent> events;
    f::ScriptError error;
    if (!f::InputScript::parse(std::string_view(reinterpret_cast<const char*>(data), size), events, error))
        return 0;
    for (const f::ScriptEvent& event : events) {
        std::vector<f::ScriptEvent> again;
        if (!f::InputScript::parse(f::InputScript::format(event), again, error) || again.size() != 1)
            std::abort();
        again[0].line = event.line;
        if (!(again[0] == event))
            std::abort();
    }
    return 0;
}
