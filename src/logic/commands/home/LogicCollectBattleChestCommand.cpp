/*
 * Starts the collecting of a chest found by its id among the home's chests. The chest must be
 * unlocked, not yet reported, and no other reward may be pending. The command itself grants no
 * reward: it notifies the home's listener through the chest and then tells the home that a chest
 * was opened.
 */
#include "logic/commands/home/LogicCollectBattleChestCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "codec/ByteStream.h"

// The id stays -1 until decode sets it.
LogicCollectBattleChestCommand::LogicCollectBattleChestCommand() : m_chestId(-1) {}

LogicCollectBattleChestCommand::~LogicCollectBattleChestCommand() = default;

void LogicCollectBattleChestCommand::destruct()
{
    m_chestId = -1;
    LogicCommand::destruct();
}

int32_t LogicCollectBattleChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 2;
    }
    LogicClientHome* chests = home->getClientHome();
    LogicChest* chest = chests->getChestById(m_chestId);
    if (chest == nullptr) {
        return 1;
    }
    if (!chest->isUnlocked()) {
        return 3;
    }
    if (chest->isReported()) {
        return 4;
    }
    // Looks at the whole chest store, not this chest: one pending reward holds back every other
    // chest.
    if (chests->isRewardPending()) {
        return 5;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    chest->notifyChanged(home->getChangeListener(), 1);
    home->onChestOpened();
    return 0;
}

// The base part comes first, and decode must keep that order.
void LogicCollectBattleChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_chestId);
}

void LogicCollectBattleChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_chestId = stream.readVInt();
}
