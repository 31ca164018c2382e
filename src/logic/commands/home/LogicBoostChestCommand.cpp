/*
 * Fills the home's count of boosted free chests and tells the avatar's listener how many seconds
 * the free chest timer still has. Execution first resolves home, avatar and chest state, and codes
 * 1 to 3 say which one was missing. Serialization adds nothing to the base command's data, since
 * there is no field to carry.
 */
#include "logic/commands/home/LogicBoostChestCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "codec/ByteStream.h"

LogicBoostChestCommand::LogicBoostChestCommand() = default;

LogicBoostChestCommand::~LogicBoostChestCommand() = default;

void LogicBoostChestCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicBoostChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 2;
    }
    LogicClientHome* chests = home->getClientHome();
    if (chests == nullptr) {
        return 3;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    // The count is set, not added to, so a repeated command refills it to the maximum instead of
    // stacking.
    chests->setFreeChestsBoosted(LogicClientHome::MAX_FREE_CHESTS_BOOSTED);
    if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
        listener->freeChestBoosted(chests->getFreeChestTimer().getRemainingSeconds());
    }
    return 0;
}

void LogicBoostChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicBoostChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
