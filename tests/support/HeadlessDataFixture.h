#pragma once

// The sample packs opened and the headless battle's data (battle rules, unit
// prototypes, resource catalogue) loaded once for a test suite.

#include "battle/match/Match.h"
#include "battle/runner/HeadlessBattle.h"
#include "battle/units/UnitLayer.h"
#include "battle/world/CatalogueResources.h"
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
    // The packs go too: a content pack left open reads as current to the
    // next suite's downloader.
    f::ResourcePack::close(0);
    f::ResourcePack::close(4);
    f::File::setBundleDirectory(nullptr);
}

} // namespace headlessdata

// A match as a headless server runs one: its own unit layer, the resource
// catalogue, started without graphics; stopped when it goes.
struct HeadlessMatch {
    HeadlessMatch()
    {
        match.setUnitSystem(&units);
        match.setResources(&kv::catalogueResources());
        match.start(false, true);
    }
    ~HeadlessMatch() { match.stop(); }
    HeadlessMatch(const HeadlessMatch&) = delete;
    HeadlessMatch& operator=(const HeadlessMatch&) = delete;

    kv::UnitLayer units;
    kv::Match match;
};

class HeadlessDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { headlessdata::load(); }
    static void TearDownTestSuite() { headlessdata::release(); }
};
