#include "logic/commands/home/LogicCollectMultiWinChestCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "protocol/codec/ByteStream.h"

LogicCollectMultiWinChestCommand::LogicCollectMultiWinChestCommand() = default;

LogicCollectMultiWinChestCommand::~LogicCollectMultiWinChestCommand() = default;

void LogicCollectMultiWinChestCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicCollectMultiWinChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    LogicClientHome* chests = home->getClientHome();
    if (!chests->hasStarChest()) {
        return 3;
    }
    LogicChest* chest = chests->getStarChest();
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
    chest->notifyChanged(home->getChangeListener(), 3);
    home->onChestOpened();
    return 0;
}

void LogicCollectMultiWinChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicCollectMultiWinChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
