// The packs and the UI definitions on the dummy graphics platform, for the
// screens' benchmarks.
#pragma once

#include "engine/gfx/GfxPlatform.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"

namespace screensbench {

struct UiBenchData {
    UiBenchData()
    {
        f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
        f::ResourcePack::open("data.bin", 0);
        f::GfxPlatform::create(2);
        f::setScreenSize(1334, 750, 1.0f);
        f::Ui::initDefs();
        f::Ui::loadDefs("/ui/uiDefs.txt", nullptr);
    }
    ~UiBenchData()
    {
        f::Ui::freeDefs();
        f::GfxPlatform::destroyCurrent();
        f::ResourcePack::close(0);
        f::File::setBundleDirectory(nullptr);
    }
    UiBenchData(const UiBenchData&) = delete;
    UiBenchData& operator=(const UiBenchData&) = delete;
};

}  // namespace screensbench
