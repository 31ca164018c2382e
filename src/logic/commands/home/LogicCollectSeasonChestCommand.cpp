/*
 * Moves the waiting season chest of the client home into its purchased chest. A negative season
 * chest value means that none is waiting, and applying the command puts the field back to -1, so a
 * repeated claim is refused. The command itself carries no data beyond the base part.
 */
#include "logic/commands/home/LogicCollectSeasonChestCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "codec/ByteStream.h"

LogicCollectSeasonChestCommand::LogicCollectSeasonChestCommand() = default;

LogicCollectSeasonChestCommand::~LogicCollectSeasonChestCommand() = default;

void LogicCollectSeasonChestCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicCollectSeasonChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (getAvatar(level) == nullptr) {
        return 2;
    }
    LogicClientHome* chests = home->getClientHome();
    // Zero is a valid season chest; just negative values mean none.
    if (chests->getSeasonChest() < 0) {
        return 6;
    }
    if (chests->getPurchasedChest() != nullptr) {
        return 5;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    // Both values are copied before the fields are reset, because the grant and the report still
    // need them: with chest 3 and boost 1, the fields end at -1 and 0 while the grant receives 3
    // and 1.
    const int32_t value = chests->getSeasonChest();
    const int32_t boost = chests->getSeasonBoost();
    chests->setSeasonChest(-1);
    chests->setSeasonBoost(0);
    chests->chestPurchasedWithoutCards(home->getChangeListener(), 15, value, 0, 0, 13, 16, boost);
    home->getChangeListener()->seasonChestCollected(value);
    home->onChestOpened();
    return 0;
}

void LogicCollectSeasonChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicCollectSeasonChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
