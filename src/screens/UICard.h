#pragma once

#include <cstdint>
#include <string>

#include "engine/gfx/Draw2D.h"
#include "engine/ui/UINode.h"

namespace f {
class Texture;
namespace Ui {
struct AtlasDef;
}
}  // namespace f

namespace kv {

// The card bar: cards collected against the cards the next level needs, in
// the rarity's colour; a full bar below the maximum level glows green.
class RendererCardProgress : public f::UINodeCustomRenderer {
public:
    static constexpr int32_t BarFrame = 352;
    static constexpr int32_t GlowShader = 20;
    static constexpr int32_t SpriteShader = 13;

    // The drawn share (0..1, never NaN) and look of the fill.
    struct Fill {
        float share = 0;
        bool glowing = false;
        f::Color colour;
    };
    Fill fill(float alpha) const;
    void render(f::UINode* node, f::Matrix4& matrix, const float colour[4]) override;
    // The bar of a node: a black trough, the fill from the left, glowing
    // when asked (other bars share the look).
    static void drawBar(f::UINode* node, f::Matrix4& matrix, float alpha, const Fill& fill);

    // The glow's millisecond clock (null: the engine's); fixed in tests.
    using Clock = int64_t (*)();
    static void setClock(Clock clock);

    int32_t m_cardId = -1;  // negative: nothing drawn
    int32_t m_count = 0;
    int32_t m_needed = 0;
    bool m_canUpgrade = true;
};

// A card a screen shows: its unit, its node (in the screen's tree) and the
// renderer of its bar.
struct CardEntry {
    int32_t unitId = -1;  // negative: a placeholder
    f::UINode* node = nullptr;
    RendererCardProgress progress;
};

// What the cards draw with: the "UI:Menu" atlas and its bar frame, the
// button glow and the legendary glow. Loaded at start-up.
class GlowTextures {
public:
    static void load();
    static void release();
    static f::Texture* button();
    static f::Texture* legendary();
    static f::Ui::AtlasDef* menuAtlas();
};

namespace UICard {

enum Flags : uint32_t {
    NotNew = 0x01,
    NoMana = 0x02,
    NoProgress = 0x04,
    NoLevel = 0x08,
    NoExperience = 0x10,
    NoAchievement = 0x20,
    ScoreLook = 0x40,
    LowMana = 0x80,
    AmountText = 0x100,
};

// Another player's deck: eight entries of six words (unit id, shown level,
// count, needed, score, unused).
constexpr int32_t ForeignEntries = 8;
constexpr int32_t ForeignWords = 6;

struct Options {
    uint32_t flags = 0;  // the resolved flags are written back
    int32_t amount = 0;
    const int32_t* foreignDeck = nullptr;  // ForeignEntries x ForeignWords words
};

constexpr int32_t CardNameBase = 1000;  // a card node's name hash: unit id + this

void init();
void shutdown();

// The rarity of a unit as the cards show it: common for ids outside the
// table and rarities outside 0-3.
int32_t unitRarity(int32_t unitId);
int32_t rarityFrame(int32_t rarity);
int32_t rarityBadgeFrame(int32_t rarity);
int32_t experienceFrame(int32_t rarity);
int32_t experienceFrame2(int32_t rarity);
f::Color rarityLightColor(int32_t rarity);
f::Color rarityDarkColor(int32_t rarity);
const char* rarityTextId(int32_t rarity);
const char* chestTextId(int32_t chestKind);
// The UI atlas frame name of a chest kind's icon ("chest_wood.png" for kinds
// without one of their own).
const char* chestIconName(int32_t chestKind);

// "card_%.2d.png" of the atlas ("card_empty.png" for a negative id); 0 when
// the atlas lacks it.
int32_t cardFrame(const f::Ui::AtlasDef* atlas, int32_t unitId);
// The same in "UI:Cards" for every unit of the table, looked up once when
// the UI definitions load (all 0 before and after clearCardFrames); ids
// outside the table give the empty card's frame.
constexpr int32_t CardFrameCount = 100;
void loadCardFrames();
void clearCardFrames();
int32_t cardFrame(int32_t unitId);
void setCardPicture(f::UINode* sprite, int32_t unitId);
void setCardPictureInNode(int32_t unitId, f::UINode* node);
void setupCard(int32_t unitId, f::UINode* node, RendererCardProgress* progress, Options& options);
void setupSmallCard(int32_t unitId, f::UINode* node, bool showMana);
void setCardBackground(int32_t rarity, f::UINode* node);
// Places the text and the icon side by side, centred on their parent;
// the text's measured width.
float alignIconAndText(f::UINode* text, f::UINode* icon, bool iconRight, float gap);
// A clone of the template set up for the card, named unit + 1000.
CardEntry makeCardEntry(int32_t unitId, const f::UINode* templ);

// Only the bar: the unit and the player's count, need and maximum (a card
// not owned reads 0 of 2).
void setupCardProgress(int32_t unitId, RendererCardProgress& progress);

// The bar's texts: "C / N" below shown level 25, else "C"; "x A" with an amount.
std::string progressText(int32_t count, int32_t needed, int32_t shownLevel, const Options& options);

}  // namespace UICard

namespace UICardProgress {
// Gives the entry's renderer its unit and hangs it on the node's "PROGRESS".
void attachProgressNode(CardEntry& entry);
}  // namespace UICardProgress

}  // namespace kv
