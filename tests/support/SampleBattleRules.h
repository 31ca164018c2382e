// The sample pack's battle rules (units, their levels, rarities and arenas)
// for suites that read the cards without a battle.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/ResourcePack.h"

namespace sampletest {

inline void loadSampleRules()
{
    ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);
    uint32_t length = 0;
    std::string error;
    uint8_t* text = f::ResourcePack::readWhole("/logic/settings.json", 4, 0, length, error);
    f::ResourcePack::close(4);
    ASSERT_NE(text, nullptr) << error;
    const bool loaded = kv::BattleConfig::load(reinterpret_cast<const char*>(text), static_cast<int32_t>(length));
    delete[] text;
    ASSERT_TRUE(loaded);
}

}  // namespace sampletest
