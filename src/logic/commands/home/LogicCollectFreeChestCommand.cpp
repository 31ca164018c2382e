#include "logic/commands/home/LogicCollectFreeChestCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "protocol/codec/ByteStream.h"

LogicCollectFreeChestCommand::LogicCollectFreeChestCommand() = default;

LogicCollectFreeChestCommand::~LogicCollectFreeChestCommand() = default;

void LogicCollectFreeChestCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicCollectFreeChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    LogicClientHome* chests = home->getClientHome();
    if (!chests->hasFreeChest()) {
        return 3;
    }
    LogicChest* chest = chests->getFreeChest();
    if (chest == nullptr) {
        return 4;
    }
    if (chest->isReported()) {
        return 5;
    }
    if (chests->isRewardPending()) {
        return 7;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    chest->notifyChanged(home->getChangeListener(), 2);
    home->onChestOpened();
    return 0;
}

void LogicCollectFreeChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicCollectFreeChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
