#pragma once

// What the shop's fuzz targets share: the sample rules, loaded once from the
// source tree, and a sample home whose shop the input replaces before one
// shop day is generated on it (shoptest::setUpSampleHome).

#include "../tests/support/FakeShopHome.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "logic/shop/LogicShop.h"

#include <fstream>
#include <sstream>
#include <string>

namespace shopfuzz {

inline std::string readSample(const char* name)
{
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/data/live.bin/logic/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void loadSampleRules()
{
    static const bool loaded = [] {
        const std::string liveops = readSample("liveops.json");
        const std::string story = readSample("story.json");
        const std::string settings = readSample("settings.json");
        return LogicStaticData::loadFromTexts(liveops.c_str(), story.c_str(), settings.c_str());
    }();
    if (!loaded) {
        __builtin_trap();
    }
}

} // namespace shopfuzz
