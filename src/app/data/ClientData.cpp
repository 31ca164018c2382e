/*
 * Brings up and takes down the data the client draws with. init opens the packs first, since the
 * language, the fonts and the UI are loaded after them, then chooses the language, loads the
 * fonts, hooks the inline icons into the main font and ends in loadUi. The system skin keeps its
 * own font and a loaded flag as file state. The main font calls back through the icon renderer
 * into drawTextIcon and measureTextIcon, which look frames up in an atlas. deinit releases the
 * users of the packs before it closes the packs.
 */
#include "app/data/ClientData.h"

#include <cstdio>
#include <string>

#include "app/data/ClientScreen.h"
#include "app/save/LocalSave.h"
#include "app/tutorial/ChallengeIntroPanel.h"
#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/ui/UIDefs.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/StaticData.h"
#include "foundation/text/String.h"
#include "platform/device/DeviceProfile.h"
#include "platform/identity/Application.h"
#include "screens/UICard.h"

namespace kv {

namespace ClientData {

namespace {

constexpr const char* kTextIconAtlas = "UI:Menu";
constexpr const char* kSystemAtlas = "System:UI";

f::BitmapFont g_systemFont;
bool g_systemSkinLoaded = false;

// The icon's atlas frame, null when the icon or its atlas has none.
const f::Ui::AtlasFrames::Frame* textIconRecord(int32_t icon, f::Texture** texture)
{
    // An icon without a frame gives -1 here, which skips the atlas lookup altogether.
    const int32_t frame = textIconFrame(icon);
    const f::Ui::AtlasDef* atlas = frame >= 0 ? f::Ui::findAtlas(kTextIconAtlas) : nullptr;
    if (atlas == nullptr) {
        return nullptr;
    }
    // Written only once the atlas is found, so a caller that asks for the texture sets its own
    // pointer to null first.
    if (texture != nullptr) {
        *texture = atlas->texture;
    }
    return atlas->frames.getFrame(frame);
}

// Passes the font's embedded-icon calls on to the two free functions, so the width a text is
// measured with and the width it is drawn with come from the same frame.
class ClientTextIconRenderer : public f::FreeTypeAtlas::EmbeddedIconRenderer {
public:
    float drawIcon(int32_t icon, const f::Vector3& position, float size) override
    {
        return drawTextIcon(icon, position.x, position.y, position.z, size);
    }
    float measureIcon(int32_t icon, float size) override { return measureTextIcon(icon, size); }
};

// The main font keeps this object's address from init until deinit clears it, so it has to live as
// long as the program does.
ClientTextIconRenderer g_textIconRenderer;

// Set 2 reads from tex_HD/; any other value, 0 and 1 included, reads from tex_SD/.
const char* textureDirectory(int32_t textureSet) { return textureSet == 2 ? "tex_HD/" : "tex_SD/"; }

const f::Ui::AtlasFrames::Frame* skinFrame(const f::Ui::AtlasDef& atlas, const char* name)
{
    const f::Ui::AtlasFrames::Frame* frame = atlas.frames.findFrameRecord(name);
    // A name the atlas lacks falls back to frame 0, so a renamed image changes the look of a panel
    // instead of leaving it without a frame.
    return frame != nullptr ? frame : atlas.frames.getFrame(0);
}

}  // namespace

void init()
{
    const std::string directory = textureDirectory(f::DeviceProfile::textureSet);
    f::ResourcePack::open("data.bin", f::ResourcePack::SlotData);
    f::ResourcePack::open((directory + "RAW.bin").c_str(), f::ResourcePack::SlotRaw);
    f::ResourcePack::open("live.bin", f::ResourcePack::SlotLive);
    f::ResourcePack::open((directory + "PVRTC.bin").c_str(), f::ResourcePack::SlotCompressed);

    // The device's language tag ("en-GB") by its language part.
    std::string deviceLanguage = Application::getPreferredLanguage().c_str();
    // Without a hyphen, find gives npos and substr keeps the whole tag: "en-GB" becomes "en", "fr"
    // stays "fr".
    deviceLanguage = deviceLanguage.substr(0, deviceLanguage.find('-'));
    const int32_t language = Localization::chooseStartLanguage(localData().language, deviceLanguage.c_str());
    // A negative choice means no start language was found, and language 0 is taken.
    Localization::setCurrentLanguage(language >= 0 ? language : 0);
    StaticData::setTextureSetIndex(f::DeviceProfile::textureSet);
    f::installMainFontLoader();
    StaticData::loadLanguageAndFonts();

    f::BitmapFont& font = f::mainFont();
    const float(&palette)[PaletteSize][4] = mainFontPalette();
    // Palette colour i is the font's colour entry i + 1; entry 1 (colour 0)
    // is the text's own colour and never read from the table.
    for (int32_t i = 1; i < PaletteSize; ++i) {
        font.setColor(i + 1, f::Color{palette[i][0], palette[i][1], palette[i][2], palette[i][3]});
    }
    font.iconRenderer = &g_textIconRenderer;
    loadUi();
}

void deinit()
{
    // With a loaded skin this frees the definitions already; the freeDefs further down covers a
    // start where the skin was refused but the UI definitions were still loaded.
    unloadSystemSkin();
    UICard::clearCardFrames();
    challengeIntroPanel().release();
    f::Ui::freeDefs();
    f::BitmapFont& font = f::mainFont();
    font.iconRenderer = nullptr;
    font.unload();
    Localization::clear();
    // Closed last, after the fonts, textures and tables read from them have been let go.
    for (int32_t slot : {f::ResourcePack::SlotLive, f::ResourcePack::SlotData, f::ResourcePack::SlotCompressed,
                         f::ResourcePack::SlotRaw}) {
        f::ResourcePack::close(slot);
    }
}

void loadUi()
{
    // The skin goes first because loadSystemSkin runs initDefs before it adds its entries. Its
    // result does not stop the UI definitions from being loaded.
    loadSystemSkin(SystemSkinDesc(), f::DeviceProfile::textureSet);
    loadUiDefinitions();
}

bool loadUiDefinitions()
{
    f::Ui::loadDefs("/ui/uiDefs.txt", &f::mainFont());
    UICard::loadCardFrames();
    return true;
}

bool loadSystemSkin(const SystemSkinDesc& description, int32_t textureSet)
{
    // Tested before anything is changed, so a false return leaves the tables, the system font and
    // the loaded flag as they were.
    if (!f::ResourcePack::isValid(f::ResourcePack::SlotData, false) ||
        !f::ResourcePack::isValid(f::ResourcePack::SlotRaw, false)) {
        return false;
    }
    f::Ui::initDefs();
    const float fontScale = textureSet == 0 || textureSet == 1 ? 2.0f : 1.0f;
    // Unloaded first so that a second call replaces the font.
    g_systemFont.unload();
    g_systemFont.load(description.fontTexture, description.fontMetrics, f::ResourcePack::SlotRaw, fontScale, 0.0f);

    f::Texture* texture = f::GfxCache::acquireTexture(description.atlasTexture, f::ResourcePack::SlotRaw, false, true);
    f::Ui::addAtlas(kSystemAtlas, texture, description.atlasDefinition);
    f::Ui::AtlasDef* atlas = f::Ui::findAtlas(kSystemAtlas);
    // Only the panels depend on the atlas; the text styles and colours below are added without it
    // too.
    if (atlas != nullptr) {
        // Given back with the tables.
        atlas->releaseTexture = texture != nullptr ? &f::GfxCache::releaseTexture : nullptr;
        const f::Ui::AtlasFrames::Frame* popup = skinFrame(*atlas, "bg_00.png");
        const f::Ui::AtlasFrames::Frame* button = skinFrame(*atlas, "btn_00.png");
        f::Ui::addGrid9("System:Popup", texture, popup, 0, 0.45f, 0.45f, 0.45f, 0.45f, 1.0f);
        f::Ui::addGrid9("System:Button", texture, button, 0, 0.25f, 0.25f, 0.25f, 0.25f, 1.0f);
        f::Ui::addGrid3("System:Popup", texture, popup, 0, 0.45f, 0.45f, 1.0f);
        f::Ui::addGrid3("System:Button", texture, button, 0, 0.25f, 0.25f, 1.0f);
    }

    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const struct {
        const char* name;
        float factor;
        // 0 is centred, 1 left and 2 right, as the style names show.
        int32_t alignment;
    } styles[] = {
        {"System:S:Left", 0.45f, 1},   {"System:S:Center", 0.45f, 0}, {"System:S:Right", 0.45f, 2},
        {"System:M:Left", 0.58f, 1},   {"System:M:Center", 0.58f, 0}, {"System:L:Left", 1.0f, 1},
        {"System:L:Center", 1.0f, 0},
    };
    for (const auto& style : styles) {
        // Each style holds the address of g_systemFont, and its size is the skin's text scale
        // times the factor: with a text scale of 1.0 the M styles get 0.58.
        f::Ui::addTextDef(style.name, &g_systemFont, description.textScale * style.factor, kWhite, style.alignment);
    }
    f::Ui::addColor("System:White", kWhite);
    f::Ui::addColor("System:Black", kBlack);
    g_systemSkinLoaded = true;
    return true;
}

void unloadSystemSkin()
{
    // Makes a second call, or a call without a skin, do nothing.
    if (!g_systemSkinLoaded) {
        return;
    }
    g_systemFont.unload();
    f::Ui::freeDefs();
    g_systemSkinLoaded = false;
}

bool isSystemSkinLoaded() { return g_systemSkinLoaded; }

f::BitmapFont& systemFont() { return g_systemFont; }

float drawTextIcon(int32_t icon, float x, float y, float z, float height)
{
    f::Texture* texture = nullptr;
    const f::Ui::AtlasFrames::Frame* frame = textIconRecord(icon, &texture);
    // Written as a negated comparison so that a NaN height is turned away along with zero and
    // negative ones, before the division below.
    if (frame == nullptr || !(frame->height > 0.0f)) {
        return 0.0f;
    }
    // The halves cancel out, leaving the wanted height and a width in the frame's proportions. A
    // 64 x 32 frame at height 20 gives k = 20 / 16 = 1.25 and a size of 40 x 20; the centre is
    // then x + 20 and y + 10 - 2.
    const float k = height / (frame->height * 0.5f);
    const f::Size2 size{frame->width * 0.5f * k, frame->height * 0.5f * k};
    const f::Vector3 centre{x + size.w * 0.5f, y + size.h * 0.5f - 0.1f * height, z};
    const f::Ui::AtlasFrames::FrameUv uv = frame->uv();
    f::Draw2D::drawSprite(texture, centre, size, f::UvRect{uv.u, uv.v, uv.du, uv.dv}, f::Color{}, 0.0f);
    // Has to agree with textIconWidth, which measureTextIcon uses, or text after an icon would be
    // laid out at one place and drawn at another.
    return size.w;
}

float measureTextIcon(int32_t icon, float height)
{
    const f::Ui::AtlasFrames::Frame* frame = textIconRecord(icon, nullptr);
    return frame != nullptr ? textIconWidth(frame->width, frame->height, height) : 0.0f;
}

}  // namespace ClientData

}  // namespace kv
