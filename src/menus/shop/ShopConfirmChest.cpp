// The confirmation's chest layout: the chest, its guaranteed contents, the
// drop chances, the price, and for a slot chest the unlock and enhance offer.
#include <cstdio>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/data/tables/LogicChestData.h"
#include "foundation/data/tables/LogicShopItemData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/BonusMultiplier.h"
#include "foundation/text/SafeFormat.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "menus/shop/ShopSupport.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "screens/main/MainNodes.h"
#include "visual/menu/UINodeItemChest.h"

namespace kv {

namespace {

using shop::home;
using shop::text;

// Turns a confirmation request for a chest into a filled popup. buildChestMode resolves the mode
// into a chest type, level, price or time, and boost, and passes them to buildChest, which loads
// the layout, sets m_popup and writes the contents, the price and the OK handler. Drop chances go
// through fillDropChances, and the Unlock mode's price area through buildUnlockBlock. Text that
// depends on the mode is written after buildChest, because the nodes exist only once the layout is
// loaded. refreshSpeedUpPrice later rewrites just the price on the popup that m_popup still points
// to.
constexpr int32_t kSpeedUpAbout = 1814;
constexpr int32_t kUnlockAbout = 1840;
constexpr int32_t kPreviewPrice = 688;
constexpr int32_t kLevelText = 913;
constexpr int32_t kPreviewLevelText = 1741;
constexpr int32_t kMultiplierText = 1691;
constexpr int32_t kEnhanceText = 1813;
constexpr int32_t kUnlockTimeText = 1816;
constexpr int32_t kOpenNowText = 1086;
constexpr int32_t kBigChestText = 1915;

using mainnodes::show;



// A null parent gives null, so lookups can be chained from a node that a layout may lack, as
// buildChest does with EGG_NODE and CARD_NODE.
f::UINode* child(f::UINode* parent, const char* name, bool required)
{
    if (parent == nullptr) {
        return nullptr;
    }
    return required ? parent->findChild(name, true) : parent->findChild(name, false);
}

// With an offered card the bonus range is added to both ends: count 10 with low 2 and high 5 gives
// "x12 - x15". Without one the result is just "x10", and low and high are ignored.
std::string countText(int32_t count, bool offered, int32_t low, int32_t high)
{
    if (!offered) {
        return "x" + std::to_string(count);
    }
    return "x" + std::to_string(count + low) + " - x" + std::to_string(count + high);
}

std::string formatted(int32_t index, const String& value)
{
    return f::SafeFormat::format(Localization::getTextByIndex(index).c_str(), {value.c_str()}).c_str();
}

}  // namespace

std::string StateMenuShopConfirm::percentText(float percent)
{
    char buffer[32];
    if (percent >= 100.0f) {
        std::snprintf(buffer, sizeof buffer, "%.0f%%", static_cast<double>(percent));
    } else if (percent >= 10.0f) {
        std::snprintf(buffer, sizeof buffer, "%.1f%%", static_cast<double>(percent));
    } else if (percent >= 1.0f) {
        std::snprintf(buffer, sizeof buffer, "%.2f%%", static_cast<double>(percent));
    } else if (percent > 0.0f) {
        std::snprintf(buffer, sizeof buffer, "%.3f%%", static_cast<double>(percent));
    } else {
        std::snprintf(buffer, sizeof buffer, "%.0f%%", 0.0);
    }
    return buffer;
}

// Only the largest whole unit is kept and the rest is dropped: 5400 seconds gives "1h", 3599 gives
// "59min" and 59 gives "59s".
std::string StateMenuShopConfirm::durationText(int32_t seconds)
{
    if (seconds > 3599) {
        return std::to_string(seconds / 3600) + "h";
    }
    if (seconds > 59) {
        return std::to_string(seconds / 60) + "min";
    }
    return std::to_string(seconds) + "s";
}

// A negative frame leaves the icon as the layout has it, and a negative subject leaves SUBJ alone,
// in which case colour is not read. Side 2 is the one value that passes true to the alignment,
// which runs last because it needs the final label text.
void StateMenuShopConfirm::setInfoRow(f::UINode* row, const std::string& value, int32_t side, int32_t frame,
                                      int32_t subject, const float colour[4])
{
    if (row == nullptr) {
        return;
    }
    f::UINode* label = row->findChild("TXT", true);
    f::UINode* icon = row->findChild("ICON", true);
    mainnodes::setText(label, value);
    if (frame >= 0) {
        if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(icon)) {
            sprite->frame = frame;
        }
    }
    if (subject >= 0) {
        if (f::UINode* subj = row->findChild("SUBJ", true)) {
            mainnodes::setText(subj, text(subject));
            subj->r = colour[0];
            subj->g = colour[1];
            subj->b = colour[2];
            subj->a = colour[3];
            subj->flags &= ~8u;
        }
    }
    UICard::alignIconAndText(label, icon, side == 2, 4.0f);
}

// The value handed to buildChest changes meaning with the mode: a price for shop and cycle chests,
// seconds for an unlock, 0 for a speed-up and -1 for a preview. If the cycle item or the slot's
// chest can't be found, it returns before any layout is loaded.
void StateMenuShopConfirm::buildChestMode()
{
    const Request& r = request();
    LogicGameHome* game = home();
    const LogicClientAvatar* own = game != nullptr ? game->getAvatar() : nullptr;
    const int32_t ownArena = own != nullptr ? own->getArena() : 0;
    switch (r.mode) {
        case CycleChest: {
            const LogicShopCycleItem* item = cycleItem();
            if (item == nullptr) {
                return;
            }
            const shop::CycleItemView view = shop::readCycleItem(*item);
            buildChest(4, view.chest, ownArena, view.price, view.chestBoost, view.currency);
            break;
        }
        case ShopChest:
        case OfferChest: {
            const LogicShopItemData* item = r.shopItem;
            int32_t arena = ownArena;
            // A level of 0 is a valid override, so the test is >= 0 and a negative value means the
            // player's own arena.
            if (item != nullptr && item->m_forceToLevel >= 0) {
                arena = item->m_forceToLevel;
            }
            // The resolved level goes back into the request, so whoever reads the request
            // afterwards sees the level the popup was built with.
            request().arena = arena;
            buildChest(r.kind, r.typeOrSlot, arena, item != nullptr ? item->m_price : 0, r.boost, shop::GemsCurrency);
            break;
        }
        case SpeedUp:
        case Unlock: {
            const LogicChest* chest = slotChest();
            if (chest == nullptr) {
                return;
            }
            int32_t value = 0;
            // A speed-up keeps 0 here, which makes buildChest write the free text;
            // refreshSpeedUpPrice is what puts the skip cost in its place.
            if (r.mode == Unlock) {
                value = chest->getUnlockSeconds();
                const int32_t next =
                    LogicStaticData::getChestNextScoreThreshold(chest->getDataId(), chest->getType(), chest->getBoost());
                // When a further boost threshold exists, the time shown is that of the chest at
                // this threshold, since it belongs to the enhance offer in buildUnlockBlock.
                if (next > 0) {
                    value = LogicStaticTables::getChestUnlockSeconds(chest->getDataId(), chest->getType(), next);
                }
            }
            buildChest(chest->getDataId(), chest->getType(), chest->getLevel(), value, chest->getBoost(),
                       shop::GemsCurrency);
            // This has to follow buildChest, which loads the layout and sets m_popup. For an
            // unlock the node has already been hidden by buildUnlockBlock.
            mainnodes::setText(child(m_popup, "ABOUT", false), text(r.mode == Unlock ? kUnlockAbout : kSpeedUpAbout));
            break;
        }
        case Preview:
            // The -1 is never shown: buildChest tests for Preview before it looks at the value.
            buildChest(r.kind, r.typeOrSlot, r.arena, -1, r.boost, shop::GemsCurrency);
            mainnodes::setText(child(m_popup, "ABOUT", false), r.about);
            break;
        default:
            break;
    }
}

// Each chance is the card count divided by the table's "one in" number, capped at 1 and turned
// into a percentage: 10 cards at one in 40 give 25, shown as "25.0%". If the layout has no
// DROP_RATE_BU, the method returns early and m_chances keeps its previous values.
void StateMenuShopConfirm::fillDropChances(f::UINode* base, int32_t type, int32_t arena, int32_t cards)
{
    m_dropRateButton = child(base, "DROP_RATE_BU", false);
    m_dropRateBase = child(base, "DROP_RATE_BASE", false);
    if (m_dropRateButton == nullptr) {
        return;
    }
    LogicGameHome* game = home();
    for (int32_t rarity = 0; rarity < 4; ++rarity) {
        m_chances[rarity] = 0.0f;
        // Types outside 0 to 18 are not looked up in the table; they get 0, which leaves the
        // chance at 0%.
        int32_t oneIn = type >= 0 && type <= 18 ? LogicStaticTables::getChestRarityChance(type, arena, rarity) : 0;
        // If getSpellCountByRarity(2) is 1, the divisor becomes the card count itself, so the
        // chance comes out as exactly 100%. The replacement comes before the zero test below, so a
        // count of 0 gives 0% and no division by zero.
        if (rarity == 2 && oneIn > 0 && game != nullptr && game->getSpellCountByRarity(2) == 1) {
            oneIn = cards;
        }
        if (oneIn > 0) {
            float chance = static_cast<float>(cards) / static_cast<float>(oneIn);
            m_chances[rarity] = (chance > 1.0f ? 1.0f : chance) * 100.0f;
        }
    }
    bindUIFunctor(m_dropRateButton, this, &StateMenuShopConfirm::onDropRates);
    if (m_dropRateBase != nullptr) {
        const char* const names[4] = {"COMMON", "RARE", "EPIC", "LEGENDARY"};
        for (int32_t rarity = 0; rarity < 4; ++rarity) {
            mainnodes::setText(child(m_dropRateBase, names[rarity], false), percentText(m_chances[rarity]));
        }
        if (f::UIAnimList* list = anims()) {
            list->add(m_dropRateBase, f::UIAnimList::Fade, true, 0.0f);
        }
    }
}

// The arena counts from 0 and is displayed as arena + 1, except for type 0, which is displayed as
// level 1. The value is shown as a price only for a cycle chest and used as seconds for an unlock;
// for shop, offer and speed-up modes it only decides whether the free text is shown. The numbered
// steps depend on their order: the layout first, then hiding, then showing what applies.
void StateMenuShopConfirm::buildChest(int32_t kind, int32_t type, int32_t arena, int32_t value, int32_t boost,
                                      int32_t currency)
{
    // Out-of-range arguments stop here, before the layout is loaded, so m_popup is left as it was.
    if (kind < 0 || type < 0 || type >= LogicStaticTables::CHEST_TYPE_COUNT) {
        return;
    }
    const Request& r = request();
    const bool offered = r.offeredCard >= 0;
    // 1: the layout and its nodes.
    if (offered) {
        loadLayout("/ui/menu/shop/shopConfirmEggCloneOffer.txt", "BASE");
    } else {
        loadLayout("/ui/menu/shop/shopConfirmEgg.txt", "BASE");
    }
    f::UINode* base = bind("BASE");
    // Assigned before the null check, so a layout without BASE leaves m_popup null, which
    // refreshSpeedUpPrice tests for.
    m_popup = base;
    if (base == nullptr) {
        return;
    }
    f::UINode* eggNode = bind("EGG_NODE");
    f::UINode* nameIcon = child(eggNode, "NAME_EGG_IC", true);
    f::UINode* name = child(eggNode, "NAME_EGG", true);
    f::UINode* level = child(eggNode, "LEVEL_EGG", true);
    f::UINode* multiplier = child(eggNode, "ENHANCE_MULTIPL", false);
    f::UINode* info = child(base, "INFO", false);
    f::UINode* bg = child(base, "BG", false);
    // The first three rows pair by index with the three entries of specs below; the fourth has no
    // entry and stays hidden after step 7.
    f::UINode* rows[4] = {child(base, "INFO_RARITY0", false), child(base, "INFO_RARITY1", true),
                          child(base, "INFO_RARITY2", true), child(base, "INFO_RARITY3", false)};
    f::UINode* price = child(base, "PRICE", true);
    f::UINode* priceGold = child(base, "PRICE_GOLD", true);
    f::UINode* priceGem = child(base, "PRICE_GEM", true);
    f::UINode* rareText = child(base, "TXT_RARE", true);
    f::UINode* ok = child(base, "BUTTON_OK", true);
    f::UINode* about = child(base, "ABOUT", true);
    m_gemPopup = child(base, "POPUP_GEMS", false);
    m_dropRatesShown = false;
    m_gemPopupShown = false;
    if (m_gemPopup != nullptr) {
        if (f::UIAnimList* list = anims()) {
            list->add(m_gemPopup, f::UIAnimList::Fade, true, 0.0f);
        }
    }
    // 2: what only some modes show starts hidden.
    for (const char* hidden : {"ABOUT2", "TXT_OR", "ABOUT_OPEN", "E_PRICE", "E_PRICE_ICON", "E_ABOUT", "TIMERBG",
                               "BUTTON_ENHANCE", "TXT_UNREAL"}) {
        show(child(base, hidden, false), false);
    }
    // All of these are hidden first, so each later step only has to show what its own case needs.
    for (f::UINode* node : {nameIcon, name, level, rareText, multiplier, priceGold, priceGem}) {
        show(node, false);
    }
    show(about, true);
    // 3: the chest's name and level, or the offered card.
    if (!offered) {
        show(nameIcon, true);
        show(name, true);
        show(level, type < 16);
    } else {
        show(child(base, "HEADER", false), true);
        mainnodes::setText(child(base, "HEADER", false), r.header);
        f::UINode* card = bind("CARD_NODE");
        // The upper end of the bonus sets how many card containers fillCards shows: 2 shows two,
        // and 3 or more shows three.
        fillCards(card, r.offeredCard, r.bonusHigh);
        show(card, true);
        show(child(card, "NAME_CARD", false), false);
        show(child(card, "COUNT_CARD", false), false);
    }
    // 4: contents.
    const int32_t cards = LogicStaticTables::getChestCardCount(type, arena, boost);
    // The boost goes into the card count alone; gold, rare and epic numbers are then derived from
    // that count. The count must therefore be computed first.
    const int32_t minGold = LogicStaticTables::getChestMinGold(type, arena, cards);
    const int32_t maxGold = LogicStaticTables::getChestMaxGold(type, arena, cards);
    const int32_t rare = LogicStaticTables::getChestRareCount(type, cards);
    const int32_t epic = LogicStaticTables::getChestEpicCount(type, cards);
    // 5: drop chances.
    fillDropChances(base, type, arena, cards);
    // 6: the chest itself.
    if (eggNode != nullptr) {
        m_chest = UINodeItemChest::create(eggNode, 8, type, 1, 2.0f);
        m_chest->setProgress(false, 0.5f);
    }
    // 7: count rows.
    for (f::UINode* row : rows) {
        show(row, false);
    }
    struct RowSpec {
        int32_t count;
        int32_t frame;
        int32_t subject;
        float colour[4];
    };
    // The first row is used by type 10 alone and carries that chest's whole card count. Colours
    // are written as 0 to 255 values divided by 255, giving the 0 to 1 range.
    const RowSpec specs[3] = {
        {type == 10 ? cards : 0, 337, 14, {29.0f / 255.0f, 161.0f / 255.0f, 205.0f / 255.0f, 1.0f}},
        {rare, 336, 511, {195.0f / 255.0f, 92.0f / 255.0f, 30.0f / 255.0f, 1.0f}},
        {epic, 335, 512, {185.0f / 255.0f, 99.0f / 255.0f, 255.0f / 255.0f, 1.0f}},
    };
    bool anyRow = false;
    for (int32_t i = 0; i < 3; ++i) {
        // A count of 0 skips the row. A layout without TXT_RARE skips all three, and the box is
        // then removed in step 8.
        if (specs[i].count <= 0 || rows[i] == nullptr || rareText == nullptr) {
            continue;
        }
        anyRow = true;
        show(rows[i], true);
        show(rareText, true);
        setInfoRow(rows[i], countText(specs[i].count, offered, r.bonusLow, r.bonusHigh), 1, specs[i].frame,
                   specs[i].subject, specs[i].colour);
    }
    // 8: no rows, no rows' box.
    if (!anyRow && info != nullptr) {
        show(info, false);
        if (bg != nullptr) {
            // The background loses the box's full height and moves by half of it: a box 80 high
            // takes 80 from h and 40 from y. The change is relative, so it relies on a freshly
            // loaded layout; repeating it on the same nodes would shrink the background again.
            bg->h -= info->h;
            bg->y -= info->h * 0.5f;
        }
    }
    // 9: name and multiplier.
    if (const LogicChestData* data = LogicStaticTables::getChest(type)) {
        mainnodes::setText(name, Localization::getText(data->m_name.c_str()));
    }
    if (boost > 0 && multiplier != nullptr) {
        mainnodes::setText(multiplier, formatted(kMultiplierText, formatBonusMultiplier(boost)));
        show(multiplier, true);
    }
    // 10 and 11: the price.
    const std::string levelLabel = text(r.mode == Preview ? kPreviewLevelText : kLevelText);
    // -1 means that the branch has written its own price text, 0 means free, and a positive number
    // is written with a currency icon.
    int32_t shownPrice = -1;
    if (r.mode == CycleChest) {
        shownPrice = value;
    } else if (r.mode == Preview) {
        mainnodes::setText(price, text(kPreviewPrice));
        show(price, true);
    } else if (r.mode == Unlock) {
        buildUnlockBlock(base, kind, type, value, boost);
    } else if (value == 0) {
        mainnodes::setText(price, text(shop::FreeText));
        show(price, true);
    } else {
        // The item's own price only told free from paid; the number shown comes from the table for
        // the chest's type and arena. Type 0 is always looked up at arena 0.
        shownPrice = LogicStaticTables::getShopItemPriceForArena(type, type == 0 ? 0 : arena);
    }
    if (shownPrice >= 0) {
        show(price, true);
        if (shownPrice > 0) {
            mainnodes::setText(price, formatGroupedNumber(shownPrice));
            f::UINode* icon = currency == shop::GoldCurrency ? priceGold : priceGem;
            show(icon, true);
            UICard::alignIconAndText(price, icon, true, 4.0f);
        } else {
            mainnodes::setText(price, text(shop::FreeText));
        }
    }
    // 12: level.
    mainnodes::setText(level, levelLabel + " " + (type == 0 ? std::string("1") : std::to_string(arena + 1)));
    // 13: gold and cards.
    if (f::UINode* gold = child(base, "INFO_GOLD", false)) {
        std::string range = formatGroupedNumber(minGold);
        // Equal limits collapse into one number, so 100 and 100 give "100", while 100 and 120 give
        // "100-120".
        if (maxGold != minGold) {
            range += std::string("-") + formatGroupedNumber(maxGold);
        }
        // Frame and subject are both -1, so the layout's icon stays and the colour passed is only
        // a placeholder for the parameter.
        setInfoRow(gold, range, 2, -1, -1, specs[0].colour);
    }
    if (f::UINode* unit = child(base, "INFO_UNIT", false)) {
        setInfoRow(unit, countText(cards, offered, r.bonusLow, r.bonusHigh), 1, -1, -1, specs[0].colour);
    }
    if (offered) {
        if (f::UINode* bonus = child(base, "INFO_BONUS", false)) {
            mainnodes::setText(child(bonus, "TXT", false),
                               "x" + std::to_string(r.bonusLow) + " - x" + std::to_string(r.bonusHigh));
            if (auto* icon = dynamic_cast<f::UINodeItemSprite*>(child(bonus, "ICON", false))) {
                // The frame is looked up in the icon's own atlas, since a frame number is only
                // meaningful within its atlas.
                icon->frame = UICard::cardFrame(icon->atlas, r.offeredCard);
            }
            show(bonus, true);
        }
    }
    // 14.
    UICard::alignIconAndText(name, nameIcon, false, 6.0f);
    // An unlock gets its own handler; the other modes share onConfirm.
    if (r.mode == Unlock) {
        bindUIFunctor(ok, this, &StateMenuShopConfirm::onUnlockConfirm);
    } else {
        bindUIFunctor(ok, this, &StateMenuShopConfirm::onConfirm);
    }
}

// Fills the price area in two parts: an enhance offer if a further threshold exists, and the cost
// of opening now. The seconds come from buildChestMode and already refer to that threshold when
// there is one.
void StateMenuShopConfirm::buildUnlockBlock(f::UINode* base, int32_t kind, int32_t type, int32_t seconds,
                                            int32_t boost)
{
    const Request& r = request();
    const std::string duration = durationText(seconds);
    const int32_t next = LogicStaticData::getChestNextScoreThreshold(kind, type, boost);
    f::UINode* price = child(base, "PRICE", true);
    f::UINode* priceGem = child(base, "PRICE_GEM", true);
    if (next > 0) {
        const std::string enhance = formatted(kEnhanceText, formatBonusMultiplier(next));
        if (f::UINode* eAbout = child(base, "E_ABOUT", false)) {
            mainnodes::setText(eAbout, enhance);
            show(eAbout, true);
        }
        show(child(base, "TIMERBG", false), true);
        if (f::UINode* ePrice = child(base, "E_PRICE", false)) {
            // Despite its name, E_PRICE receives the unlock time here.
            mainnodes::setText(ePrice, text(kUnlockTimeText) + " " + duration);
            show(ePrice, true);
        }
        if (f::UINode* button = child(base, "BUTTON_ENHANCE", false)) {
            show(button, true);
            bindUIFunctor(button, this, &StateMenuShopConfirm::onEnhance);
            // The header and gem price are kept in members for use after this build. The price is
            // the skip cost of the enhanced chest's unlock time, the same time shown beside the
            // offer.
            m_gemHeader = enhance;
            m_gemPrice = static_cast<uint32_t>(
                LogicStaticTables::getTimeSkipCost(LogicStaticTables::getChestUnlockSeconds(kind, type, next)));
            if (f::UINode* ok = child(base, "BUTTON_OK", true)) {
                // OK is mirrored to the other side of x = 0, so the two buttons sit evenly: an
                // enhance button at 90 puts OK at -90.
                ok->x = -button->x;
            }
        }
        show(child(base, "TXT_OR", false), true);
    }
    show(price, true);
    // In the unlocked case there is no gem icon, and the extra text for types 4 and up is left out
    // as well.
    if (r.unlocked) {
        mainnodes::setText(price, text(shop::FreeText));
    } else {
        mainnodes::setText(price, formatGroupedNumber(LogicStaticData::getChestSpeedUpCost(kind, type, next)));
        show(priceGem, true);
        UICard::alignIconAndText(price, priceGem, true, 4.0f);
        if (type >= 4) {
            if (f::UINode* about2 = child(base, "ABOUT2", false)) {
                mainnodes::setText(about2, text(kBigChestText));
                show(about2, true);
            }
            if (f::UINode* footer = child(base, "FOOTER", false)) {
                // This shift is relative too, so it must run once per loaded layout.
                footer->y -= 30.0f;
            }
        }
    }
    if (f::UINode* open = child(base, "ABOUT_OPEN", false)) {
        mainnodes::setText(open, text(kOpenNowText));
        show(open, true);
    }
    // buildChest has shown ABOUT for all modes; it is hidden again here because ABOUT_OPEN takes
    // over.
    show(child(base, "ABOUT", true), false);
}

// Updates the price on the existing popup without rebuilding it, and does nothing while closing or
// before a layout is loaded. The chest and its cost are looked up again on each call, so the
// number follows the current state.
void StateMenuShopConfirm::refreshSpeedUpPrice()
{
    if (closing() || m_popup == nullptr) {
        return;
    }
    f::UINode* price = child(m_popup, "PRICE", false);
    f::UINode* gold = child(m_popup, "PRICE_GOLD", false);
    f::UINode* gem = child(m_popup, "PRICE_GEM", false);
    // Both icons are hidden before the chest is looked up, so none remains if the slot no longer
    // holds one.
    show(gold, false);
    show(gem, false);
    const LogicChest* chest = slotChest();
    if (chest == nullptr) {
        return;
    }
    const int32_t cost = LogicStaticTables::getChestSkipCost(chest);
    mainnodes::setText(price, cost == 0 ? text(shop::FreeText) : std::string(formatGroupedNumber(cost)));
    show(gem, true);
    UICard::alignIconAndText(price, gem, true, 4.0f);
}

}  // namespace kv
