// Component descriptor files from the fuzzer: any text loads or is refused
// without throwing, and a refused one leaves the table as it was.
#include "battle/files/ComponentDefs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kv::ComponentDefs defs;
    const char* seed = "{\"Groups\": [\"A\"], \"Components\": [{\"Idx\": 0, \"Name\": \"Seed\"}]}";
    defs.load(seed, std::char_traits<char>::length(seed));
    const int result = defs.load(reinterpret_cast<const char*>(data), size);
    if (result != kv::ComponentDefs::LOADED && (defs.components().size() != 1 || defs.components()[0].name != "Seed")) {
        std::abort();
    }
    for (const kv::ComponentDef& def : defs.components()) {
        for (const kv::ComponentPropertyDef& p : def.parameters) {
            if (p.value != nullptr && p.value->kind > kv::ComponentValue::LIST) {
                std::abort();
            }
        }
    }
    return 0;
}
