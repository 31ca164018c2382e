/*
 * Claims the clan crown chest for an avatar that is in an alliance. execute refuses with a
 * separate code for each failed condition, stops with 0 when the mode does not apply, and
 * otherwise reports the chest and then marks it as claimed on the client home. No data travels
 * beyond the base command.
 */
#include "logic/commands/home/LogicCollectClanChestCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "codec/ByteStream.h"

LogicCollectClanChestCommand::LogicCollectClanChestCommand() = default;

LogicCollectClanChestCommand::~LogicCollectClanChestCommand() = default;

void LogicCollectClanChestCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicCollectClanChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    LogicClientHome* chests = home->getClientHome();
    if (chests == nullptr) {
        return 2;
    }
    LogicChest* chest = chests->getClanCrownChest();
    if (chest == nullptr) {
        return 3;
    }
    // A chest that was already reported must not be reported to the listener again.
    if (chest->isReported()) {
        return 4;
    }
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 5;
    }
    if (!avatar->isInAlliance()) {
        return 6;
    }
    if (chests->isRewardPending()) {
        return 7;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    // The chest pointer is last used here, ahead of setLastClanChest(nullptr), so the report does
    // not depend on what clearing does to the object.
    chest->notifyChanged(home->getChangeListener(), 12);
    chests->setLastClanChest(nullptr);
    chests->setLastClanChestClaimed(true);
    return 0;
}

void LogicCollectClanChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicCollectClanChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
