/*
 * Charges diamonds for a shop chest and places it in the home's slot for a purchased chest.
 * Execution runs its checks first, each refusal returning a code, and changes state only when the
 * mode applies. A special offer can add a card stack to the chest, while a plain purchase goes in
 * without cards. The avatar's listener hears of the spending and the home's listener of the
 * finished purchase.
 */
#include "logic/commands/home/LogicBuyChestCommand.h"

#include "foundation/data/tables/LogicShopSectionData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/util/LogicRandom.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShop.h"
#include "codec/ByteStream.h"

// Both ids start at a value execute refuses, so a command whose ids were not filled in cannot buy:
// chest id -1 gives code 3, shop item id -1 gives code 11.
LogicBuyChestCommand::LogicBuyChestCommand() : m_chestId(-1), m_arena(0), m_specialOffer(false), m_shopItemId(-1) {}

LogicBuyChestCommand::~LogicBuyChestCommand() = default;

void LogicBuyChestCommand::destruct()
{
    m_chestId = -1;
    m_arena = 0;
    m_specialOffer = false;
    m_shopItemId = -1;
    LogicCommand::destruct();
}

int32_t LogicBuyChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    LogicClientAvatar* avatar = getAvatar(level);
    if (home == nullptr || avatar == nullptr) {
        return 1;
    }
    if (m_chestId == -1) {
        return 3;
    }
    // The price below is looked up for the arena the command carries, so it has to be the avatar's
    // current one.
    if (avatar->getArena() != m_arena) {
        return 4;
    }
    const LogicShopSectionData* section = LogicStaticTables::getShopSection(LogicShopSectionData::CHEST_SECTION);
    if (section == nullptr || section->findItemById(m_chestId) == nullptr) {
        return 5;
    }
    // One purchased chest waits at a time: a second would replace it unopened.
    LogicClientHome* chests = home->getClientHome();
    if (chests->getPurchasedChest() != nullptr) {
        return 5;
    }
    const int32_t price = LogicStaticTables::getShopItemPriceForArena(m_chestId, m_arena);
    // A chest without a positive price is refused, so a purchase cannot go through for nothing.
    if (price < 1) {
        return 6;
    }
    if (!avatar->hasEnoughDiamonds(price)) {
        return 8;
    }
    if (m_shopItemId < 0) {
        return 11;
    }
    LogicShop* shop = home->getShop();
    if (shop == nullptr) {
        return 10;
    }
    if (m_specialOffer && shop->isSpecialOfferSoldOut()) {
        return 12;
    }
    // Every check comes before this point and every change after it, so a mode that does not apply
    // yields the same codes and leaves home and avatar untouched.
    if (!isApplying(mode)) {
        return 0;
    }
    // Balances are read before the spending because the listener gets changes, not totals: going
    // from 100 diamonds to 20 gives a diamondChange of 20 - 100 = -80.
    const int32_t freeBefore = avatar->getFreeDiamonds();
    const int32_t diamondsBefore = avatar->getDiamonds();
    avatar->useDiamonds(price);
    LogicAvatarChangeListener* listener = avatar->getChangeListener();
    if (listener != nullptr) {
        listener->diamondsSpent(m_specialOffer ? 10 : 12, m_chestId, 0, price, 1);
    }
    const int32_t freeChange = avatar->getFreeDiamonds() - freeBefore;
    const int32_t diamondChange = avatar->getDiamonds() - diamondsBefore;
    const int32_t boost = LogicStaticData::getShopItemBoost(m_shopItemId);
    LogicHomeChangeListener* homeListener = home->getChangeListener();
    if (m_specialOffer) {
        shop->onSpecialOfferPurchased(m_shopItemId);
        const int32_t card = shop->getOfferSpellId(m_shopItemId);
        const int32_t least = shop->getOfferSpellCountMin(m_shopItemId);
        const int32_t most = shop->getOfferSpellCountMax(m_shopItemId);
        int32_t count = 0;
        // Both bounds must be at least 1, otherwise the count stays 0 and no cards are added.
        // Equal bounds fix the count without asking the shop for a seed.
        if (least >= 1 && most >= 1) {
            count = least;
            if (least != most) {
                LogicRandom random(shop->getNextRunningSeed());
                count = least + random.rand(most - least);
            }
        }
        // Packs the count into the upper 32 bits and the card id into the lower 32: 3 of card 5
        // become 3 * 4294967296 + 5 = 12884901893. The unsigned casts keep the id from spilling
        // into the count. -1 stands for no cards.
        const int64_t cards = count > 0 && card != -1
                                  ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(count)) << 32) |
                                                         static_cast<uint32_t>(card))
                                  : -1;
        chests->chestPurchased(homeListener, m_chestId, m_arena, 0, 0, 4, 9, cards, boost);
    } else {
        chests->chestPurchasedWithoutCards(homeListener, m_chestId, m_arena, 0, 0, 4, 3, boost);
    }
    // The last number, 10 or 12, must agree with the one given to diamondsSpent above.
    homeListener->chestPurchased(avatar, m_chestId, m_arena, freeChange, diamondChange, 4, m_specialOffer ? 9 : 3,
                                 m_specialOffer ? 10 : 12);
    return 0;
}

void LogicBuyChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_chestId);
    encoder.writeVInt(m_arena);
    encoder.writeBoolean(m_specialOffer);
    encoder.writeVInt(m_shopItemId);
}

// Reads the fields in the order encode writes them; a change to one needs the same change in the
// other.
void LogicBuyChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_chestId = stream.readVInt();
    m_arena = stream.readVInt();
    m_specialOffer = stream.readBoolean();
    m_shopItemId = stream.readVInt();
}
