/*
 * Brings the shop's record of what was seen up to date in the home. The command has no data of its
 * own, so encode and decode only forward to the base class.
 */
#include "logic/commands/home/LogicShopOpenedCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/home/LogicHome.h"
#include "logic/shop/LogicShop.h"
#include "codec/ByteStream.h"

LogicShopOpenedCommand::LogicShopOpenedCommand() = default;

LogicShopOpenedCommand::~LogicShopOpenedCommand() = default;

void LogicShopOpenedCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicShopOpenedCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    LogicShop* shop = home->getShop();
    // A home without a shop is no error: nothing is marked and the result is 0.
    if (isApplying(mode) && shop != nullptr) {
        shop->setShopDaySeen(shop->getShopDay());
        shop->updateLastOfferIds();
    }
    return 0;
}

void LogicShopOpenedCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicShopOpenedCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
