#pragma once

#include <cstdint>

namespace kv {

// Client data set-up: the language table with its font set, the language
// switch, and whole-resource reads. The font and the states it talks to
// belong to the engine and the application, reached through the hooks below.
class StaticData {
public:
    // The main font's two layers for a font set, as the engine loads them:
    // the main layer with the scale and spacing, the outline layer after it.
    struct FontSet {
        const char* name;
        const char* texture;
        const char* metrics;
        const char* outlineTexture;
        const char* outlineMetrics;
        int32_t texturePack;
        float scale;
        float spacing;
    };
    // Releases both layers of the main font, then loads them from fonts.
    using FontLoader = void (*)(const FontSet& fonts);

    // What a language switch asks of the application.
    struct LanguageHooks {
        void (*popToLogin)();                      // pop states until the login state is on top
        void (*setServerLanguage)(int32_t index);  // when a server connection exists
        void (*saveLanguageSetting)(int32_t index); // store the setting and write the local save
        void (*restartLogin)();                    // reset states, mark the reload, disconnect
    };

    static void setFontLoader(FontLoader loader);
    static void setLanguageHooks(const LanguageHooks& hooks);

    // Device texture set (0-3); decides the font scale.
    static void setTextureSetIndex(int32_t index);
    static int32_t getTextureSetIndex();
    // 2.0 for texture sets 0, 1 and 3, 1.0 otherwise.
    static float getFontScale(int32_t textureSet);

    // Loads the table of the current language (with its live overlay), or
    // of a whole one instead when its pack is refused
    // (Localization::loadWithFallback), and hands the shown language's font
    // set to the font loader. False when no language pack is whole.
    static bool loadLanguageAndFonts();
    // Switches the language at run time (the login state is on the stack).
    static void setLanguage(int32_t index);

    // New buffer (delete[]) with the resource name of slot 0; null and
    // outLength 0 when it does not exist, or when it is refused or cut short
    // (then reported with the reason).
    static uint8_t* readResourceFile(const char* name, int32_t& outLength);
};

} // namespace kv
