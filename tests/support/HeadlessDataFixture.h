#pragma once

// The sample packs opened and the headless battle's data (battle rules, unit
// prototypes, resource catalogue) loaded once for a test suite.

#include "battle/runner/HeadlessBattle.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"

#include <gtest/gtest.h>

#include <string>

class HeadlessDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
        ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
        ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);
        std::string error;
        ASSERT_TRUE(kv::HeadlessBattle::loadData(error)) << error;
    }
    static void TearDownTestSuite()
    {
        kv::HeadlessBattle::releaseData();
        kv::BattleConfig::resetDefaults();
        f::File::setBundleDirectory(nullptr);
    }
};
