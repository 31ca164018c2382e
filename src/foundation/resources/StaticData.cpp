/*
 * Ties the loaded language table to the font set handed to the engine, and offers whole-resource
 * reads. The font loader, the language hooks and the texture set index are process-wide values
 * kept here, so they have to be set before loadLanguageAndFonts or setLanguage can use them. A
 * language switch runs the hooks around one call of loadLanguageAndFonts, which turns the language
 * into a table, a font set and a scale.
 */
#include "foundation/resources/StaticData.h"

#include "foundation/system/AppError.h"
#include "foundation/system/File.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"

#include <new>
#include <string>

namespace kv {

namespace {

StaticData::FontLoader g_fontLoader = nullptr;
// A null member makes setLanguage skip that step.
StaticData::LanguageHooks g_languageHooks = {nullptr, nullptr, nullptr, nullptr};
int32_t g_textureSetIndex = 0;

} // namespace

void StaticData::setFontLoader(FontLoader loader)
{
    g_fontLoader = loader;
}

void StaticData::setLanguageHooks(const LanguageHooks& hooks)
{
    g_languageHooks = hooks;
}

void StaticData::setTextureSetIndex(int32_t index)
{
    g_textureSetIndex = index;
}

int32_t StaticData::getTextureSetIndex()
{
    return g_textureSetIndex;
}

float StaticData::getFontScale(int32_t textureSet)
{
    switch (textureSet) {
    case 0:
    case 1:
    case 3:
        return 2.0f;
    default:
        return 1.0f;
    }
}

bool StaticData::loadLanguageAndFonts()
{
    const float scale = getFontScale(g_textureSetIndex);
    Localization::clear();
    const int32_t language = Localization::getCurrentLanguage();
    // A refused pack gives way to a whole one (reported); the fonts follow
    // the language whose texts are shown.
    int32_t shown = language;
    if (language != Localization::NO_LANGUAGE) {
        shown = Localization::loadWithFallback(language, f::ResourcePack::SlotLive);
    }
    // With no table shown, the fonts still follow the requested language, so the loader gets a set
    // in every case.
    const int32_t fontLanguage = shown != Localization::NO_LANGUAGE ? shown : language;
    // A set named "x" gives /font/default_x.png with /gen/font/default_x.fm, and default_o_x for
    // the outline pair.
    const std::string set = Localization::getFontSetName(Localization::getFontSetIndex(fontLanguage));
    const std::string texture = "/font/default_" + set + ".png";
    const std::string metrics = "/gen/font/default_" + set + ".fm";
    const std::string outlineTexture = "/font/default_o_" + set + ".png";
    const std::string outlineMetrics = "/gen/font/default_o_" + set + ".fm";
    if (g_fontLoader != nullptr) {
        // The pointers lead into the local strings above and die with this call, so a loader must
        // copy what it keeps.
        const FontSet fonts = {set.c_str(), texture.c_str(), metrics.c_str(), outlineTexture.c_str(),
                               outlineMetrics.c_str(), f::ResourcePack::SlotRaw, scale, 6.0f};
        g_fontLoader(fonts);
    }
    return language == Localization::NO_LANGUAGE || shown != Localization::NO_LANGUAGE;
}

void StaticData::setLanguage(int32_t index)
{
    const LanguageHooks hooks = g_languageHooks;
    if (hooks.popToLogin != nullptr) {
        hooks.popToLogin();
    }
    // Must come before loadLanguageAndFonts, which reads the language back through
    // getCurrentLanguage.
    Localization::setCurrentLanguage(index);
    if (hooks.setServerLanguage != nullptr) {
        hooks.setServerLanguage(index);
    }
    if (index != Localization::NO_LANGUAGE && index >= 0 && hooks.saveLanguageSetting != nullptr) {
        hooks.saveLanguageSetting(index);
    }
    loadLanguageAndFonts();
    if (hooks.restartLogin != nullptr) {
        hooks.restartLogin();
    }
}

uint8_t* StaticData::readResourceFile(const char* name, int32_t& outLength)
{
    outLength = 0;
    if (name == nullptr) {
        return nullptr;
    }
    uint32_t length = 0;
    std::string reason;
    uint8_t* bytes = f::ResourcePack::readWhole(name, f::ResourcePack::SlotData, 0, length, reason);
    // Null with an empty reason stays quiet; only a given reason is reported.
    if (bytes == nullptr && !reason.empty()) {
        f::reportErrorDetail("Cannot open:", (std::string(name) + ": " + reason).c_str());
    }
    outLength = static_cast<int32_t>(length);
    return bytes;
}

} // namespace kv
