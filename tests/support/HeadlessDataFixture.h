#pragma once

// The sample packs opened and the headless battle's data (battle rules, unit
// prototypes, resource catalogue) loaded once for a test suite.

#include "battle/runner/HeadlessBattle.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"

#include <gtest/gtest.h>

#include <string>

namespace headlessdata {

// For a suite's set-up and tear-down (fixtures of other bases call them too).
inline void load()
{
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);
    std::string error;
    ASSERT_TRUE(kv::HeadlessBattle::loadData(error)) << error;
}

inline void release()
{
    kv::HeadlessBattle::releaseData();
    kv::BattleConfig::resetDefaults();
    f::File::setBundleDirectory(nullptr);
}

} // namespace headlessdata

class HeadlessDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
};
