// The sample battle rules (player levels, unit statistics) for the popups
// that show them.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/battleconfig/BattleConfig.h"

namespace menutest {

inline bool loadSampleRules()
{
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/../../data/live.bin/logic/settings.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string rules = text.str();
    return kv::BattleConfig::load(rules.data(), static_cast<int32_t>(rules.size()));
}

}  // namespace menutest
