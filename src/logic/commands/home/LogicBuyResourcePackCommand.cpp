/*
 * Trades diamonds for the gold of a shop pack. The pack id is resolved against the shop sections,
 * then the price is checked and, in an applying mode, taken before the gold is credited. The
 * spending is split into free and paid diamonds, which go along with the gold.
 */
#include "logic/commands/home/LogicBuyResourcePackCommand.h"

#include "foundation/data/tables/LogicShopItemData.h"
#include "foundation/data/tables/LogicShopSectionData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "codec/ByteStream.h"

namespace {

// The first item of any section whose "Id" is the pack id.
const LogicShopItemData* findResourcePack(int32_t id)
{
    // Sections are searched in ascending type and missing ones are skipped, so an id present in
    // two sections resolves to the lower type.
    for (int32_t type = 0; type < LogicShopSectionData::SECTION_COUNT; ++type) {
        const LogicShopSectionData* section = LogicStaticTables::getShopSection(type);
        const LogicShopItemData* item = section != nullptr ? section->findItemById(id) : nullptr;
        if (item != nullptr) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

LogicBuyResourcePackCommand::LogicBuyResourcePackCommand() : m_packId(-1) {}

LogicBuyResourcePackCommand::~LogicBuyResourcePackCommand() = default;

void LogicBuyResourcePackCommand::destruct()
{
    m_packId = -1;
    LogicCommand::destruct();
}

int32_t LogicBuyResourcePackCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (!isHomeLevel(level)) {
        return 2;
    }
    const LogicShopItemData* pack = findResourcePack(m_packId);
    if (pack == nullptr) {
        return 3;
    }
    LogicClientAvatar* avatar = getAvatar(level);
    // Code 5 covers a missing avatar, a negative price and too few diamonds. A price of 0 passes
    // if the avatar's check accepts it.
    if (avatar == nullptr || pack->m_price < 0 || !avatar->hasEnoughDiamonds(pack->m_price)) {
        return 5;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    const int32_t diamondsBefore = avatar->getDiamonds();
    const int32_t freeBefore = avatar->getFreeDiamonds();
    avatar->useDiamonds(pack->m_price);
    if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
        listener->diamondsSpent(4, m_packId, pack->m_value, pack->m_price, pack->m_value);
    }
    // Differences around useDiamonds give the split: if the total falls from 100 to 50 and the
    // free part from 30 to 0, freeSpent is 30 and paidSpent is 100 - 50 - 30 = 20.
    const int32_t freeSpent = freeBefore - avatar->getFreeDiamonds();
    const int32_t paidSpent = diamondsBefore - avatar->getDiamonds() - freeSpent;
    avatar->receiveGold(pack->m_value, paidSpent, freeSpent, 14, 4, m_packId, -1);
    home->getChangeListener()->shopItemPurchased(m_packId);
    return 0;
}

void LogicBuyResourcePackCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_packId);
}

void LogicBuyResourcePackCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_packId = stream.readVInt();
}
