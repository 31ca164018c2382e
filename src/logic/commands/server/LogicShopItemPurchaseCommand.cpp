/*
 * Delivers a pack bought in the store. execute first validates the item, the avatar, the home and
 * the pack's elements, and changes nothing until isApplying allows it; then it marks the pack as
 * purchased and hands out gold, diamonds and the chest. A pack counted as held gives no gold and
 * no chest, but can still give diamonds. The change listeners are told of the results along the
 * way.
 */
#include "logic/commands/server/LogicShopItemPurchaseCommand.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/text/String.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShop.h"
#include "codec/ByteStream.h"

namespace {

constexpr int32_t kPackElementCards = 0;
constexpr int32_t kPackElementChest = 1;
constexpr int32_t kPackElementGold = 2;
constexpr int32_t kPackElementDiamonds = 3;

// What the elements of a pack give.
struct PackContent {
    int32_t chestId = 0;
    int32_t chestBoost = 0;
    // Below 0 the pack forces no level, and execute takes the avatar's arena instead; 0 is a
    // forced level.
    int32_t chestLevel = -1;
    int32_t gold = 0;
    int32_t diamonds = 0;
    // Set when the pack has a cards element; the cards themselves come from the shop in execute.
    bool cardOffer = false;
};

// 0, or the refusal of an element the pack kind cannot hold.
int32_t readPackContent(int32_t id, bool starter, PackContent& content)
{
    // Each kind has one place in the content, so of two gold elements worth 100 and 50 the later
    // one counts and the gold is 50, not 150.
    const int32_t count = LogicStaticData::getShopItemElementCount(id);
    for (int32_t element = 0; element < count; ++element) {
        switch (LogicStaticData::getShopItemElementKind(id, element)) {
        case kPackElementCards:
            // A starter pack is opened through chestPurchasedWithoutCards, which takes no card
            // offer, so a cards element is refused here.
            if (starter) {
                return 1337;
            }
            content.cardOffer = true;
            break;
        case kPackElementChest:
            content.chestId = LogicStaticData::getShopItemElementId(id, element);
            content.chestBoost = LogicStaticData::getShopItemElementBoost(id, element);
            content.chestLevel = LogicStaticData::getShopItemElementForceToLevel(id, element);
            break;
        case kPackElementGold:
            content.gold = LogicStaticData::getShopItemElementValue(id, element);
            break;
        case kPackElementDiamonds:
            content.diamonds = LogicStaticData::getShopItemElementValue(id, element);
            break;
        default:
            return 10;
        }
    }
    return 0;
}

} // namespace

LogicShopItemPurchaseCommand::LogicShopItemPurchaseCommand() : m_shopItemId(-1), m_text(nullptr), m_giveDiamonds(true)
{
}

LogicShopItemPurchaseCommand::~LogicShopItemPurchaseCommand()
{
    delete m_text;
}

void LogicShopItemPurchaseCommand::destruct()
{
    m_shopItemId = -1;
    // setText both frees the old text and leaves the pointer null, so the destructor has nothing
    // left to delete.
    setText(nullptr);
    m_giveDiamonds = true;
    LogicServerCommand::destruct();
}

void LogicShopItemPurchaseCommand::setText(String* text)
{
    // Guards against deleting the text that is about to be kept.
    if (text != m_text) {
        delete m_text;
        m_text = text;
    }
}

int32_t LogicShopItemPurchaseCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    if (m_shopItemId < 0) {
        return 101;
    }
    // An item must be one of the two pack kinds. The answer also selects the shop record, the
    // source numbers and the way the chest is given further down.
    const bool starter = LogicStaticData::isStarterPackItem(m_shopItemId);
    if (!starter && !LogicStaticData::isSpecialOfferPackItem(m_shopItemId)) {
        return 100;
    }
    LogicClientAvatar* avatar = level != nullptr ? level->getAvatar() : nullptr;
    if (avatar == nullptr) {
        return 1;
    }
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 2;
    }
    LogicShop* shop = home->getShop();
    if (shop == nullptr) {
        return 3;
    }
    PackContent content;
    if (const int32_t refused = readPackContent(m_shopItemId, starter, content); refused != 0) {
        return refused;
    }
    // Plausibly intended: a pack already held still pays its diamonds.
    const bool held = (starter && shop->isStarterPackPurchased(m_shopItemId)) ||
                      avatar->getMaxScore() < LogicStaticData::getShopItemTrophyLimit(m_shopItemId) ||
                      shop->isSpecialOfferSoldOut();
    // The cards of a special offer travel only as an argument of the chest purchase, so without a
    // chest they could not be delivered.
    if (!starter && content.cardOffer && content.chestId <= 0) {
        return 20;
    }
    // All refusals come before this point, so a call that does not apply gets the same refusal
    // codes but leaves the avatar, shop and home untouched.
    if (!isApplying(mode)) {
        return 0;
    }
    // held was worked out before this marking; testing it afterwards would see the purchase being
    // made right now.
    if (starter) {
        shop->setStarterPackPurchased(m_shopItemId, held);
    } else {
        shop->setSpecialOfferPackPurchased(m_shopItemId, held);
    }
    const int32_t source = starter ? 29 : 35;
    const int32_t subSource = starter ? 7 : 14;
    LogicAvatarChangeListener* listener = avatar->getChangeListener();
    if (!held && content.gold > 0) {
        avatar->receiveGold(content.gold, 0, 0, source, subSource, m_shopItemId, -1);
    }
    // Not tied to held: the diamonds depend only on the pack content and m_giveDiamonds. The
    // listener gets 0 for a held pack and 1 otherwise.
    if (content.diamonds > 0 && m_giveDiamonds) {
        avatar->setDiamonds(avatar->getDiamonds() + content.diamonds);
        avatar->addPurchasedDiamonds(content.diamonds);
        if (listener != nullptr) {
            listener->diamondsPurchased(source, subSource, content.diamonds, held ? 0 : 1, m_shopItemId);
        }
    }
    if (!held && content.chestId > 0) {
        // A forced level of 3 is used as it is; -1 falls back to the current arena.
        const int32_t chestLevel = content.chestLevel >= 0 ? content.chestLevel : avatar->getArena();
        LogicClientHome* clientHome = home->getClientHome();
        LogicHomeChangeListener* homeListener = home->getChangeListener();
        if (starter) {
            clientHome->chestPurchasedWithoutCards(homeListener, content.chestId, chestLevel, 0, 0, 7, 7,
                                                   content.chestBoost);
            homeListener->chestPurchased(avatar, content.chestId, chestLevel, 0, 0, 7, 7, 7);
        } else {
            const int32_t count = shop->getOfferSpellCountMin(m_shopItemId);
            // Packs the offer into one number, the card count in the high 32 bits and the card id
            // in the low 32. A count of 20 of id 7 gives 20 * 4294967296 + 7 = 85899345927; a
            // count below 1 gives -1, for no cards. The casts to unsigned keep a sign bit of the
            // id from spreading into the count.
            const int64_t cards =
                count < 1 ? -1
                          : static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(count)) << 32) |
                                                 static_cast<uint32_t>(shop->getOfferSpellId(m_shopItemId)));
            clientHome->chestPurchased(homeListener, content.chestId, chestLevel, 0, 0, 11, 13, cards,
                                       content.chestBoost);
            homeListener->chestPurchased(avatar, content.chestId, chestLevel, 0, 0, 11, 13, 14);
        }
    }
    // Reported for held packs too, with an empty String when there is no text.
    if (listener != nullptr) {
        listener->offerPurchased(LogicStaticData::getShopItemName(m_shopItemId),
                                 m_text != nullptr ? *m_text : String());
    }
    return 0;
}

void LogicShopItemPurchaseCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeInt(m_shopItemId);
    encoder.writeString(m_text);
    encoder.writeBoolean(m_giveDiamonds);
    LogicServerCommand::encode(encoder);
}

void LogicShopItemPurchaseCommand::decode(ByteStream& stream)
{
    m_shopItemId = stream.readInt();
    // setText frees the text of an earlier decode before taking the new one.
    setText(stream.readString(MAX_TEXT_LENGTH));
    m_giveDiamonds = stream.readBoolean();
    LogicServerCommand::decode(stream);
}
