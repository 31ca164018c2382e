// UI definitions from the fuzzer: any document is read or refused without
// throwing; every stored name fits its field and every table entry is found
// by its stored name.
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIFiles.h"

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    f::Ui::initDefs();
    Json::Value root;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (f::parseUiJson(text, root, error)) {
        int32_t skipped = 0;
        f::Ui::readDefs(root, nullptr, &skipped);
        if (skipped < 0) {
            std::abort();
        }
    }
    for (int32_t i = 0; i < f::Ui::colorCount(); ++i) {
        const f::Ui::ColorDef* c = f::Ui::colorAt(i);
        if (std::strlen(c->name) >= static_cast<size_t>(f::Ui::DEF_NAME_CAPACITY) || f::Ui::findColor(c->name) == nullptr ||
            c->a < 0 || c->a > 1) {
            std::abort();
        }
    }
    f::Ui::freeDefs();
    return 0;
}
