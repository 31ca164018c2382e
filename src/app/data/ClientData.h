#pragma once

#include <cstdint>

namespace f {
class BitmapFont;
}

namespace kv {

// Where the built-in system skin comes from (the engine's start-up record).
struct SystemSkinDesc {
    const char* corePack = "data.bin";
    const char* rawPack = "tex_RAW.bin";
    const char* fontTexture = "/system/font.png";
    const char* fontMetrics = "/gen/system/font.fm";
    const char* atlasTexture = "/system/ui.png";
    const char* atlasDefinition = "/gen/system/ui.def";
    const char* looseFolder = "../data/pack/ui";
    float textScale = 1.0f;
};

// The client's data set-up, run once by the application's start: the packs
// (core, raw textures, content, compressed textures), the language with its
// fonts, the main font's palette and inline icons, the built-in system skin
// (a font, an atlas, panels, text styles and colours that work even without
// the game's UI definitions), the UI definitions and the card frames.
namespace ClientData {


void init();
// Releases all of it: skin, card frames, UI definitions, main font,
// language table, then packs 4, 0, 2 and 1 (3 is the audio engine's).
void deinit();

// The system skin, the UI definitions, the text icons.
void loadUi();
// "/ui/uiDefs.txt" with the main font, then the card frames
// (`UICard::loadCardFrames`).
bool loadUiDefinitions();

// False (nothing loaded) when the core or the raw-texture pack is empty.
bool loadSystemSkin(const SystemSkinDesc& description, int32_t textureSet);
void unloadSystemSkin();
bool isSystemSkinLoaded();
f::BitmapFont& systemFont();

// The main font's inline icons: drawn from the "UI:Menu" atlas; an icon
// without a frame or atlas draws nothing and is 0 wide.
float drawTextIcon(int32_t icon, float x, float y, float z, float height);
float measureTextIcon(int32_t icon, float height);

}  // namespace ClientData

}  // namespace kv
