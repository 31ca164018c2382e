/*
 * Buys one item of the shop's current cycle, paid in gold or diamonds. The command carries a slot
 * index, a day and a kind code; execute checks all three against the level's shop before it trusts
 * the slot. It then passes over the item's type twice: the first switch only refuses or fills a
 * CycleItemReport, the second gives the goods. After that the item is marked purchased, the price
 * is taken, and what was really paid is written back to the item. Every refusal comes before the
 * first gift, so a refused purchase leaves nothing half done.
 */
#include "logic/commands/home/LogicBuyShopCycleItemCommand.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicAvatarModifier.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/shop/LogicShopCycle.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "logic/shop/LogicShopCycleItem_Chest.h"
#include "logic/shop/LogicShopCycleItem_EpicDayGift.h"
#include "logic/shop/LogicShopCycleItem_Gems.h"
#include "logic/shop/LogicShopCycleItem_Gold.h"
#include "logic/shop/LogicShopCycleItem_SpecialChest.h"
#include "logic/shop/LogicShopCycleItem_Spell.h"
#include "codec/ByteStream.h"

namespace {

// What a kind of item reports: the gold source g, the diamond detail h, the
// reported item id and count.
struct CycleItemReport {
    // The fields are filled by position in execute's brace lists, so changing their order silently
    // changes what is reported. This one is also passed to addSpells and, for a diamond purchase,
    // to useDiamonds.
    int32_t goldSource = 0;
    int32_t diamondDetail = 0;
    int32_t itemId = 0;
    int32_t count = 0;
};

// A card stack of the item goes into the home.
void giveCycleItemCards(LogicRealtimeListener* level, LogicHome* home, int32_t spell, int32_t amount, int32_t source)
{
    // The stack is a local, so the pointer given to addSpells is good only for the length of that
    // call.
    LogicSpell cards;
    cards.setDataId(spell);
    cards.setCount(amount);
    home->addSpells(level, &cards, source, 0, 0);
    home->getChangeListener()->spellsBought(spell, amount);
}

} // namespace

// An index of -1 names no item: both execute's range check and findItem turn it away.
LogicBuyShopCycleItemCommand::LogicBuyShopCycleItemCommand() : m_itemIndex(-1), m_dayOfYear(-1), m_kindCode(-1) {}

LogicBuyShopCycleItemCommand::~LogicBuyShopCycleItemCommand() = default;

void LogicBuyShopCycleItemCommand::destruct()
{
    m_itemIndex = -1;
    m_dayOfYear = -1;
    m_kindCode = -1;
    LogicCommand::destruct();
}

// Returns 0 on success and a distinct code for most refusals. The order of the checks decides
// which code is seen when several would apply.
int32_t LogicBuyShopCycleItemCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    if (level == nullptr) {
        return 1;
    }
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 2;
    }
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 100;
    }
    LogicShop* shop = home->getShop();
    if (shop == nullptr || shop->getCycle() == nullptr) {
        return 21;
    }
    // A slot index has meaning only within one day's items, so a command made for another day is
    // refused before the index is used.
    if (shop->getDayOfYear() != m_dayOfYear) {
        return 3;
    }
    LogicShopCycle* cycle = shop->getCycle();
    if (m_itemIndex < 0 || m_itemIndex >= cycle->getItemCount()) {
        return 30;
    }
    LogicShopCycleItem* item = cycle->getItem(m_itemIndex);
    if (cycle->isItemPurchased(item)) {
        return 4;
    }
    const int32_t price = item->getCost();
    const int32_t currency = item->getCurrency();
    const bool inDiamonds = currency == LogicStaticData::getDiamondCurrencyType();
    const bool inGold = currency == LogicStaticData::getGoldCurrencyType();
    if (price < 0) {
        return 8;
    }
    if (price == 0 && avatar->getDiamonds() < 0) {
        return 1000;
    }
    if (inDiamonds ? !avatar->hasEnoughDiamonds(price) : !avatar->hasEnoughResources(LogicAvatar::GOLD, price)) {
        return inDiamonds ? 10 : 9;
    }
    // Guards against the slot holding another kind of item than the one chosen. It comes after the
    // price checks, so a mismatched item that is also too dear answers 9 or 10, not 27.
    if (m_kindCode != item->getKindCode()) {
        return 27;
    }
    LogicAvatarModifier* modifier = level->getAvatarModifier();
    LogicClientHome* chests = home->getClientHome();
    CycleItemReport report;
    // First pass: nothing is given here. The static_casts are unchecked and rely on
    // getShopItemType agreeing with the item's real class, here and in the second switch.
    switch (item->getShopItemType()) {
    case LogicShopCycleItem::TYPE_SPELL: {
        const auto* cards = static_cast<const LogicShopCycleItem_Spell*>(item);
        // Asked now because giving the cards may change the answer. A card the home already has
        // reports 38 and 16, a new one 39 and 17.
        const bool owned = home->hasSpell(cards->getSpell());
        report = {owned ? 38 : 39, owned ? 16 : 17, cards->getSpell(), cards->getAmount()};
        break;
    }
    case LogicShopCycleItem::TYPE_GOLD:
        report = {40, 18, LogicAvatar::GOLD, static_cast<const LogicShopCycleItem_Gold*>(item)->getAmount()};
        break;
    case LogicShopCycleItem::TYPE_CHEST:
    case LogicShopCycleItem::TYPE_SPECIAL_CHEST: {
        // A purchased chest that is still held blocks the next one.
        if (chests->getPurchasedChest() != nullptr) {
            return 26;
        }
        const bool special = item->getShopItemType() == LogicShopCycleItem::TYPE_SPECIAL_CHEST;
        const int32_t chest = special ? static_cast<const LogicShopCycleItem_SpecialChest*>(item)->getChest()
                                      : static_cast<const LogicShopCycleItem_Chest*>(item)->getChest();
        report = {special ? 42 : 41, special ? 20 : 12, chest, 1};
        break;
    }
    case LogicShopCycleItem::TYPE_GEMS:
        // Gems are given through the modifier, so it is needed here whatever currency the item
        // costs.
        if (modifier == nullptr) {
            return 300;
        }
        report = {43, 21, item->getKindCode(), static_cast<const LogicShopCycleItem_Gems*>(item)->getAmount()};
        break;
    case LogicShopCycleItem::TYPE_EPIC_DAY_GIFT: {
        const auto* gift = static_cast<const LogicShopCycleItem_EpicDayGift*>(item);
        const bool owned = home->hasSpell(gift->getSpell());
        report = {owned ? 44 : 45, owned ? 22 : 23, gift->getSpell(), 1};
        break;
    }
    // Unknown kinds end here, so the default of the second switch has nothing left to handle. A
    // new kind needs a case in both.
    default:
        Debugger::error("NOT IMPLEMENTED");
        return 1000;
    }
    // The payment needs the modifier: refuse before anything is given.
    if ((inGold || inDiamonds) && modifier == nullptr) {
        return 300;
    }
    // A run that does not apply ends here with 0: the purchase would be accepted, and nothing has
    // been given or paid.
    if (!isApplying(mode)) {
        return 0;
    }
    // Second pass: the goods are handed over before the price is taken.
    switch (item->getShopItemType()) {
    case LogicShopCycleItem::TYPE_SPELL: {
        const auto* cards = static_cast<const LogicShopCycleItem_Spell*>(item);
        giveCycleItemCards(level, home, cards->getSpell(), cards->getAmount(), report.goldSource);
        break;
    }
    case LogicShopCycleItem::TYPE_EPIC_DAY_GIFT: {
        const auto* gift = static_cast<const LogicShopCycleItem_EpicDayGift*>(item);
        giveCycleItemCards(level, home, gift->getSpell(), gift->getAmount(), report.goldSource);
        break;
    }
    case LogicShopCycleItem::TYPE_GOLD:
        avatar->receiveGold(report.count, 0, 0, 40, 18, -1, -1);
        break;
    case LogicShopCycleItem::TYPE_CHEST:
    case LogicShopCycleItem::TYPE_SPECIAL_CHEST: {
        const bool special = item->getShopItemType() == LogicShopCycleItem::TYPE_SPECIAL_CHEST;
        // Only the plain chest class is asked for a boost; the cast must not be reached for a
        // special chest.
        const int32_t boost = special ? 0 : static_cast<const LogicShopCycleItem_Chest*>(item)->getChestBoost();
        chests->chestPurchasedWithoutCards(home->getChangeListener(), report.itemId, avatar->getArena(), 0, 0, 4, 17,
                                           boost);
        home->getChangeListener()->chestPurchased(avatar, report.itemId, avatar->getArena(), 0, 0, 4, 17,
                                                  special ? 20 : 19);
        break;
    }
    case LogicShopCycleItem::TYPE_GEMS:
        modifier->addDiamonds(43, report.count);
        break;
    default:
        break;
    }
    cycle->setItemPurchased(item);
    if (inGold) {
        // The balances are read after the goods were given, so gold that the item itself brought
        // does not distort the difference measured below.
        const int32_t goldBefore = avatar->getGold();
        const int32_t freeBefore = avatar->getFreeGold();
        modifier->spendGold(report.goldSource, price, report.count);
        // The split is measured, not computed from the price. With 1000 gold of which 300 free,
        // and 600 and 0 left after a price of 400, freeSpent is 300 and the other part is 1000 -
        // 600 - 300 = 100.
        const int32_t freeSpent = freeBefore - avatar->getFreeGold();
        item->setPurchaseAmounts(0, 0, goldBefore - avatar->getGold() - freeSpent, freeSpent);
    } else if (inDiamonds) {
        const int32_t diamondsBefore = avatar->getDiamonds();
        const int32_t freeBefore = avatar->getFreeDiamonds();
        modifier->useDiamonds(report.goldSource, price);
        // The listener is optional; the diamonds are already spent by now and stay spent without
        // one.
        if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
            listener->diamondsSpent(report.diamondDetail, report.itemId, report.count, price, report.count);
        }
        // Same split as for gold, but stored in the first two amounts, with the gold pair left at
        // 0.
        const int32_t freeSpent = freeBefore - avatar->getFreeDiamonds();
        item->setPurchaseAmounts(diamondsBefore - avatar->getDiamonds() - freeSpent, freeSpent, 0, 0);
    }
    return 0;
}

// decode must read in this same order and with the same widths: the base part first, two
// variable-length integers, then the kind code as a plain integer.
void LogicBuyShopCycleItemCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_itemIndex);
    encoder.writeVInt(m_dayOfYear);
    encoder.writeInt(m_kindCode);
}

void LogicBuyShopCycleItemCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_itemIndex = stream.readVInt();
    m_dayOfYear = stream.readVInt();
    m_kindCode = stream.readInt();
}

// Takes over exactly the values execute later compares, so the item should come from the shop the
// command will run against.
void LogicBuyShopCycleItemCommand::setItem(const LogicShopCycleItem& item)
{
    m_itemIndex = item.getSlotIndex();
    m_dayOfYear = item.getDay();
    m_kindCode = item.getKindCode();
}

// Checks neither the day nor the kind code, so the cost getters can name a price for a command
// that execute would still refuse.
const LogicShopCycleItem* LogicBuyShopCycleItemCommand::findItem(LogicRealtimeListener* level) const
{
    LogicHome* home = getHome(level);
    const LogicShop* shop = home != nullptr ? home->getShop() : nullptr;
    const LogicShopCycle* cycle = shop != nullptr ? shop->getCycle() : nullptr;
    if (cycle == nullptr || m_itemIndex < 0 || m_itemIndex >= cycle->getItemCount()) {
        return nullptr;
    }
    return cycle->getItem(m_itemIndex);
}

int32_t LogicBuyShopCycleItemCommand::getGoldCost(LogicRealtimeListener* level) const
{
    const LogicShopCycleItem* item = findItem(level);
    return item != nullptr ? item->getGoldCost() : 0;
}

int32_t LogicBuyShopCycleItemCommand::getDiamondCost(LogicRealtimeListener* level) const
{
    const LogicShopCycleItem* item = findItem(level);
    return item != nullptr ? item->getDiamondCost() : 0;
}
