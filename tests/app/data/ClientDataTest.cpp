#include <gtest/gtest.h>

#include "app/data/ClientData.h"
#include "app/data/ClientScreen.h"
#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/GfxCache.h"
#include "engine/ui/UIDefs.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "foundation/text/String.h"
#include "screens/UICard.h"

namespace {

class ClientDataSetUp : public testing::Test {
protected:
    void SetUp() override { f::File::setBundleDirectory(KV_BUILD_DATA_DIR); }
    void TearDown() override
    {
        kv::ClientData::deinit();
        f::GfxCache::clearAll();
        f::File::setBundleDirectory(nullptr);
    }
};

// The sample packs give the whole set-up: language, main font with its
// palette and icon renderer, the system skin and the game's definitions;
// deinit takes all of it back.
TEST_F(ClientDataSetUp, SamplePacksGiveLanguageFontsSkinAndDefinitions)
{
    kv::ClientData::init();
    EXPECT_GT(kv::Localization::getTextCount(), 2000);
    const f::BitmapFont& font = f::mainFont();
    EXPECT_TRUE(font.isLoaded());
    EXPECT_NE(font.iconRenderer, nullptr);
    const float(&palette)[kv::PaletteSize][4] = kv::mainFontPalette();
    EXPECT_EQ(font.colors[2].r, palette[1][0]);
    EXPECT_EQ(font.colors[13].g, palette[12][1]);

    ASSERT_TRUE(kv::ClientData::isSystemSkinLoaded());
    EXPECT_TRUE(kv::ClientData::systemFont().isLoaded());
    for (const char* style : {"System:S:Left", "System:M:Center", "System:L:Center"}) {
        const f::Ui::TextDef* def = f::Ui::findTextDef(style);
        ASSERT_NE(def, nullptr) << style;
        EXPECT_EQ(def->font, &kv::ClientData::systemFont()) << style;
    }
    EXPECT_FLOAT_EQ(f::Ui::findTextDef("System:M:Left")->scale[0], 0.58f);
    EXPECT_EQ(f::Ui::findTextDef("System:S:Right")->alignment, 2);
    EXPECT_NE(f::Ui::findGrid9("System:Popup"), nullptr);
    EXPECT_NE(f::Ui::findGrid3("System:Button"), nullptr);
    EXPECT_EQ(f::Ui::findColor("System:Black")->r, 0.0f);
    // The game's own definitions follow the skin's.
    EXPECT_NE(f::Ui::findGrid9("Dialog"), nullptr);
    EXPECT_NE(f::Ui::findTextDef("Title"), nullptr);
    // An icon with a frame takes the menu atlas's frame; icons without one
    // and bytes outside the table draw nothing.
    EXPECT_GT(kv::ClientData::measureTextIcon(1, 20.0f), 0.0f);
    for (int32_t icon : {0, 15, 16, -1}) {
        EXPECT_EQ(kv::ClientData::measureTextIcon(icon, 20.0f), 0.0f) << icon;
    }

    // Unit N's card picture is the cards atlas's frame N ("card_NN.png");
    // ids outside the table show the empty card after them.
    for (int32_t unit : {1, 7, 42, 99}) {
        EXPECT_EQ(kv::UICard::cardFrame(unit), unit) << unit;
    }
    EXPECT_EQ(kv::UICard::cardFrame(-1), 100);
    EXPECT_EQ(kv::UICard::cardFrame(100), 100);

    kv::ClientData::deinit();
    EXPECT_FALSE(kv::ClientData::isSystemSkinLoaded());
    EXPECT_FALSE(f::mainFont().isLoaded());
    EXPECT_EQ(f::Ui::findTextDef("System:S:Left"), nullptr);
    EXPECT_EQ(kv::Localization::getTextCount(), 0);
    EXPECT_FALSE(f::ResourcePack::isValid(f::ResourcePack::SlotData, false));
}

// Without the raw-texture pack the skin stays unloaded and the set-up
// still completes.
TEST_F(ClientDataSetUp, NoSkinWithoutTheRawTexturePack)
{
    f::File::setBundleDirectory("/nonexistent-korvane-bundle");
    kv::ClientData::init();
    EXPECT_FALSE(kv::ClientData::isSystemSkinLoaded());
    EXPECT_EQ(f::Ui::findTextDef("System:S:Left"), nullptr);
    EXPECT_EQ(kv::UICard::cardFrame(0), 0);
    EXPECT_EQ(kv::UICard::cardFrame(100), 0);
}

}  // namespace
