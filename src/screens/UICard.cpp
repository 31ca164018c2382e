/*
 * Turns a unit id into a dressed card: picture, rarity look, level, mana cost, score and progress
 * bar. setupCard picks the player's home or a foreign deck as its source, resolves the option
 * flags, then shows, hides and fills the template's named children. The bar is drawn later by
 * RendererCardProgress from the numbers setupCard left in it, and attachProgressNode joins the two
 * once the entry has its final address. The textures and the menu atlas sit in shared globals that
 * GlowTextures::load fills, so it has to run before legendary cards are set up or bars are drawn.
 * The card frame table is filled separately by loadCardFrames.
 */
#include "screens/UICard.h"

#include "screens/bars/BarNodes.h"

#include <algorithm>
#include <cstdio>

#include "battle/common/BattleStats.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderTable.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/Time.h"
#include "logic/cards/LogicSpell.h"
#include "logic/client/ClientHelpers.h"
#include "logic/home/LogicHome.h"
#include "screens/ScreenServices.h"

namespace kv {

namespace {

constexpr int32_t kTexturePack = 2;
constexpr int32_t kLegendary = 3;
constexpr uint32_t kMaskedOverlay = 0x1000;
constexpr uint32_t kGreyScale = 0x200;
// Shown levels from which the bar reads the count alone.
constexpr int32_t kLastCountedLevel = 25;

// The two textures are acquired from the cache and have to be given back through release. The
// atlas is merely looked up, so its pointer is just dropped.
struct CardGlobals {
    f::Ui::AtlasDef* atlas = nullptr;
    f::Texture* buttonGlow = nullptr;
    f::Texture* legendaryGlow = nullptr;
};
CardGlobals g_cards;
// Indexed by unit id. The numbers belong to the "UI:Cards" atlas and mean nothing in another one.
int32_t g_cardFrames[UICard::CardFrameCount] = {};
int32_t g_emptyCardFrame = 0;
RendererCardProgress::Clock g_clock = nullptr;

// Folds a rarity outside 1-3 to 0, so the result can index the four looks: 2 stays 2, while 7 and
// -1 both become 0.
int32_t rarityIndex(int32_t rarity) { return rarity >= 1 && rarity <= 3 ? rarity : 0; }

f::Color rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

void show(f::UINode* node, bool visible) { f::UINode::setShown(node, visible); }

using bars::setText;

// The cast yields null for a null node and for a node that is no sprite, so callers pass a child
// lookup's result straight in without checking it.
void setFrame(f::UINode* node, int32_t frame)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        sprite->frame = frame;
    }
}

std::string decimal(int32_t n) { return std::to_string(n); }

// What a card shows of the player's copy, a foreign deck's entry or neither.
struct CardValues {
    // Counted from 1. These defaults are what a card the player lacks shows: level 1, 0 of 2.
    int32_t level = 1;
    int32_t count = 0;
    int32_t needed = 2;
    int32_t score = 0;
    bool atMaximum = false;
    bool isNew = false;
};

// False when a foreign deck lacks the card: only the picture shows.
bool readValues(int32_t unitId, const UICard::Options& options, CardValues& v)
{
    // A foreign deck takes precedence: the player's home is then not asked for, and the entries
    // below supply the values.
    const LogicHome* home = options.foreignDeck == nullptr ? screenServices().cardHome() : nullptr;
    if (home != nullptr) {
        const LogicSpell* spell = home->getSpellByData(unitId);
        if (spell == nullptr) {
            v.isNew = true;  // a card the player lacks looks new
            return true;
        }
        // The new mark shows for an owned card too, until the spell drops it.
        v.isNew = spell->isNew();
        v.count = spell->getCount();
        // A cost of 0 or 1 reads as 2, so an owned card has a positive need to divide the count
        // by.
        v.needed = std::max(spell->getUpgradeCost(), 2);
        v.score = spell->getScore();
        // The spell's level counts from 0: a stored 2 is shown as 3.
        v.level = spell->getLevel() + 1;
        v.atMaximum = spell->isMaxLevel();
        return true;
    }
    // With neither a home nor a deck the defaults stand, and true lets the card be dressed with
    // them.
    if (options.foreignDeck == nullptr) {
        return true;
    }
    bool found = false;
    // The pointer must reach 8 x 6 = 48 words, as nothing here checks its length. The search runs
    // to the end, so the last of two entries for one unit wins. atMaximum and isNew keep their
    // false defaults, which means a full foreign card counts as ready to upgrade.
    for (int32_t i = 0; i < UICard::ForeignEntries; ++i) {
        const int32_t* e = options.foreignDeck + i * UICard::ForeignWords;
        if (e[0] == unitId) {
            v.level = e[1];
            v.count = e[2];
            v.needed = e[3];
            v.score = e[4];
            found = true;
        }
    }
    return found;
}

// The player's trophies over owned cards; 0 without a home or a card.
int32_t averageScore()
{
    // Whole-number division that drops the rest: 1000 trophies over 3 cards give 333. The count is
    // tested first, so an empty collection is not divided by.
    const LogicHome* home = screenServices().cardHome();
    const int32_t cards = home != nullptr ? home->getSpellCount() : 0;
    return cards > 0 ? screenServices().trophies() / cards : 0;
}

}  // namespace

void GlowTextures::load()
{
    // Each texture is acquired only while its pointer is null, so calling load twice takes no
    // second reference. The atlas is looked up on each call, which lets a later load pick up one
    // that was not there before.
    if (g_cards.buttonGlow == nullptr) {
        g_cards.buttonGlow = f::GfxCache::acquireTexture("/gfx/button_glow.png", kTexturePack, false, true);
    }
    if (g_cards.legendaryGlow == nullptr) {
        g_cards.legendaryGlow = f::GfxCache::acquireTexture("/gfx/legendary_glow.png", kTexturePack, false, true);
    }
    g_cards.atlas = f::Ui::findAtlas("UI:Menu");
}

void GlowTextures::release()
{
    // Walks the addresses of the globals, not copies of them, so that each can be nulled. A second
    // release then finds nothing to give back, and a later load acquires again.
    for (f::Texture** texture : {&g_cards.buttonGlow, &g_cards.legendaryGlow}) {
        if (*texture != nullptr) {
            f::GfxCache::releaseTexture(*texture);
            *texture = nullptr;
        }
    }
    g_cards.atlas = nullptr;
}

f::Texture* GlowTextures::button() { return g_cards.buttonGlow; }
f::Texture* GlowTextures::legendary() { return g_cards.legendaryGlow; }
f::Ui::AtlasDef* GlowTextures::menuAtlas() { return g_cards.atlas; }

void RendererCardProgress::setClock(Clock clock) { g_clock = clock; }

// Caps the count at the need and divides. A count of 3 with a need of 4 gives 0.75 in the rarity's
// dark colour; 9 of 4 is capped to 4 and gives 1, turning green and glowing if the card can be
// upgraded. At the maximum level the same full bar keeps its rarity colour.
RendererCardProgress::Fill RendererCardProgress::fill(float alpha) const
{
    Fill f;
    f::Color c = UICard::rarityDarkColor(UICard::unitRarity(m_cardId));
    // A need of 0 or less (a foreign deck's) counts as full: never NaN.
    const int32_t needed = std::max(m_needed, 0);
    // Entries start with a count of -1, which must not give a negative width.
    int32_t drawn = std::max(m_count, 0);
    if (drawn >= needed) {
        drawn = needed;
        if (m_canUpgrade) {
            c = rgb(57, 184, 12);
            f.glowing = true;
        }
    }
    f.share = needed > 0 ? static_cast<float>(drawn) / static_cast<float>(needed) : 1.0f;
    // Set after the colour is chosen, because each choice comes with an alpha of its own that
    // would ignore the node's fading.
    c.a = alpha;
    f.colour = c;
    return f;
}

void RendererCardProgress::render(f::UINode* node, f::Matrix4& matrix, const float colour[4])
{
    // Of the inherited colour only the alpha is used: the bar fades with its node but is not
    // tinted by it. An id of -1 keeps a bar silent until attachProgressNode or setupCardProgress
    // names its unit.
    if (m_cardId >= 0) {
        drawBar(node, matrix, colour[3], fill(colour[3]));
    }
}

void RendererCardProgress::drawBar(f::UINode* node, f::Matrix4& matrix, float alpha, const Fill& f)
{
    const f::Ui::AtlasDef* atlas = g_cards.atlas;
    const f::Ui::AtlasFrames::Frame* bar = atlas != nullptr ? atlas->frames.getFrame(BarFrame) : nullptr;
    // Before GlowTextures::load, or with a menu atlas that lacks the bar frame, the bar is
    // skipped.
    if (node == nullptr || bar == nullptr || f::Draw2D::currentShader() < 0) {
        return;
    }
    const f::UIPoint size = node->getSize();
    // One matrix element serves as the scale of both width and height, and the centre comes from
    // the translation. This holds for evenly scaled, unrotated nodes.
    const float k = matrix.m[0];
    const float w = size.x * k;
    const float h = size.y * k;
    const float cx = matrix.m[12];
    const float cy = matrix.m[13];
    const f::Ui::AtlasFrames::FrameUv uv = bar->uv();
    const f::UvRect rect{uv.u, uv.v, uv.du, uv.dv};
    f::Draw2D::drawSprite(atlas->texture, {cx, cy, 0}, {w, h}, rect, {0, 0, 0, alpha}, 0);
    const float fw = w * f.share;
    // Sprites are placed by their centre, so a shorter fill moves left by half of what it lacks.
    // With w = 200 and a share of 0.25, fw is 50 and the centre moves by -75: the fill spans -100
    // to -50 and its left edge meets the trough's.
    const f::Vector3 at{cx + (fw - w) * 0.5f, cy, 0};
    // Without the glow texture a full bar is still drawn in the green that fill chose, just
    // without the sweep.
    if (!f.glowing || g_cards.buttonGlow == nullptr) {
        f::Draw2D::drawSprite(atlas->texture, at, {fw, h}, rect, f.colour, 0);
        return;
    }
    f::Draw2D::useShader(GlowShader);
    if (f::ShaderI* shader = f::ShaderTable::get(GlowShader)) {
        // The offset falls from 1 towards 0 once a second: at 250 ms into the second it is 0.75.
        // Only the remainder of the division is turned into a float, since a large millisecond
        // count would lose its precision there.
        const int64_t t = g_clock != nullptr ? g_clock() : static_cast<int64_t>(f::Time::getMilliseconds());
        shader->setVec2(f::kUniformSpecific11, 1.0f - static_cast<float>(t % 1000) / 1000.0f, 0);
        shader->setVec4(f::kUniformColor2, 2, 2, 2, 2);
    }
    f::Draw2D::drawSpriteMasked(atlas->texture, g_cards.buttonGlow, at, {fw, h}, rect, f.colour, 0);
    // What is drawn next expects the plain sprite shader. This sets that one by number and does
    // not restore whichever was current before, so callers must be drawing with SpriteShader.
    f::Draw2D::useShader(SpriteShader);
}

namespace UICard {

void init() { GlowTextures::load(); }
void shutdown() { GlowTextures::release(); }

// The range is checked before the table is touched, and the stored rarity is folded as well, so a
// unit with an odd rarity takes the common look.
int32_t unitRarity(int32_t unitId)
{
    if (unitId < 0 || unitId >= BattleConfig::UNIT_COUNT) {
        return 0;
    }
    return rarityIndex(BattleConfig::getUnit(unitId).m_rarity);
}

namespace {

// The looks of each rarity: common, rare, epic, legendary.
struct RarityLook {
    // Goes on a card's FRAME and on a small card's CARDBG, while badge goes on LEVEL_SHIELD,
    // experience on XP_BG and experience2 on XP_BG2. All four are frame numbers, valid only in the
    // atlas those sprites draw from.
    int32_t frame;
    int32_t badge;
    int32_t experience;
    int32_t experience2;
    f::Color light;
    f::Color dark;
    const char* textId;
};

// The table is built on the first call and lives until the program ends, so the returned reference
// may be kept. Its rows must stay in rarity order, as the rarity is the index.
const RarityLook& lookOf(int32_t rarity)
{
    static const RarityLook kLooks[4] = {
        {34, 328, 271, 242, rgb(191, 223, 255), rgb(29, 161, 205), "TID_RARITY_COMMON"},
        {30, 325, 268, 239, rgb(250, 177, 120), rgb(195, 92, 30), "TID_RARITY_RARE"},
        {33, 327, 270, 241, rgb(199, 112, 227), rgb(185, 99, 255), "TID_RARITY_EPIC"},
        {32, 326, 269, 240, rgb(202, 255, 155), rgb(103, 152, 0), "TID_RARITY_LEGENDARY"},
    };
    return kLooks[rarityIndex(rarity)];
}

}  // namespace

int32_t rarityFrame(int32_t rarity) { return lookOf(rarity).frame; }
int32_t rarityBadgeFrame(int32_t rarity) { return lookOf(rarity).badge; }
int32_t experienceFrame(int32_t rarity) { return lookOf(rarity).experience; }
int32_t experienceFrame2(int32_t rarity) { return lookOf(rarity).experience2; }
f::Color rarityLightColor(int32_t rarity) { return lookOf(rarity).light; }
f::Color rarityDarkColor(int32_t rarity) { return lookOf(rarity).dark; }
const char* rarityTextId(int32_t rarity) { return lookOf(rarity).textId; }

// The table starts at kind 3: kind 5 reads entry 2, "TID_EGG_COLOSSAL". Its sixteen entries match
// kinds 3-18 exactly, so the bounds below and the table must change together. Other kinds give an
// empty string, not null.
const char* chestTextId(int32_t chestKind)
{
    static const char* const kIds[] = {
        "TID_EGG_SILVER",         "TID_EGG_GOLD",        "TID_EGG_COLOSSAL",          "TID_EGG_CRYSTAL",
        "TID_EGG_ANCIENT",        "TID_EGG_MYSTERY",     "TID_EGG_CHALLENGE",         "TID_EGG_CLONE_PRIMAL",
        "TID_EGG_CLONE_EVOLVED",  "TID_EGG_CLONE_MYTHICAL", "TID_EGG_CLONE_UNREAL",   "TID_EGG_CLAN_2V2",
        "TID_EGG_SEASON_GATE_OFFER", "TID_EGG_CHALLENGE_PVP", "TID_EGG_CHALLENGE_PVP", "TID_EGG_CHALLENGE_PVP"};
    return chestKind >= 3 && chestKind <= 18 ? kIds[chestKind - 3] : "";
}

const char* chestIconName(int32_t chestKind)
{
    // Covers kind 2 as well, for which chestTextId has no text.
    switch (chestKind) {
        case 2: return "chest_crown.png";
        case 3: return "chest_silver.png";
        case 4: return "chest_gold.png";
        case 5:   // colossal
        case 7:   // ancient
        case 14:  // the clan's
            return "chest_giant.png";
        case 6:  // crystal
        case 8:  // mystery
        case 10:
        case 11:
        case 12:
        case 13:  // the clone chests
            return "chest_magic.png";
        case 9:
        case 15:
        case 16:
        case 17:
        case 18:  // challenges and the season's
            return "chest_crown.png";
        default: return "chest_wood.png";
    }
}

// Searches the atlas by name. The precision pads to two digits, so unit 7 looks for "card_07.png"
// and unit 123 for "card_123.png". The longest possible id has ten digits and makes a name of 19
// characters, which fits the buffer.
int32_t cardFrame(const f::Ui::AtlasDef* atlas, int32_t unitId)
{
    if (atlas == nullptr) {
        return 0;
    }
    char name[24];
    if (unitId < 0) {
        std::snprintf(name, sizeof name, "card_empty.png");
    } else {
        std::snprintf(name, sizeof name, "card_%.2d.png", unitId);
    }
    const int32_t frame = atlas->frames.findFrame(name);
    // A failed search comes back negative; frame 0 stands in, so sprites do not receive a negative
    // frame.
    return frame >= 0 ? frame : 0;
}

void loadCardFrames()
{
    const f::Ui::AtlasDef* cards = f::Ui::findAtlas("UI:Cards");
    if (cards == nullptr) {
        // Frames looked up from an earlier atlas must not outlive it, so a missing atlas empties
        // the table too.
        clearCardFrames();
        return;
    }
    for (int32_t i = 0; i < CardFrameCount; ++i) {
        g_cardFrames[i] = cardFrame(cards, i);
    }
    g_emptyCardFrame = cardFrame(cards, -1);
}

void clearCardFrames()
{
    std::fill(std::begin(g_cardFrames), std::end(g_cardFrames), 0);
    g_emptyCardFrame = 0;
}

// A table read in place of a search by name, for use with "UI:Cards" only. Before loadCardFrames
// has run, each id gives 0.
int32_t cardFrame(int32_t unitId)
{
    return unitId >= 0 && unitId < CardFrameCount ? g_cardFrames[unitId] : g_emptyCardFrame;
}

void setCardPicture(f::UINode* sprite, int32_t unitId)
{
    if (auto* s = dynamic_cast<f::UINodeItemSprite*>(sprite)) {
        // Searches the sprite's own atlas and leaves the table aside, because the sprite may draw
        // from an atlas other than "UI:Cards", where the same picture has a different number.
        s->frame = cardFrame(s->atlas, unitId);
    }
}

void setCardPictureInNode(int32_t unitId, f::UINode* node)
{
    if (node != nullptr) {
        setCardPicture(node->findChild("PIC", true), unitId);
    }
}

// An amount wins over the counts whatever the level. Otherwise level 24 gives "3 / 10" and level
// 25 gives just "3".
std::string progressText(int32_t count, int32_t needed, int32_t shownLevel, const Options& options)
{
    if ((options.flags & AmountText) != 0) {
        return "x " + decimal(options.amount);
    }
    if (shownLevel + 1 < kLastCountedLevel + 1) {
        return groupedNumberText(count) + " / " + groupedNumberText(needed);
    }
    return groupedNumberText(count);
}

// Options goes both ways: the resolved flags are written back, so an object reused for the next
// card would carry over this card's answers, such as NoAchievement. Use a fresh one per card. When
// a foreign deck lacks the unit, the picture is changed and the rest of the node keeps its
// template look.
void setupCard(int32_t unitId, f::UINode* node, RendererCardProgress* progress, Options& options)
{
    if (unitId < 0 || node == nullptr) {
        return;
    }
    setCardPicture(node->findChild("PIC", true), unitId);
    CardValues v;
    if (!readValues(unitId, options, v)) {
        return;
    }
    const int32_t rarity = unitRarity(unitId);
    const UnitConfig& unit = BattleConfig::getUnit(unitId);
    auto child = [node](const char* name) { return node->findChild(name, false); };

    if (auto* frame = dynamic_cast<f::UINodeItemSprite*>(node->findChild("FRAME", true))) {
        frame->frame = rarityFrame(rarity);
        if (rarity == kLegendary) {
            // A card turned legendary starts its sweep at the beginning,
            // whatever the node it was made from had run to.
            if ((frame->flags & kMaskedOverlay) == 0)
                frame->effectVector[0] = 0.0f;
            frame->maskTexture = g_cards.legendaryGlow;
            frame->effectColour[0] = 0.8f;
            frame->effectColour[1] = 1.0f;
            frame->effectColour[2] = 0.5f;
            frame->effectColour[3] = 1.0f;
            // Must come after the test above, which reads this same flag to tell a card that just
            // turned legendary from one set up again, whose sweep goes on undisturbed.
            frame->flags |= kMaskedOverlay | f::UINode::AnimatedScale;
        } else {
            // Undoes the legendary look, since the node may have shown a legendary card before or
            // been cloned from one that did.
            frame->maskTexture = nullptr;
            frame->flags &= ~static_cast<uint32_t>(kMaskedOverlay | f::UINode::AnimatedScale);
        }
    }

    uint32_t flags = options.flags;
    // The services are asked about achievements only when the caller has not ruled the badge out.
    if ((flags & NoAchievement) == 0) {
        if (screenServices().claimableCardAchievements(unitId) >= 1) {
            flags = (flags & ~static_cast<uint32_t>(NoAchievement)) | NotNew;
        } else {
            flags |= NoAchievement;
        }
    }
    // An achievement to claim set "not new" above: its badge wins over the new look.
    if ((flags & NotNew) == 0 && v.isNew) {
        // With no caller flags and nothing to claim, a new card ends at 0x70: NoExperience,
        // NoAchievement and ScoreLook. A card that is not new ends at 0x21. ScoreLook together
        // with NoExperience hides the experience parts and the score alike.
        flags = (flags & ~static_cast<uint32_t>(NotNew)) | NoExperience | NoAchievement | ScoreLook;
    } else {
        flags |= NotNew;
    }
    options.flags = flags;

    if (f::UINode* xp = child("XP_BG")) {
        show(xp, (flags & NoExperience) == 0);
        setFrame(xp, experienceFrame(rarity));
    }
    if ((flags & ScoreLook) != 0) {
        show(child("XP_BG2"), false);
        show(child("UPG_TROPHIES"), false);
    } else {
        show(child("XP_BG2"), true);
        setFrame(child("XP_BG2"), experienceFrame2(rarity));
        show(child("UPG_TROPHIES"), true);
    }
    f::UINode* trophies = child("TROPHIES");
    f::UINode* icon = child("TROPH_ICON");
    // The score needs ScoreLook without NoExperience, which a new card fails, so its score stays
    // hidden.
    if ((flags & ScoreLook) != 0 && (flags & NoExperience) == 0) {
        setText(trophies, groupedNumberText(v.score));
        show(trophies, true);
        show(icon, true);
        // The average is the player's own, so the same score can be green in one collection and
        // orange in another.
        const int32_t average = averageScore();
        f::Color c{1, 1, 1, 1};
        int32_t iconFrame = 80;
        if (ClientHelpers::isWellBelowAverage(v.score, average)) {
            c = {0.25f, 1.0f, 0, 1};
            iconFrame = 78;
        } else if (ClientHelpers::isWellAboveAverage(v.score, average)) {
            c = {1.0f, 149 / 255.0f, 0, 1};
            iconFrame = 79;
        }
        if (trophies != nullptr) {
            trophies->r = c.r;
            trophies->g = c.g;
            trophies->b = c.b;
            trophies->a = c.a;
        }
        setFrame(icon, iconFrame);
    } else if ((flags & ScoreLook) != 0) {
        show(trophies, false);
        show(icon, false);
    } else {
        show(trophies, false);
    }

    if ((flags & NoProgress) != 0) {
        show(child("PROGRESS"), false);
        show(child("PROGRESSBG"), false);
    } else {
        if (progress != nullptr) {
            // The renderer reads these on each draw, so the bar follows them without further
            // calls. The unit id is not set here: a renderer that was never attached still draws
            // nothing.
            progress->m_count = v.count;
            progress->m_needed = v.needed;
            progress->m_canUpgrade = !v.atMaximum;
        }
        setText(child("PROGRESS_TXT"), progressText(v.count, v.needed, v.level, options));
    }

    // NoMana wins when LowMana is set as well. The low look has its own label, MANACOST_LOW.
    if ((flags & NoMana) != 0) {
        show(child("MANABG"), false);
        show(child("MANABG_LOW"), false);
        show(child("MANACOST"), false);
    } else if ((flags & LowMana) != 0) {
        setText(child("MANACOST_LOW"), decimal(unit.m_manaCostSlots));
        show(child("MANABG"), false);
        show(child("MANABG_LOW"), true);
    } else {
        show(child("MANABG"), true);
        show(child("MANABG_LOW"), false);
        setText(child("MANACOST"), decimal(unit.m_manaCostSlots));
    }

    f::UINode* upgrade = child("LEVEL_UPGRADE");
    f::UINode* shield = child("LEVEL_SHIELD");
    if ((flags & NoLevel) != 0) {
        for (f::UINode* n : {upgrade, shield, child("LEVEL"), child("LEVEL2")}) {
            show(n, false);
        }
    } else {
        // The two are swapped only where the template has both. With 3 of 4 the shield shows, with
        // 4 of 4 the upgrade mark does, and at the maximum level the shield returns whatever the
        // count.
        if (upgrade != nullptr && shield != nullptr) {
            setFrame(shield, rarityBadgeFrame(rarity));
            const bool waiting = v.count < v.needed || v.atMaximum;
            show(shield, waiting);
            show(upgrade, !waiting);
        }
        setText(child("LEVEL"), decimal(v.level));
        setText(child("LEVEL2"), decimal(v.level));
    }

    if (f::UINode* badge = child("ACH_BADGE")) {
        if ((flags & NoAchievement) != 0) {
            show(badge, false);
            // The flag goes along with the badge, so a reused node does not keep the animation
            // mark of an earlier card.
            badge->flags &= ~static_cast<uint32_t>(f::UINode::AnimatedScale);
        } else {
            badge->startScaleAnimation(2, 13, 1, 0.1f, 0.6f, 1.1f, 1.0f, 0);
            badge->flags |= f::UINode::AnimatedScale;
        }
    }
    // NEW_BG is hidden here but not switched on anywhere in setupCard, so a new card depends on a
    // template that has it visible.
    if ((flags & NotNew) != 0) {
        show(child("NEW_BG"), false);
    }
    setText(child("NAME"), Localization::getText(unit.m_name.c_str()));
}

void setupCardProgress(int32_t unitId, RendererCardProgress& progress)
{
    CardValues v;
    const Options none;
    // The result can be ignored: false comes only from a foreign deck, and these options have
    // none. Unlike setupCard, this also names the unit, so the bar can draw at once.
    readValues(unitId, none, v);
    progress.m_cardId = unitId;
    progress.m_count = v.count;
    progress.m_needed = v.needed;
    progress.m_canUpgrade = !v.atMaximum;
}

// Needs no home and reads no player values. The grey flag is added and not taken off again, so a
// node used here should not go on to serve as a coloured card.
void setupSmallCard(int32_t unitId, f::UINode* node, bool showMana)
{
    if (unitId < 0 || node == nullptr) {
        return;
    }
    if (f::UINode* pic = node->findChild("PIC", true)) {
        setCardPicture(pic, unitId);
        pic->flags |= kGreyScale;
    }
    if (f::UINode* mana = node->findChild("MANABG", false)) {
        mana->flags |= kGreyScale;
        show(mana, showMana);
    }
    if (f::UINode* cost = node->findChild("MANACOST", false)) {
        show(cost, showMana);
        setText(cost, decimal(BattleConfig::getUnit(unitId).m_manaCostSlots));
    }
}

void setCardBackground(int32_t rarity, f::UINode* node)
{
    if (node != nullptr) {
        setFrame(node->findChild("CARDBG", true), rarityFrame(rarity));
    }
}

// The text must be set before the call, as its width is measured now. With a text of 100, an icon
// of 40 and a gap of 10, the icon on the right gives x = -25 and 55: the text spans -75 to 25, the
// icon 35 to 75, and the pair is centred on 0.
float alignIconAndText(f::UINode* text, f::UINode* icon, bool iconRight, float gap)
{
    const auto* label = dynamic_cast<const f::UINodeItemText*>(text);
    if (label == nullptr || icon == nullptr) {
        return 0;
    }
    const float wt = label->getTextWidth();
    const float wi = icon->w;
    if (iconRight) {
        text->x = -(wi + gap) * 0.5f;
        icon->x = (wt + gap) * 0.5f;
    } else {
        text->x = (wi + gap) * 0.5f;
        icon->x = -(wt + gap) * 0.5f;
    }
    return wt;
}

CardEntry makeCardEntry(int32_t unitId, const f::UINode* templ)
{
    CardEntry entry;
    entry.unitId = unitId;
    // Placeholder numbers, which setupCard replaces unless there is no template.
    entry.progress.m_count = -1;
    entry.progress.m_needed = -1;
    entry.progress.m_canUpgrade = true;
    if (templ == nullptr) {
        return entry;
    }
    // The clone belongs to no tree yet; the caller has to add it to one or delete it.
    entry.node = templ->clone();
    Options options;
    options.flags = ScoreLook;
    setupCard(unitId, entry.node, &entry.progress, options);
    entry.node->nameHash = static_cast<uint32_t>(unitId + CardNameBase);
    entry.node->flags |= f::UINode::NoPressScale | f::UINode::AnimatedScale;
    return entry;
}

}  // namespace UICard

namespace UICardProgress {

// The node keeps a pointer into the entry, so the entry must neither move nor go away while the
// node can draw. Entries in a vector are attached after the last one is added, which is why
// makeCardEntry, returning by value, does not do it.
void attachProgressNode(CardEntry& entry)
{
    entry.progress.m_cardId = entry.unitId;
    if (f::UINode* bar = entry.node != nullptr ? entry.node->findChild("PROGRESS", false) : nullptr) {
        bar->setCustomRenderer(&entry.progress);
    }
}

}  // namespace UICardProgress

}  // namespace kv
