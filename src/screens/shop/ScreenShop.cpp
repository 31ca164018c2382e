/*
 * Builds and runs the shop page: a three column list of daily offers, chests, gem packs and gold
 * packs, with a special offer or a tip bubble in its own area. The vector m_rows is the shared
 * state: buildList fills it, and the list's item index is an index into it for heights, drawing
 * and taps. Requests to build arrive as bits in the web profile's flags, which update takes up and
 * clears, so setting a bit changes nothing until the next update. A tap prepares the chosen item
 * in the screen services and then pushes the state that handles it. loadIntoParent must have run
 * before a build can find its templates and list, and clearList must run before a new build.
 */
#include "screens/shop/ScreenShop.h"

#include <algorithm>
#include <cmath>

#include "battle/common/BattleStats.h"
#include "engine/gfx/BitmapFont.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIReadableText.h"
#include "foundation/data/tables/LogicShopItemData.h"
#include "foundation/data/tables/LogicShopSectionData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/Time.h"
#include "foundation/text/BonusMultiplier.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/util/MurmurHash2.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycle.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopCycleItem_Chest.h"
#include "logic/shop/LogicShopCycleItem_EpicDayGift.h"
#include "logic/shop/LogicShopCycleItem_Gems.h"
#include "logic/shop/LogicShopCycleItem_Gold.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/cards/LogicSpell.h"
#include "online/services/BillingProvider.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/TextLimit.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/main/MainNodes.h"
#include "screens/shop/ShopData.h"
#include "visual/menu/UINodeItemChest.h"

namespace kv {

namespace shopcells {

// Heights of the list's rows in layout units. The three cells of one visual row take the same
// height, because buildList adds up the content height from the first cell of each three.
constexpr float kSpacer = 16.0f;
constexpr float kHeaderRow = 76.0f;
constexpr float kFooterRow = 32.0f;
constexpr float kBottomSpace = 150.0f;
constexpr float kPressedScale = 0.94f;
// Height of the band that placeIcon centres an icon in.
constexpr float kIconSpace = 170.0f;
constexpr uint32_t kClipFlag = 0x4000;
constexpr uint32_t kDisabledFlag = 0x200;
constexpr int32_t kChestVariant = 8;
constexpr int32_t kGoldSection = 0;

constexpr int32_t kSoundClick = 168;
constexpr int32_t kSoundPurchase = 142;
constexpr int32_t kSoundRefused = 166;

// The order of the files does not matter: they are loaded into one tree and buildList looks the
// templates up there by name.
constexpr const char* kTemplateFiles[] = {
    "/ui/menu/shop/shopCycleItemLocked.txt", "/ui/menu/shop/shopCycleItemCard.txt",
    "/ui/menu/shop/shopCycleItemCardEpicDayGift.txt", "/ui/menu/shop/shopCycleItemGold.txt",
    "/ui/menu/shop/shopCycleItemGems.txt", "/ui/menu/shop/shopCycleItemEgg.txt", "/ui/menu/shop/shopItemGems.txt",
    "/ui/menu/shop/shopItemEgg.txt", "/ui/menu/shop/shopItemGold.txt"};
// The order must match kTemplateNames: buildList stores the node found for name i in m_templ[i],
// and the fill methods index m_templ with these values. A new template needs an entry in both, and
// the loop in buildList counts to 9.
enum Template { Locked, Card, Gift, Gold, Gems, Egg, PackGems, ShopEgg, PackGold };
constexpr const char* kTemplateNames[] = {"SC_LOCKED", "SC_CARD", "SC_CARD_ED_GI", "SC_GOLD", "SC_GEMS",
                                          "SC_EGG",    "ITEM_GEMS", "ITEM_EGG",    "ITEM_GOLD"};

// The live shop screen, set by the constructor and cleared by the destructor, so that code without
// a pointer to the screen can reach it.
ScreenShop* g_shop = nullptr;
// The last tips shown, kept outside the screen so that a newly created one does not start by
// repeating them. The second holds a position in the list of card units, not a unit id; -1 matches
// nothing.
int32_t g_lastCommonTip = -1;
int32_t g_lastUnitTip = -1;





std::string grouped(int32_t n) { return groupedNumberText(n); }


// Section 0 gold packs, 2 chests: only the enabled entries, in order.
std::vector<const LogicShopItemData*> enabledEntries(int32_t section)
{
    // Positions in the result are what the chest and gold rows keep as itemIndex. They differ from
    // positions in the section once an entry is disabled: with entry 0 disabled, entry 1 comes
    // back at position 0. A missing section gives an empty list.
    std::vector<const LogicShopItemData*> out;
    const LogicShopSectionData* data = LogicStaticTables::getShopSection(section);
    if (data == nullptr) {
        return out;
    }
    for (int32_t i = 0; i < data->getItemCount(); ++i) {
        const LogicShopItemData* entry = data->getItem(i);
        if (entry != nullptr && entry->m_enabled) {
            out.push_back(entry);
        }
    }
    return out;
}

// A text of the language pack used as a printf format with one number.
std::string formatNumber(int32_t index, int32_t value)
{
    return f::SafeFormat::format(Localization::getTextByIndex(index).c_str(), {value}).c_str();
}
std::string formatText(int32_t index, const std::string& value)
{
    return f::SafeFormat::format(Localization::getTextByIndex(index).c_str(), {value.c_str()}).c_str();
}

// The level that opens a slot. The four counts are compared as running totals, not as sizes of
// groups: with totals of 3 and 4, slots 0 to 2 take the first level and slot 3 the second. A slot
// past the fourth total gives -1.
int32_t slotLevel(int32_t slot)
{
    if (slot < LogicStaticData::getShopCycleSlotCountLevel1()) {
        return LogicStaticData::getShopLevel1AvailableAtLevel();
    }
    if (slot < LogicStaticData::getShopCycleSlotCountLevel2()) {
        return LogicStaticData::getShopLevel2AvailableAtLevel();
    }
    if (slot < LogicStaticData::getShopCycleSlotCountLevel3()) {
        return LogicStaticData::getShopLevel3AvailableAtLevel();
    }
    if (slot < LogicStaticData::getShopCycleSlotCountLevel4()) {
        return LogicStaticData::getShopLevel4AvailableAtLevel();
    }
    return -1;
}

// The card unit an item sells, or -1 for null and for kinds without a card. The type is tested
// before the cast because the two card kinds are separate classes.
int32_t cycleUnit(const LogicShopCycleItem* item)
{
    if (item == nullptr) {
        return -1;
    }
    if (item->getShopItemType() == LogicShopCycleItem::TYPE_SPELL) {
        return static_cast<const LogicShopCycleItem_Spell*>(item)->getSpell();
    }
    if (item->getShopItemType() == LogicShopCycleItem::TYPE_EPIC_DAY_GIFT) {
        return static_cast<const LogicShopCycleItem_EpicDayGift*>(item)->getSpell();
    }
    return -1;
}

int32_t cycleAmount(const LogicShopCycleItem* item)
{
    // A null item is turned into type -1 and so ends in the default with amount 0. A chest item
    // has no amount of its own and counts as one.
    switch (item != nullptr ? item->getShopItemType() : -1) {
        case LogicShopCycleItem::TYPE_SPELL: return static_cast<const LogicShopCycleItem_Spell*>(item)->getAmount();
        case LogicShopCycleItem::TYPE_EPIC_DAY_GIFT:
            return static_cast<const LogicShopCycleItem_EpicDayGift*>(item)->getAmount();
        case LogicShopCycleItem::TYPE_GOLD: return static_cast<const LogicShopCycleItem_Gold*>(item)->getAmount();
        case LogicShopCycleItem::TYPE_GEMS: return static_cast<const LogicShopCycleItem_Gems*>(item)->getAmount();
        case LogicShopCycleItem::TYPE_CHEST: return 1;
        default: return 0;
    }
}

// The localised name of the chest entry with this id, or an empty string when the section or the
// entry is missing.
std::string chestName(int32_t type)
{
    const LogicShopItemData* entry = nullptr;
    if (const LogicShopSectionData* section = LogicStaticTables::getShopSection(LogicShopSectionData::CHEST_SECTION)) {
        entry = section->findItemById(type);
    }
    return entry != nullptr ? Localization::getText(entry->m_nameLocalized).c_str() : std::string();
}

}  // namespace shopcells

// Registers the new screen as the current one. Without a random source set, random() uses its own
// generator.
ScreenShop::ScreenShop() : m_random(nullptr) { shopcells::g_shop = this; }

ScreenShop::~ScreenShop()
{
    // The cells go first: clearList stops the chest animations and queues the cells for deletion
    // while the rows still point to them.
    clearList();
    m_templates.removeAllChildren(true, true);
    // If another shop screen was created in the meantime, g_shop already points to that one and
    // must stay.
    if (shopcells::g_shop == this) {
        shopcells::g_shop = nullptr;
    }
}

ScreenShop* ScreenShop::instance() { return shopcells::g_shop; }
int32_t& ScreenShop::lastCommonTip() { return shopcells::g_lastCommonTip; }
int32_t& ScreenShop::lastUnitTip() { return shopcells::g_lastUnitTip; }

// Returns the value of m_random when one is set, otherwise the next step of a small shift and xor
// generator. That generator maps 0 to 0, so m_seed must not start at zero or each draw would give
// the same tip.
uint32_t ScreenShop::random()
{
    if (m_random) {
        return m_random();
    }
    // The tips only need variety, not a fair draw.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    return m_seed;
}

void ScreenShop::enter(bool resumed)
{
    // Coming back from a state on top keeps the list and the tip as they were. A fresh entry asks
    // for a build, which update carries out, and for the report events that go with it.
    if (!resumed) {
        webProfile().flags |= RebuildAndReport;
        // The tip bubble fades in with each new tip.
        if (f::UIAnimList* list = screenServices().animList(); list != nullptr && m_tipBubble != nullptr) {
            list->add(m_tipBubble, 0, true, 0.0f);
        }
        m_tipTimer = 0;
    }
}

void ScreenShop::exit(bool removed)
{
    // Mirrors enter: the bubble's animation is taken out when the screen is removed, and stays
    // registered while the screen is merely covered.
    if (f::UIAnimList* list = screenServices().animList(); removed && list != nullptr && m_tipBubble != nullptr) {
        list->remove(m_tipBubble, true);
    }
}

void ScreenShop::loadIntoParent(f::UINode* page, float)
{
    m_page = page;
    std::string error;
    // The templates go into m_templates, apart from the page, and are loaded even when there is no
    // page. Cells are cloned from them later.
    for (const char* file : shopcells::kTemplateFiles) {
        f::UILayoutLoader::loadFile(file, &m_templates, true, &error);
    }
    if (page == nullptr) {
        return;
    }
    m_offer.base = mainnodes::find(page, "SPECIAL_BASE");
    if (m_offer.base != nullptr) {
        f::UILayoutLoader::loadFile("/ui/menu/shop/shopSpecialOfferBig.txt", m_offer.base, true, &error);
        // The offer stays hidden until buildList finds that there is one to show.
        mainnodes::show(m_offer.base, false);
        m_offer.bigBase = mainnodes::find(m_offer.base, "BASE_SPEC_BIG");
        m_offer.buyNode = mainnodes::find(m_offer.base, "FOCU_SPEC_BIG");
        m_offer.bubbleText = mainnodes::find(m_offer.bigBase, "BUBBLE_TEXT");
        m_offer.infoButton = mainnodes::find(m_offer.base, "OFFER_INFO");
        m_offer.infoIcon = mainnodes::find(m_offer.base, "INFO_ICON");
        mainnodes::show(m_offer.infoIcon, false);
    }
    m_tipBase = mainnodes::find(page, "TOOLTIP_BASE");
    m_tipKing = mainnodes::find(page, "TOOLTIP_KING");
    m_tipBubble = mainnodes::find(page, "TOOLTIP_BUBBLE");
    m_tipText = mainnodes::find(m_tipBubble, "TEXT");
    // The bubble's layout rectangle is kept because showTip resizes the bubble. Working from these
    // values instead of the current ones keeps it centred on the same point however many tips have
    // been shown.
    if (m_tipBubble != nullptr) {
        m_bubbleX = m_tipBubble->x;
        m_bubbleY = m_tipBubble->y;
        m_bubbleZ = m_tipBubble->z;
        m_bubbleW = m_tipBubble->w;
        m_bubbleH = m_tipBubble->h;
    }
    mainnodes::show(m_tipBase, false);
    mainnodes::show(page->findChild("CHEAT_REFRESH", false), false);
    // Null when the page has no such node or the node is not an item list. The other methods test
    // m_list for that reason.
    m_list = dynamic_cast<f::UINodeItemList*>(mainnodes::find(page, "PRODUCT_LIST"));
}

void ScreenShop::unload()
{
    // Must come before the templates and the list go, since it works on the chest widgets, the
    // rows and the offer's nodes.
    clearList();
    if (m_offer.base != nullptr) {
        m_offer.base->removeAllChildren(true, true);
    }
    m_templates.removeAllChildren(true, true);
    // These pointers lead into the template tree that has just been emptied; the next buildList
    // looks them up again.
    std::fill(std::begin(m_templ), std::end(m_templ), nullptr);
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_offer.base = m_offer.bigBase = m_offer.buyNode = m_offer.bubbleText = nullptr;
    m_offer.infoButton = m_offer.infoIcon = nullptr;
    if (m_list != nullptr) {
        // Takes this screen out as the list's provider, so that the list does not ask it for rows
        // that are gone.
        m_list->setProvider(nullptr, 0, 1, false);
    }
    m_list = nullptr;
    m_page = nullptr;
}

void ScreenShop::onShow(int32_t)
{
    screenServices().reportScreenShown("Shop");
    screenServices().reportEvent("Shop Visited", "");
    m_tipTimer = 0;
}

// Does not restart the tip timer, so the next timed tip can follow sooner than TipSeconds after
// this one.
void ScreenShop::touchUp(int32_t, int32_t, int32_t) { showRandomTip(); }

// A finger on the page takes over from scrollToGems or scrollToGold.
void ScreenShop::touchMove(int32_t, int32_t, int32_t, int32_t, int32_t, float) { m_scripted = false; }

void ScreenShop::update(float dt)
{
    // A reference into the shared web profile: other code sets these bits, and clearing them here
    // marks the request as done.
    uint32_t& flags = reinterpret_cast<uint32_t&>(webProfile().flags);
    if (m_list != nullptr) {
        const LogicGameHome* home = shopdata::home();
        const LogicShop* shop = home != nullptr ? home->getShop() : nullptr;
        // The daily offers belong to one day of the year, so a new day rebuilds the list. This
        // also covers a list built before the home data arrived: m_listedDay is then -1, which
        // differs from the shop's day once there is one. This path asks for a build without report
        // events.
        if (shop != nullptr && shop->getDayOfYear() != m_listedDay) {
            flags |= Rebuild;
        }
    }
    if ((flags & (RebuildAndReport | Rebuild)) != 0) {
        // The report bit is read before both bits are cleared. They are cleared before the build,
        // so a request raised while building is kept for the next update.
        const bool report = (flags & RebuildAndReport) != 0;
        flags &= ~(RebuildAndReport | Rebuild);
        clearList();
        buildList(report);
    }
    // Comes after a possible rebuild, so the refresh works on the new rows. When the confirm popup
    // is on top it shows the same card, and it is filled again to match.
    if ((flags & CardCells) != 0) {
        flags &= ~CardCells;
        refreshCardCells();
        if (screenServices().shopConfirmOnTop()) {
            screenServices().fillCycleCard();
        }
    }
    m_offer.updateTimeText();
    if (m_scripted && m_list != nullptr) {
        // Moves a tenth of the remaining way per update, so the list slows down as it arrives:
        // from 100 away it goes to 90, then 81. The distance shrinks without reaching zero, and
        // below 0.1 the scroll counts as finished.
        const float remaining = m_scrollTarget - m_list->scroll;
        if (std::fabs(remaining) < 0.1f) {
            m_scripted = false;
        } else {
            m_list->scroll += remaining * 0.1f;
        }
    }
    m_tipTimer += dt;
    if (m_tipTimer >= TipSeconds) {
        showRandomTip();
        m_tipTimer = 0;
    }
}

// Returns the screen to an empty list with the offer hidden. The order matters: the chest widgets
// sit inside the cells, so their animations are cleared before the cells are queued for deletion.
// Deletion is deferred, which lets the nodes outlive this call.
void ScreenShop::clearList()
{
    for (UINodeItemChest*& chest : m_cycleChests) {
        if (chest != nullptr) {
            chest->clearAnimation();
        }
        chest = nullptr;
    }
    for (UINodeItemChest*& chest : m_shopChests) {
        if (chest != nullptr) {
            chest->clearAnimation();
        }
        chest = nullptr;
    }
    for (ShopListRow& row : m_rows) {
        if (row.cell != nullptr) {
            f::UINode::queueDeferred(row.cell, f::UINode::DeleteTree);
        }
        row.cell = row.icon = row.info = nullptr;
    }
    m_rows.clear();
    m_offer.reset();
    // The rows are empty by now, so a tip chosen in here comes from the common ones; buildList may
    // pick a card tip later.
    hideSpecialOffer();
}

// What position means depends on the kind: the section number for a header, the row's own index
// for an item cell, and -1 for the others. An itemIndex of -1 marks a cell that cannot be tapped.
void ScreenShop::addRow(int32_t kind, int32_t position, int32_t itemIndex, float height)
{
    ShopListRow row;
    row.kind = kind;
    row.position = position;
    row.itemIndex = itemIndex;
    row.height = height;
    m_rows.push_back(std::move(row));
}

// Three cells make one visual row. The spacer, header and footer helpers each add exactly three,
// which keeps the columns aligned for what follows.
void ScreenShop::addSpacer()
{
    for (int i = 0; i < 3; ++i) {
        addRow(ShopListRow::Blank, -1, -1, shopcells::kSpacer);
    }
}

// The first cell draws the bar and title across the whole width, and the third can carry the time
// left. The middle one is blank but needed to fill the row.
void ScreenShop::addHeader(int32_t section, bool countdown)
{
    addRow(ShopListRow::Header, section, -1, shopcells::kHeaderRow);
    addRow(ShopListRow::Blank, -1, -1, shopcells::kHeaderRow);
    addRow(countdown ? ShopListRow::Countdown : ShopListRow::Blank, -1, -1, shopcells::kHeaderRow);
}

void ScreenShop::addFooter()
{
    addRow(ShopListRow::Footer, -1, -1, shopcells::kFooterRow);
    addRow(ShopListRow::Blank, -1, -1, shopcells::kFooterRow);
    addRow(ShopListRow::Blank, -1, -1, shopcells::kFooterRow);
}

// Expects cleared rows, as it appends to m_rows. It adds the sections in order, hands the rows to
// the list and then sets up the special offer. Without a shop or an avatar it leaves the rows
// empty and sets m_listedDay so that update can try again.
void ScreenShop::buildList(bool report)
{
    LogicGameHome* home = shopdata::home();
    LogicShop* shop = home != nullptr ? home->getShop() : nullptr;
    LogicClientAvatar* avatar = home != nullptr ? home->getAvatar() : nullptr;
    m_listedDay = shop != nullptr ? shop->getDayOfYear() : -1;
    if (shop == nullptr || avatar == nullptr) {
        return;
    }
    const int32_t slots = LogicStaticData::getShopCycleSlotCountLevel4();
    const int32_t gemPacks = th::billingProvider().countPackages(th::FraxleBillingProvider::KIND_GEMS);
    const std::vector<const LogicShopItemData*> goldPacks = shopcells::enabledEntries(shopcells::kGoldSection);
    const std::vector<const LogicShopItemData*> chests = shopcells::enabledEntries(LogicShopSectionData::CHEST_SECTION);
    m_rows.reserve(static_cast<size_t>(std::max(0, slots)) + gemPacks + goldPacks.size() + chests.size() +
                   FixedRows);
    for (int i = 0; i < 9; ++i) {
        m_templ[i] = m_templates.findChild(shopcells::kTemplateNames[i], true);
    }
    // The gold pack template sets the size for the cells of the four item sections, whichever
    // template they are cloned from.
    if (m_templ[shopcells::PackGold] != nullptr) {
        m_itemWidth = m_templ[shopcells::PackGold]->w;
        m_itemHeight = m_templ[shopcells::PackGold]->h;
    }
    // Returns a reference into m_rows, which is good until the next row is added, as the vector
    // may then move its contents. The fill methods may use it because they add no rows.
    auto addItem = [&](int32_t kind, int32_t itemIndex) -> ShopListRow& {
        addRow(kind, static_cast<int32_t>(m_rows.size()), itemIndex, m_itemHeight);
        return m_rows.back();
    };

    addSpacer();
    addHeader(0, true);
    const LogicShopItems& items = shop->getCycleItems();
    int32_t cycleCount = 0;
    // Null items get no cell, but i still counts them, because itemIndex has to find the item in
    // the shop's list again. With item 1 missing, the rows hold 0 and 2.
    for (int32_t i = 0; i < items.size(); ++i) {
        const LogicShopCycleItem* item = items.get(i);
        if (item == nullptr) {
            continue;
        }
        ++cycleCount;
        ShopListRow& row = addItem(ShopListRow::Cycle, i);
        fillCycleCell(row, item);
        if (report) {
            reportCycleItem(item);
        }
    }
    // Slots beyond the items on offer become locked cells. With 4 items and 6 slots, cells 4 and 5
    // are locked. Their itemIndex is at or past items.size(), and that is how onItemTapped
    // recognises them. With as many items as slots or more, the loop adds nothing.
    for (int32_t slot = items.size(); slot < slots; ++slot) {
        ShopListRow& row = addItem(ShopListRow::Cycle, slot);
        fillLockedCell(row, shopcells::slotLevel(slot));
    }
    (void)cycleCount;
    // Whole visual rows: the next section starts in the first column.
    auto padRow = [&]() {
        // Spacers and headers come in threes, so the remainder is that of the section's items: 7
        // items get 2 blanks and end on a full row. Without this the footer would begin in the
        // middle of a row.
        while (m_rows.size() % 3 != 0) {
            addRow(ShopListRow::Blank, -1, -1, m_itemHeight);
        }
    };
    padRow();
    addFooter();
    addSpacer();
    addHeader(1, false);
    for (size_t i = 0; i < chests.size(); ++i) {
        ShopListRow& row = addItem(ShopListRow::Chest, static_cast<int32_t>(i));
        fillShopChestCell(row, chests[i], static_cast<int32_t>(i));
    }
    padRow();
    addFooter();
    addSpacer();
    addHeader(2, false);
    for (int32_t i = 0; i < gemPacks; ++i) {
        ShopListRow& row = addItem(ShopListRow::GemPack, i);
        addGemPackCell(row, i);
    }
    padRow();
    addFooter();
    addSpacer();
    addHeader(3, false);
    for (size_t i = 0; i < goldPacks.size(); ++i) {
        ShopListRow& row = addItem(ShopListRow::GoldPack, static_cast<int32_t>(i));
        fillGoldPackCell(row, goldPacks[i]);
    }
    padRow();
    addFooter();
    addSpacer();
    // Empty room below the last section, so its packs can be scrolled further up the page.
    for (int i = 0; i < 3; ++i) {
        addRow(ShopListRow::Blank, -1, -1, shopcells::kBottomSpace);
    }

    // The list gets the rows built: a longer cycle than the slot count
    // would otherwise cut the gold packs off the end.
    if (m_list != nullptr) {
        // The 3 is the number of columns that the row helpers and drawItem also count on.
        m_list->setProvider(this, static_cast<int32_t>(m_rows.size()), 3, false);
        m_list->gap = 0;
        // Rows end at the list's box, above the navigation bar: unclipped,
        // a row partly scrolled in was drawn whole under the bar.
        m_list->clip = 1;
        m_list->setListener(new f::UIFunctor<ScreenShop>(this, &ScreenShop::onItemTapped));
    }
    // One height per visual row, taken from its first cell. scrollToGold uses the sum to stop at
    // the end of the content.
    m_contentHeight = 0;
    for (size_t i = 0; i < m_rows.size(); i += 3) {
        m_contentHeight += m_rows[i].height;
    }

    // Has to follow the rows: when there is no offer a tip is shown instead, and showRandomTip
    // reads the cards on offer from m_rows. The offer and the tips take turns, so the tip area is
    // hidden once an offer is set up.
    m_offer.reset();
    hideSpecialOffer();
    if (m_offer.setupSpecialOffer(false)) {
        m_offer.updateAmountText();
        enableSpecialOffer(true);
        mainnodes::show(m_offer.base, true);
        mainnodes::show(m_offer.bigBase, true);
        mainnodes::show(m_tipBase, false);
    } else {
        hideSpecialOffer();
    }
}

void ScreenShop::reportCycleItem(const LogicShopCycleItem* item)
{
    const int32_t type = item->getShopItemType();
    // Kinds outside 1 to 6 and the special chest send no event.
    if (type == LogicShopCycleItem::TYPE_SPECIAL_CHEST || type < 1 || type > 6) {
        return;
    }
    // Values that do not apply to the item go out as -1, such as the chest id of a card or the
    // unit level of a gold item.
    const int32_t unit = shopcells::cycleUnit(item);
    const int32_t chest =
        type == LogicShopCycleItem::TYPE_CHEST ? static_cast<const LogicShopCycleItem_Chest*>(item)->getChest() : -1;
    ClientLogic* logic = screenServices().clientLogic();
    const int32_t level = unit >= 0 && logic != nullptr ? logic->getUnitDisplayLevel(unit) : -1;
    screenServices().reportEvent(
        "Shop Cycle Item Refresh and Show",
        "ID " + std::to_string(item->getKindCode()) + " Amount " + std::to_string(shopcells::cycleAmount(item)) + " Currency " +
            std::to_string(item->getCurrency()) + " CostGold " + std::to_string(item->getGoldCost()) + " CostGems " +
            std::to_string(item->getDiamondCost()) + " Chest ID " + std::to_string(chest) + " Unit ID " +
            std::to_string(unit) + " Unit Base Level " + std::to_string(level));
}

// Gives the row its own copy of a template and makes it visible. The old value of row.cell is
// overwritten, so the row must not have a cell yet. clearList later queues the copy for deletion.
// Returns null, leaving the row as it was, when the template is missing.
f::UINode* ScreenShop::cloneTemplate(ShopListRow& row, f::UINode* templ)
{
    if (templ == nullptr) {
        return nullptr;
    }
    row.cell = templ->clone();
    // The cell must not shrink by itself when pressed, because drawCell scales it.
    row.cell->flags |= f::UINode::NoPressScale | f::UINode::AnimatedScale;
    row.cell->flags &= ~f::UINode::Hidden;
    return row.cell;
}

void ScreenShop::fillCycleCell(ShopListRow& row, const LogicShopCycleItem* item)
{
    switch (item->getShopItemType()) {
        case LogicShopCycleItem::TYPE_SPELL:
        case LogicShopCycleItem::TYPE_EPIC_DAY_GIFT: fillCardCell(row, item); break;
        case LogicShopCycleItem::TYPE_GOLD: fillGoldCell(row, item); break;
        case LogicShopCycleItem::TYPE_GEMS: fillGemsCell(row, item); break;
        case LogicShopCycleItem::TYPE_CHEST: fillChestCell(row, item); break;
        // The row remains in the list without a cell, so the place is kept and drawn empty.
        default: break;  // the special chest and unknown kinds stay empty
    }
}

void ScreenShop::fillCardCell(ShopListRow& row, const LogicShopCycleItem* item)
{
    const bool gift = item->getShopItemType() == LogicShopCycleItem::TYPE_EPIC_DAY_GIFT;
    // Also runs for a cell that exists: refreshCardCells calls it again, and then the copy is kept
    // and its contents are filled anew.
    if (row.cell == nullptr && cloneTemplate(row, m_templ[gift ? shopcells::Gift : shopcells::Card]) == nullptr) {
        return;
    }
    const int32_t unit = shopcells::cycleUnit(item);
    UICard::Options options;
    options.flags = 96;
    UICard::setupCard(unit, row.cell, &m_progress, options);
    // One renderer serves the progress bars of the card cells. drawItem loads it with a card's
    // numbers just before that card is drawn.
    if (f::UINode* progress = row.cell->findChild("PROGRESS", false)) {
        progress->setCustomRenderer(&m_progress);
    }
    mainnodes::setText(mainnodes::find(row.cell, "AMOUNT"), "x" + shopcells::grouped(shopcells::cycleAmount(item)));
    fillPriceBlock(row, item);
}

// Sets the icon's picture and centres it in the band: an icon 120 high moves down by (170 - 120) /
// 2 = 25. The picture comes first because it sets the height. The shift is added to y, so calling
// this twice on the same node would move it twice.
void ScreenShop::placeIcon(ShopListRow& row, f::UINode* icon, int32_t a, int32_t b)
{
    if (icon == nullptr) {
        return;
    }
    setItemIcon(icon, a, b, true);
    icon->y += (shopcells::kIconSpace - icon->h) * 0.5f;
    icon->flags |= shopcells::kClipFlag;
    row.icon = icon;
}

void ScreenShop::fillGoldCell(ShopListRow& row, const LogicShopCycleItem* item)
{
    fillResourceCell(row, item, m_templ[shopcells::Gold], 633, 0);
}

void ScreenShop::fillGemsCell(ShopListRow& row, const LogicShopCycleItem* item)
{
    fillResourceCell(row, item, m_templ[shopcells::Gems], 636, 1);
}

// Shared by the gold and gem offers, which differ in template, name text and icon group. Group 0
// holds the gold pictures and 1 the gem pictures, as for the packs further down the list.
void ScreenShop::fillResourceCell(ShopListRow& row, const LogicShopCycleItem* item, f::UINode* templ,
                                  int32_t nameText, int32_t iconGroup)
{
    if (cloneTemplate(row, templ) == nullptr) {
        return;
    }
    mainnodes::setText(mainnodes::find(row.cell, "NAME"), shopdata::textAt(nameText));
    mainnodes::setText(mainnodes::find(row.cell, "AMOUNT"), shopcells::grouped(shopcells::cycleAmount(item)));
    placeIcon(row, mainnodes::find(row.cell, "ICON"), iconGroup, 0);
    fillPriceBlock(row, item);
}

void ScreenShop::fillChestCell(ShopListRow& row, const LogicShopCycleItem* item)
{
    const auto* chestItem = static_cast<const LogicShopCycleItem_Chest*>(item);
    const int32_t type = chestItem->getChest();
    // The type is tested before cloning, so an item without a chest leaves no half filled cell.
    if (type < 0 || cloneTemplate(row, m_templ[shopcells::Egg]) == nullptr) {
        return;
    }
    if (f::UINode* eggNode = mainnodes::find(row.cell, "EGG_NODE")) {
        UINodeItemChest* widget = UINodeItemChest::create(eggNode, shopcells::kChestVariant, type, 0, 0.0f);
        // Kept by offer index so that clearList can stop the animation before the cell goes.
        if (row.itemIndex >= 0 && row.itemIndex < CycleChests) {
            m_cycleChests[row.itemIndex] = widget;
        }
    }
    LogicClientAvatar* avatar = shopdata::avatar();
    const int32_t arena = avatar != nullptr ? avatar->getArena() : 0;
    // Arenas count from 0 in the data and from 1 on screen: arena 4 is shown as 5.
    mainnodes::setText(mainnodes::find(row.cell, "LEVEL"), shopdata::textAt(913) + " " + std::to_string(arena + 1));
    mainnodes::setText(mainnodes::find(row.cell, "NAME"), shopcells::chestName(type));
    f::UINode* bonus = mainnodes::find(row.cell, "ENHANCE_MULTIPL");
    const int32_t boost = chestItem->getChestBoost();
    mainnodes::setText(bonus, shopcells::formatText(1691, formatBonusMultiplier(boost).c_str()));
    // The multiplier text is set in any case but shown for a boost of 1 or more.
    mainnodes::show(bonus, boost >= 1);
    fillPriceBlock(row, item);
}

// Chooses between three looks: bought, free and priced. The mark and both currency icons are
// hidden first, so a card cell filled again after a purchase does not keep its old price icon.
// Bought is tested before free, since a free item that has been taken must show as taken.
void ScreenShop::fillPriceBlock(ShopListRow& row, const LogicShopCycleItem* item)
{
    f::UINode* done = mainnodes::find(row.cell, "DONE");
    f::UINode* price = mainnodes::find(row.cell, "PRICE");
    f::UINode* gold = mainnodes::find(row.cell, "PRICE_GOLD");
    f::UINode* gem = mainnodes::find(row.cell, "PRICE_GEM");
    mainnodes::show(done, false);
    mainnodes::show(gold, false);
    mainnodes::show(gem, false);
    LogicShop* shop = shopdata::shop();
    const LogicShopCycle* cycle = shop != nullptr ? shop->getCycle() : nullptr;
    if (cycle != nullptr && cycle->isItemPurchased(item)) {
        mainnodes::setText(price, shopdata::textAt(item->getCost() < 1 ? 1865 : 1863));
        mainnodes::show(done, true);
        UICard::alignIconAndText(price, done, false, 4.0f);
    } else if (item->getCost() < 1) {
        mainnodes::setText(price, shopdata::textAt(1120));
        if (auto* bg = dynamic_cast<f::UINodeItemSprite*>(mainnodes::find(row.cell, "BG"))) {
            bg->frame = 5;
        }
    } else {
        // Currency 0 is gold and any other value is gems. Number and icon are picked by the same
        // test and are then aligned as a pair.
        const bool inGold = item->getCurrency() == 0;
        mainnodes::setText(price, shopcells::grouped(inGold ? item->getGoldCost() : item->getDiamondCost()));
        f::UINode* icon = inGold ? gold : gem;
        mainnodes::show(icon, true);
        UICard::alignIconAndText(price, icon, true, 4.0f);
    }
}

void ScreenShop::fillLockedCell(ShopListRow& row, int32_t level)
{
    if (cloneTemplate(row, m_templ[shopcells::Locked]) == nullptr) {
        return;
    }
    // Kept in the row because two other methods need it: drawItem rewrites this text while the
    // time runs down, and a tap on the locked cell shows it as a toast.
    row.info = mainnodes::find(row.cell, "INFO");
    row.requiredLevel = level;
    const LogicClientAvatar* avatar = shopdata::avatar();
    const LogicShop* shop = shopdata::shop();
    mainnodes::setText(row.info, lockedSlotText(level, avatar != nullptr ? avatar->getExpLevel() : 0,
                                                shop != nullptr ? shop->getRemainingSeconds() : 0));
}

// What a locked slot says. Once the player has the level, the slot still waits for the next
// offers, so the time left is shown: level 3 needed and 5 reached gives the countdown. With 7
// needed it names level 7. A requiredLevel of -1 leads to the level text as well.
std::string ScreenShop::lockedSlotText(int32_t requiredLevel, int32_t playerLevel, int32_t remainingSeconds)
{
    if (requiredLevel >= 0 && playerLevel >= requiredLevel) {
        // A negative time is raised to 0 before the cast, which would otherwise turn it into a
        // huge unsigned number.
        return shopcells::formatText(1871, f::Time::formatHoursMinutesSeconds(
                                               static_cast<uint32_t>(std::max(0, remainingSeconds))));
    }
    // Levels count from 1 on screen.
    return shopcells::formatNumber(1861, std::max(requiredLevel, 1));
}

void ScreenShop::fillShopChestCell(ShopListRow& row, const LogicShopItemData* entry, int32_t chestIndex)
{
    if (cloneTemplate(row, m_templ[shopcells::ShopEgg]) == nullptr) {
        return;
    }
    // The key a tap uses to find the entry again. Chests use 5000 plus the id and gold packs 4000
    // plus the id; onItemTapped adds the same numbers, so both places must change together.
    row.cell->nameHash = entry != nullptr ? static_cast<uint32_t>(5000 + entry->m_id) : 4999u;
    if (entry == nullptr) {
        return;
    }
    LogicClientAvatar* avatar = shopdata::avatar();
    // An entry can fix the arena it is sold for, otherwise the player's own counts. The price, the
    // number shown and the choice of label follow from this.
    const bool forced = entry->m_forceToLevel >= 0;
    const int32_t arena = forced ? entry->m_forceToLevel : (avatar != nullptr ? avatar->getArena() : 0);
    if (f::UINode* eggNode = mainnodes::find(row.cell, "EGG_NODE")) {
        UINodeItemChest* widget = UINodeItemChest::create(eggNode, shopcells::kChestVariant, entry->m_id, 0, 0.0f);
        if (chestIndex >= 0 && chestIndex < ShopChests) {
            m_shopChests[chestIndex] = widget;
        }
    }
    mainnodes::setText(mainnodes::find(row.cell, "NAME"), Localization::getText(entry->m_nameLocalized).c_str());
    f::UINode* price = mainnodes::find(row.cell, "PRICE");
    mainnodes::setText(price, shopcells::grouped(LogicStaticTables::getShopItemPriceForArena(entry->m_id, arena)));
    UICard::alignIconAndText(price, mainnodes::find(row.cell, "ICON"), true, 4.0f);
    mainnodes::setText(mainnodes::find(row.cell, "AMOUNT"), shopdata::textAt(forced ? 1741 : 913) + " " + std::to_string(arena + 1));
    f::UINode* bonus = mainnodes::find(row.cell, "ENHANCE_MULTIPL");
    mainnodes::setText(bonus, shopcells::formatText(1691, formatBonusMultiplier(entry->m_boost).c_str()));
    mainnodes::show(bonus, entry->m_boost >= 1);
}

// The part of a gem pack shown as its plain amount; the rest is shown as a bonus. 1000 gems give
// 700, so the bonus is 300. An amount not in the table is returned as it is, which means no bonus.
int32_t ScreenShop::gemPackBase(int32_t gems)
{
    static constexpr int32_t kBonus[][2] = {{400, 350}, {1000, 700}, {2100, 1400}, {5500, 3500}, {12000, 7000}};
    for (const auto& pair : kBonus) {
        if (pair[0] == gems) {
            return pair[1];
        }
    }
    return gems;
}

void ScreenShop::addGemPackCell(ShopListRow& row, int32_t pack)
{
    const th::BillingPackage* package =
        th::billingProvider().getPackage(th::FraxleBillingProvider::KIND_GEMS, pack);
    if (package == nullptr || cloneTemplate(row, m_templ[shopcells::PackGems]) == nullptr) {
        return;
    }
    row.cell->nameHash = f::murmurHash2(package->name.data(), static_cast<int32_t>(package->name.size()), ProductSeed);
    // The product id is what fillGemPackCell and the purchase go by, so it must be set before the
    // cell is filled.
    row.productId = package->name;
    fillGemPackCell(row);
}

// Finds the package by the row's product id rather than by its index, and leaves the cell alone
// when the store no longer lists it.
void ScreenShop::fillGemPackCell(ShopListRow& row)
{
    const th::BillingPackage* package = nullptr;
    const int32_t count = th::billingProvider().countPackages(th::FraxleBillingProvider::KIND_GEMS);
    for (int32_t i = 0; i < count && package == nullptr; ++i) {
        const th::BillingPackage* candidate = th::billingProvider().getPackage(th::FraxleBillingProvider::KIND_GEMS, i);
        if (candidate != nullptr && candidate->name == row.productId) {
            package = candidate;
        }
    }
    if (package == nullptr || row.cell == nullptr) {
        return;
    }
    // The store's texts come from outside: a long one is cut to the cell.
    mainnodes::setText(mainnodes::find(row.cell, "NAME"),
                       cutText(screenServices().productTitle(row.productId), StoreTitleBytes));
    mainnodes::setText(mainnodes::find(row.cell, "PRICE"),
                       cutText(screenServices().productPrice(row.productId), StorePriceBytes));
    const int32_t gems = package->amount;
    const int32_t base = gemPackBase(gems);
    f::UINode* bonus = mainnodes::find(row.cell, "BONUS");
    f::UINode* bonusText = mainnodes::find(row.cell, "BONUS_TXT");
    // A pack of 2100 shows 1400 and "+700". A pack without a bonus shows its whole amount.
    if (base < gems) {
        mainnodes::setText(mainnodes::find(row.cell, "AMOUNT"), shopcells::grouped(base));
        mainnodes::setText(bonus, "+" + shopcells::grouped(gems - base));
        mainnodes::show(bonus, true);
        mainnodes::show(bonusText, true);
    } else {
        mainnodes::setText(mainnodes::find(row.cell, "AMOUNT"), shopcells::grouped(gems));
        mainnodes::setText(bonus, "");
        mainnodes::show(bonusText, false);
    }
    // The picture follows the last character of the product id: an id ending in 3 takes icon 3,
    // and one that is empty or does not end in a digit takes icon 0.
    const char last = row.productId.empty() ? '\0' : row.productId.back();
    const int32_t digit = last >= '0' && last <= '9' ? last - '0' : 0;
    placeIcon(row, mainnodes::find(row.cell, "ICON"), 1, digit);
}

void ScreenShop::fillGoldPackCell(ShopListRow& row, const LogicShopItemData* entry)
{
    if (entry == nullptr || cloneTemplate(row, m_templ[shopcells::PackGold]) == nullptr) {
        return;
    }
    // See fillShopChestCell: 4000 plus the id is what a tap looks for.
    row.cell->nameHash = static_cast<uint32_t>(4000 + entry->m_id);
    placeIcon(row, mainnodes::find(row.cell, "ICON"), 0, entry->m_id);
    mainnodes::setText(mainnodes::find(row.cell, "NAME"), Localization::getText(entry->m_nameLocalized).c_str());
    f::UINode* price = mainnodes::find(row.cell, "PRICE");
    mainnodes::setText(price, shopcells::grouped(entry->m_price));
    UICard::alignIconAndText(price, mainnodes::find(row.cell, "PRICE_SYMBOL"), true, 4.0f);
    mainnodes::setText(mainnodes::find(row.cell, "AMOUNT"), shopcells::grouped(entry->m_value));
}

// Fills the card cells of the daily offers again in place, for instance with a new price state,
// without touching the other rows or the scroll position.
void ScreenShop::refreshCardCells()
{
    LogicShop* shop = shopdata::shop();
    if (shop == nullptr) {
        return;
    }
    for (ShopListRow& row : m_rows) {
        if (row.kind != ShopListRow::Cycle || row.cell == nullptr) {
            continue;
        }
        // Locked slots have an index past the items and get null here. Null passes neither half of
        // the test below, so fillCardCell is not called without an item.
        const LogicShopCycleItem* item =
            row.itemIndex >= 0 && row.itemIndex < shop->getCycleItems().size() ? shop->getCycleItems().get(row.itemIndex)
                                                                              : nullptr;
        if (shopcells::cycleUnit(item) >= 0 || (item != nullptr && (item->getShopItemType() == LogicShopCycleItem::TYPE_SPELL ||
                                                         item->getShopItemType() == LogicShopCycleItem::TYPE_EPIC_DAY_GIFT))) {
            fillCardCell(row, item);
        }
    }
}

// Picks the sprite by a name built from group and number, such as shop_item_0_2.png. With fit set,
// the node takes half the frame's size: a frame of 240 by 200 gives 120 by 100. If the atlas has
// no such frame, the node keeps the size it had.
void ScreenShop::setItemIcon(f::UINode* sprite, int32_t a, int32_t b, bool fit)
{
    auto* node = dynamic_cast<f::UINodeItemSprite*>(sprite);
    f::Ui::AtlasDef* atlas = f::Ui::findAtlas("UI:Menu");
    if (node == nullptr || atlas == nullptr) {
        return;
    }
    const std::string name = "shop_item_" + std::to_string(a) + "_" + std::to_string(b) + ".png";
    node->setAtlas(atlas, f::murmurHash2(name.c_str()));
    if (fit) {
        if (const auto* frame = atlas->frames.findFrameRecord(name.c_str())) {
            node->w = frame->width * 0.5f;
            node->h = frame->height * 0.5f;
        }
    }
}

// Taps.

void ScreenShop::onItemTapped(f::UINode*, int32_t index, void*)
{
    LogicShop* shop = shopdata::shop();
    // Taps do nothing until the tutorial is done. The index is checked because the rows can change
    // while the list still holds an older count.
    if (shop == nullptr || !shopdata::tutorialDone() || index < 0 || index >= static_cast<int32_t>(m_rows.size())) {
        return;
    }
    ScreenServices& services = screenServices();
    ShopListRow& row = m_rows[static_cast<size_t>(index)];
    // Set before the kind is looked at, so that resources gained from this tap fly in from the
    // tapped cell.
    if (row.cell != nullptr) {
        const f::Vector3 at = row.cell->getWorldPosition();
        resourceFlyIn().setSource(at.x, at.y, at.z);
    }
    // Spacers, headers, footers and padding carry -1.
    if (row.itemIndex < 0) {
        return;
    }
    switch (row.kind) {
        case ShopListRow::Cycle: {
            const LogicShopItems& items = shop->getCycleItems();
            // A locked slot: the toast repeats the text in its cell, which is either the level
            // needed or the time left.
            if (row.itemIndex >= items.size()) {
                shopdata::toast(1, mainnodes::textOf(row.info));
                return;
            }
            const LogicShopCycleItem* item = items.get(row.itemIndex);
            if (item == nullptr) {
                return;
            }
            // Free and paid items have different texts for having been taken, matching the two in
            // fillPriceBlock.
            if (shop->getCycle() != nullptr && shop->getCycle()->isItemPurchased(item)) {
                shopdata::toast(1, shopdata::textAt(item->getCost() < 1 ? 1866 : 1864));
                return;
            }
            switch (item->getShopItemType()) {
                case LogicShopCycleItem::TYPE_GOLD: services.prepareCycleGold(item); break;
                case LogicShopCycleItem::TYPE_CHEST: services.prepareCycleChest(item); break;
                case LogicShopCycleItem::TYPE_GEMS: services.prepareCycleGems(item); break;
                case LogicShopCycleItem::TYPE_SPELL:
                case LogicShopCycleItem::TYPE_EPIC_DAY_GIFT:
                    // A card offer without cards or without a unit is refused before any sound or
                    // state change.
                    if (shopcells::cycleAmount(item) < 1 || shopcells::cycleUnit(item) < 0) {
                        return;
                    }
                    services.playSound(shopcells::kSoundClick, 1.0f);
                    if (item->getShopItemType() == LogicShopCycleItem::TYPE_SPELL) {
                        services.prepareCycleCard(item);
                    } else {
                        services.prepareCycleEpicDayGift(item);
                    }
                    break;
                // Leaves before pushState, as nothing has been prepared for the new state to show.
                default: return;
            }
            services.pushState(26, 1);
            return;
        }
        case ShopListRow::GemPack:
            // The sound follows from whether the purchase could be started, not from how it ends.
            services.playSound(buyStoreProduct(row.productId) ? shopcells::kSoundPurchase : shopcells::kSoundRefused, 1.0f);
            return;
        case ShopListRow::GoldPack:
        case ShopListRow::Chest: {
            if (row.cell == nullptr) {
                return;
            }
            const bool gold = row.kind == ShopListRow::GoldPack;
            const LogicShopItemData* found = nullptr;
            // The entries are collected again and matched by the cell's key instead of by
            // position, so an entry disabled since the list was built is not found and the tap
            // does nothing.
            for (const LogicShopItemData* entry :
                 shopcells::enabledEntries(gold ? shopcells::kGoldSection : LogicShopSectionData::CHEST_SECTION)) {
                if (static_cast<uint32_t>(entry->m_id + (gold ? 4000 : 5000)) == row.cell->nameHash) {
                    found = entry;
                }
            }
            if (found == nullptr) {
                return;
            }
            if (gold) {
                services.prepareShopItem(0, found);
                services.pushState(26, 1);
                services.playSound(shopcells::kSoundClick, 1.0f);
            } else if (webShopChestRunning(row.itemIndex)) {
                // The web shop runs its own offer on this chest: its popup
                // prices and opens it.
                services.playSound(shopcells::kSoundClick, 1.0f);
                services.openChestInfo(row.itemIndex);
            } else {
                services.playSound(shopcells::kSoundClick, 1.0f);
                services.prepareShopItem(2, found);
                services.pushState(26, 1);
            }
            return;
        }
        default: return;
    }
}

bool ScreenShop::webShopChestRunning(int32_t chest)
{
    // The range is checked before the array is read. An offer ends in the very second of its end
    // time, since the comparison is strict.
    return chest >= 0 && chest < WebProfile::kChestSlots &&
           webProfile().chests[chest].endTime > f::Time::getSeconds(0);
}

// True means the purchase was handed to the billing service. It is refused with a toast when there
// is no billing or when another purchase is still in progress, and the two cases have their own
// texts.
bool ScreenShop::buyStoreProduct(const std::string& productId)
{
    ScreenServices& services = screenServices();
    if (services.hasBilling() && !services.purchaseInProgress()) {
        services.buyProduct(productId);
        return true;
    }
    shopdata::toast(0, shopdata::textAt(services.hasBilling() ? 989 : 991));
    return false;
}

// Scrolling and touches.

void ScreenShop::scrollToGems()
{
    // Sets a target and leaves the movement to update; a touch on the list cancels it.
    m_scrollTarget = GemsScroll;
    m_scripted = true;
}

void ScreenShop::scrollToGold()
{
    const float listHeight = m_list != nullptr ? m_list->getSize().y : 0.0f;
    // Stops at the end of the content: with 3000 of content in a list 1000 high, the target is at
    // most 2000. The content height comes from buildList, so the list must have been built.
    m_scrollTarget = std::min(GoldScroll, m_contentHeight - listHeight);
    m_scripted = true;
}

// An index outside the rows gets the height of an item cell. This can happen when the rows have
// been cleared and no new build has told the list its count.
float ScreenShop::getItemHeight(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(m_rows.size()) ? m_rows[static_cast<size_t>(index)].height
                                                                      : m_itemHeight;
}

bool ScreenShop::onTouchDown(int32_t, float x, float y)
{
    m_down[0] = m_current[0] = x;
    m_down[1] = m_current[1] = y;
    if (m_list != nullptr) {
        // A touch stops the list where it is, including a scripted scroll, before a new drag
        // begins.
        m_list->velocity = 0;
        m_list->overscroll = 0;
    }
    m_scripted = false;
    return false;
}

bool ScreenShop::onTouchMove(int32_t, float x, float y, float, float)
{
    m_current[0] = x;
    m_current[1] = y;
    const float dx = x - m_down[0];
    const float dy = y - m_down[1];
    // Measured from where the finger went down, so a slow drag adds up. Past TapDistance the
    // selection is dropped, and letting go then does not count as a tap. Comparing squares saves
    // the root.
    if (dx * dx + dy * dy > TapDistance * TapDistance && m_list != nullptr) {
        m_list->clearSelection();
    }
    return false;
}

// Drawing.

void ScreenShop::drawBar(const f::Vector3& position, f::Size2 size, int32_t piece)
{
    // Draws one piece of the section's frame: -1 for the header, 0 behind the item cells and 1 for
    // the footer. Nothing is drawn when the frame or its texture is not there.
    f::Ui::Grid9Def* grid = f::Ui::findGrid9("BgPopup:07");
    if (grid == nullptr || grid->texture == nullptr) {
        return;
    }
    f::Draw2D::drawNineGridRow(grid->texture, position, size, *grid, f::Color{}, piece);
}

// Draws one cell of the list, with position as its centre. Titles, time and bars are drawn
// directly, and the item kinds go on to drawCell. It also brings moving values up to date, so the
// texts change without a rebuild.
void ScreenShop::drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float[4], bool pressed,
                          float)
{
    LogicShop* shop = shopdata::shop();
    if (shop == nullptr || index < 0 || index >= static_cast<int32_t>(m_rows.size())) {
        return;
    }
    ShopListRow& row = m_rows[static_cast<size_t>(index)];
    f::Ui::TextDef* def = f::Ui::findTextDef("M:Left");
    f::BitmapFont* font = def != nullptr ? def->font : nullptr;
    const f::Color white;
    const f::Color black{0, 0, 0, 1};
    switch (row.kind) {
        case ShopListRow::Countdown: {
            if (font == nullptr) {
                return;
            }
            const std::string text = shopcells::formatText(1851, f::Time::formatHoursMinutesSeconds(
                                                          static_cast<uint32_t>(std::max(0, shop->getRemainingSeconds()))));
            float sx = def->scale[0] * 0.42f;
            float sy = def->scale[1] * 0.42f;
            // The scale may change here, so the width has to be measured afterwards.
            f::Ui::makeReadable(*font, sx, sy);
            const float width = font->measureText(text.c_str(), sx, sy);
            // Aligned to the right edge less 16: in a cell 200 wide centred at 500, a text 80 wide
            // starts at 500 + 100 - 16 - 80 = 504.
            const f::Vector3 at{position.x + size.w * 0.5f - 16.0f - width,
                                position.y + 2.0f - 0.3f * def->scale[1] * font->header.lineHeight, position.z};
            font->drawTextOutlined(text.c_str(), at, sx, sy, white, black, 0.0f);
            return;
        }
        case ShopListRow::Header: {
            // Drawn from the first column for all three: the bar's centre is one cell further
            // right. With cells 200 wide and the first centred at 100, the bar is centred at 300
            // and is 624 wide.
            drawBar(f::Vector3{position.x + size.w, position.y, position.z}, f::Size2{3 * size.w + 24, size.h}, -1);
            if (font == nullptr) {
                return;
            }
            static constexpr int32_t kTitles[] = {1852, 1729, 1727, 1728};
            // The position of a header row is its section number, clamped so that it cannot read
            // outside the table.
            int32_t title = kTitles[std::clamp(row.position, 0, 3)];
            if (row.position == 0 && shop->isEpicDay()) {
                title = 1860;
            }
            float sx = def->scale[0];
            float sy = def->scale[1];
            f::Ui::makeReadable(*font, sx, sy);
            const f::Vector3 at{position.x - size.w * 0.5f + 16.0f, position.y + 2.0f - font->header.lineHeight * sy * 0.5f,
                                position.z};
            font->drawTextOutlined(shopdata::textAt(title).c_str(), at, sx, sy, white, black, 0.0f);
            return;
        }
        case ShopListRow::Footer:
            drawBar(f::Vector3{position.x + size.w, position.y, position.z}, f::Size2{3 * size.w + 24, size.h}, 1);
            return;
        case ShopListRow::Cycle:
        case ShopListRow::GemPack:
        case ShopListRow::GoldPack:
        case ShopListRow::Chest: break;
        default: return;
    }
    if (row.kind == ShopListRow::Cycle) {
        const LogicShopItems& items = shop->getCycleItems();
        const LogicShopCycleItem* item =
            row.itemIndex >= 0 && row.itemIndex < items.size() ? items.get(row.itemIndex) : nullptr;
        const int32_t unit = shopcells::cycleUnit(item);
        // Loads the shared renderer for this card, and must happen before drawCell or the bar
        // would show the previous card's numbers. A card the player does not have counts as 0 of 1
        // and as one that can be upgraded.
        if (unit >= 0) {
            LogicGameHome* home = shopdata::home();
            const LogicSpell* spell = home != nullptr ? home->getSpellByData(unit) : nullptr;
            m_progress.m_cardId = unit;
            m_progress.m_count = spell != nullptr ? spell->getCount() : 0;
            m_progress.m_needed = spell != nullptr ? spell->getUpgradeCost() : 1;
            m_progress.m_canUpgrade = spell == nullptr || !spell->isMaxLevel();
        }
        LogicClientAvatar* avatar = shopdata::avatar();
        // The countdown in a locked cell is written again at each draw. A cell whose level is not
        // reached keeps the text from the build, and changes to the countdown once the player
        // gains the level.
        if (row.info != nullptr && row.requiredLevel >= 0 && avatar != nullptr &&
            avatar->getExpLevel() >= row.requiredLevel) {
            mainnodes::setText(row.info,
                               lockedSlotText(row.requiredLevel, avatar->getExpLevel(), shop->getRemainingSeconds()));
        }
    }
    // The first cell of a visual row draws the background for all three before any of them is
    // drawn over it. This depends on the rows being padded to threes.
    if (index % 3 == 0) {
        drawBar(f::Vector3{position.x + size.w, position.y, position.z}, f::Size2{3 * size.w + 24, size.h}, 0);
    }
    drawCell(row, position, pressed);
}

void ScreenShop::drawCell(ShopListRow& row, const f::Vector3& position, bool pressed)
{
    row.targetScale = pressed ? shopcells::kPressedScale : 1.0f;
    // Eases towards the target at each draw: on a press the scale goes from 1 to 0.991 and on
    // towards 0.94, and it returns the same way.
    row.scale += (row.targetScale - row.scale) * 0.15f;
    if (row.cell == nullptr) {
        return;
    }
    const float s = row.scale;
    // Limits the icon to a window of 160 by 270 around the cell. Size and offset are worked out
    // again at each draw because they have to follow the press scale. At scale 1, an icon 120 wide
    // gets a horizontal offset of 1 + (120 - 160) / 2 = -19.
    if (auto* icon = dynamic_cast<f::UINodeItemSprite*>(row.icon)) {
        icon->clipSize[0] = 160.0f * s;
        icon->clipSize[1] = 270.0f * s;
        icon->clipOffset[0] = 1.0f + (icon->w - 160.0f) * s * 0.5f;
        icon->clipOffset[1] = 1.0f - icon->y + (icon->h - 270.0f) * s * 0.5f;
    }
    f::Matrix4 matrix = f::Matrix4::identity();
    // Scale on the diagonal and the cell's position in the translation, so the cell shrinks around
    // its own origin.
    matrix.m[0] = s;
    matrix.m[5] = s;
    matrix.m[12] = position.x;
    matrix.m[13] = position.y;
    f::UINode::render(row.cell, matrix, 1, 1, 1, 1);
}

// The special offer and the tips.

void ScreenShop::hideSpecialOffer()
{
    // The tip area must be visible before the last call, because showRandomTip does nothing while
    // it is hidden.
    mainnodes::show(m_offer.base, false);
    mainnodes::show(m_offer.bigBase, false);
    mainnodes::show(m_tipBase, true);
    showRandomTip();
}

// Turning it on connects the buttons and clears the disabled look. Turning it off sets the look
// alone; listeners and the touchable flag remain as they are.
void ScreenShop::enableSpecialOffer(bool on)
{
    if (on) {
        if (m_offer.bigBase != nullptr) {
            m_offer.bigBase->setListener(new f::UIFunctor<ScreenShop>(this, &ScreenShop::onOfferBuy));
            m_offer.bigBase->flags |= f::UINode::Touchable;
        }
        if (m_offer.buyNode != nullptr) {
            m_offer.buyNode->setListener(new f::UIFunctor<ScreenShop>(this, &ScreenShop::onOfferInfo));
            m_offer.buyNode->flags |= f::UINode::Touchable;
        }
    }
    auto look = [on](f::UINode* node) {
        if (node != nullptr) {
            node->flags = on ? node->flags & ~shopcells::kDisabledFlag : node->flags | shopcells::kDisabledFlag;
        }
    };
    look(m_offer.bigBase);
    look(m_offer.buyNode);
    look(m_offer.goldIcon);
    look(m_offer.gemIcon);
    look(m_offer.chest);
    look(m_offer.cardNode);
    // The card's children have their own flags, so they are set one by one along with their
    // parent.
    if (m_offer.cardNode != nullptr) {
        for (f::UINode* child : m_offer.cardNode->getChildren()) {
            look(child);
        }
    }
    for (const char* name : {"BG_GLOW", "BG_INTERNAL", "BG_EFFECT", "BG_SPARKS", "BG_VALUE_MULTI"}) {
        look(m_offer.bigBase != nullptr ? m_offer.bigBase->findChild(name, false) : nullptr);
    }
}

void ScreenShop::onOfferBuy(f::UINode*, int32_t event, void*)
{
    // Acts when the finger is lifted, and not before the tutorial is done.
    if (event == f::UIFunctorBase::Up && shopdata::tutorialDone()) {
        m_offer.buy();
    }
}

void ScreenShop::onOfferInfo(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up && shopdata::tutorialDone()) {
        m_offer.showInfo();
    }
}

void ScreenShop::refreshSpecialOffer()
{
    LogicShop* shop = shopdata::shop();
    const LogicShopItemInfo* offer = shop != nullptr ? shop->getSpecialOffer() : nullptr;
    if (offer == nullptr) {
        return;
    }
    // The number left: a limit of 3 with 1 bought shows 2. At 0 or below the offer stays on the
    // page with the disabled look.
    m_offer.amountShown = offer->getLimit() - offer->getPurchaseCount();
    m_offer.updateAmountText();
    if (m_offer.amountShown <= 0) {
        enableSpecialOffer(false);
    }
}

void ScreenShop::onShopChanged()
{
    // Goes through g_shop because the caller may have no screen at hand; without a live shop
    // screen it does nothing.
    if (shopcells::g_shop != nullptr) {
        shopcells::g_shop->refreshSpecialOffer();
    }
}

void ScreenShop::showRandomTip()
{
    // While the special offer is shown the tip area is hidden and no tip is drawn.
    if (m_tipBase == nullptr || !mainnodes::shown(m_tipBase)) {
        return;
    }
    // Two random bits are both zero in one case out of four, which gives a general tip. The other
    // three go to tips about the cards on offer.
    if ((random() & 3u) == 0) {
        int32_t n = static_cast<int32_t>(random() % CommonTips);
        // A repeat moves on to the next tip, wrapping from the last one to 0.
        if (n == shopcells::g_lastCommonTip) {
            n = (n + 1) % CommonTips;
        }
        shopcells::g_lastCommonTip = n;
        showTip("TID_SHOP_COMMON_" + std::to_string(n));
        return;
    }
    std::vector<int32_t> units;
    LogicShop* shop = shopdata::shop();
    for (const ShopListRow& row : m_rows) {
        // Locked slots lie past the end of the items and are left out here, and offers without a
        // card are dropped by the unit test below.
        if (row.kind == ShopListRow::Cycle && shop != nullptr && row.itemIndex >= 0 &&
            row.itemIndex < shop->getCycleItems().size()) {
            const int32_t unit = shopcells::cycleUnit(shop->getCycleItems().get(row.itemIndex));
            if (unit >= 0) {
                units.push_back(unit);
            }
        }
    }
    if (units.empty()) {
        showTip("TID_SHOP_COMMON_" + std::to_string(random() % CommonTips));
        return;
    }
    const int32_t count = static_cast<int32_t>(units.size());
    int32_t i = static_cast<int32_t>(random() % static_cast<uint32_t>(count));
    // Compared by position in this list. With a single card (0 + 1) % 1 is 0 again, so its tip may
    // repeat.
    if (i == shopcells::g_lastUnitTip) {
        i = (i + 1) % count;
    }
    shopcells::g_lastUnitTip = i;
    // For unit 26 the text id is TID_SHOP_UNIT_26_0.
    showTip("TID_SHOP_UNIT_" + std::to_string(units[static_cast<size_t>(i)]) + "_0");
}

void ScreenShop::showTip(const std::string& textId)
{
    auto* area = dynamic_cast<f::UINodeItemTextArea*>(m_tipText);
    if (area == nullptr || m_tipBubble == nullptr) {
        return;
    }
    // The text must be set before the size is worked out: the call returns the width, and area->h
    // is read after it for the height.
    const float width = area->setText(Localization::getText(textId.c_str()));
    // The bubble leaves a margin around the text and has a smallest size. A text 100 wide needs
    // 170 and gets 190; one 60 high gets 110.
    const float w = std::max(width + 70.0f, 190.0f);
    const float h = std::max(area->h + 50.0f, 100.0f);
    m_tipBubble->w = w;
    m_tipBubble->h = h;
    // Centres the new size on the layout's rectangle: saved at x 10 with width 300, a bubble 190
    // wide goes to 10 + 55 = 65.
    m_tipBubble->x = m_bubbleX + (m_bubbleW - w) * 0.5f;
    m_tipBubble->y = m_bubbleY + (m_bubbleH - h) * 0.5f;
    m_tipBubble->z = m_bubbleZ;
    area->x = (m_bubbleW - w) * 0.5f - 26.0f;
    if (f::UIAnimList* list = screenServices().animList()) {
        list->play(m_tipBubble, true, 0.0f);
    }
}

// The schedule of the local notifications.

bool ScreenShop::getSpecialOfferSchedule(Schedule& out)
{
    LogicShop* shop = shopdata::shop();
    LogicClientAvatar* avatar = shopdata::avatar();
    // False means there was nothing to read from, and out is left untouched.
    if (shop == nullptr || avatar == nullptr) {
        return false;
    }
    // The first value is the current day in the offer calendar, and the other three are the days
    // on which the kinds of offer come up, counted on the same scale.
    const int32_t c = avatar->getResourceCount(LogicShop::OFFER_DAY);
    const int32_t s = avatar->getResourceCount(LogicShop::STARTER_PACK_DAY);
    const int32_t x = avatar->getResourceCount(LogicShop::SPECIAL_OFFER_CHEST_DAY);
    const int32_t p = avatar->getResourceCount(LogicShop::SPECIAL_OFFER_PACK_DAY);
    out = Schedule();
    // Without a current day nothing can be counted, so the schedule keeps its defaults. This still
    // counts as an answer.
    if (c < 1) {
        return true;
    }
    // Days until the starter pack: on day 3 with the pack on day 5 it is 2. When no such day lies
    // ahead, -2 says that no starter pack has been bought yet and -1 that one has.
    out.starter = s > 0 && c < s ? s - c : (shop->getStarterPacksPurchased().size() == 0 ? -2 : -1);
    out.chest = x > 0 && c < x ? x - c : -1;
    out.pack = p > 0 && c < p ? p - c : -1;
    out.any = -1;
    // The nearest of the three, leaving out the negative markers: 2, -1 and 4 give 2. It stays -1
    // when none is ahead.
    for (int32_t value : {out.starter, out.chest, out.pack}) {
        if (value >= 0 && (out.any < 0 || value < out.any)) {
            out.any = value;
        }
    }
    return true;
}

}  // namespace kv
