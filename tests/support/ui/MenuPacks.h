// The packs a menu or screen test reads its layouts and English texts from
// (core data in slot 0, live data in slot 4), opened for a suite and closed
// after it.
#pragma once

#include <gtest/gtest.h>

#include "engine/ui/UIDefs.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"

namespace uitest {

inline void openMenuPacks()
{
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    ASSERT_EQ(f::ResourcePack::open("live.bin", 4), 0);
    ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", nullptr, 4));
}

inline void closeMenuPacks()
{
    kv::Localization::clear();
    f::ResourcePack::close(4);
    f::ResourcePack::close(0);
    f::File::setBundleDirectory(nullptr);
}

// With the UI definitions too: buttons and panels get their 9-grids.
inline void openMenuPacksWithDefs()
{
    openMenuPacks();
    f::Ui::initDefs();
    f::Ui::loadDefs("/ui/uiDefs.txt", nullptr);
}

inline void closeMenuPacksWithDefs()
{
    f::Ui::freeDefs();
    closeMenuPacks();
}

}  // namespace uitest
