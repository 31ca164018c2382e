/*
 * Starts the timed unlock of one chest, found by its id among the home's chest slots. The chest
 * must be startable, a worker must be free and the avatar must have a listener to supply the time;
 * only then does an applying run start the unlock and report it.
 */
#include "logic/commands/home/LogicUnlockBattleChestCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "codec/ByteStream.h"

LogicUnlockBattleChestCommand::LogicUnlockBattleChestCommand() : m_chestId(-1) {}

LogicUnlockBattleChestCommand::~LogicUnlockBattleChestCommand() = default;

void LogicUnlockBattleChestCommand::destruct()
{
    m_chestId = -1;
    LogicCommand::destruct();
}

int32_t LogicUnlockBattleChestCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    LogicClientAvatar* avatar = getAvatar(level);
    if (home == nullptr) {
        return 1;
    }
    LogicClientHome* chests = home->getClientHome();
    // The command carries a chest id, not a slot number; a negative result means no slot holds
    // that chest.
    const int32_t slot = chests->findChestSlotById(m_chestId);
    if (slot < 0) {
        return 2;
    }
    LogicChest* chest = chests->getChestSlot(slot);
    if (chest == nullptr) {
        return 4;
    }
    if (!chest->canStartUnlocking()) {
        return 5;
    }
    if (!chests->hasFreeWorker()) {
        return 4;
    }
    // The unlock needs the server time; without a listener nothing could start.
    LogicAvatarChangeListener* listener = avatar != nullptr ? avatar->getChangeListener() : nullptr;
    if (listener == nullptr) {
        return 6;
    }
    // Every refusal lies above this line, so a check and an applying run return the same code for
    // the same state.
    if (!isApplying(mode)) {
        return 0;
    }
    chest->startUnlocking(listener->getCurrentTimestamp());
    // Reported after the start, so the listener receives a chest whose unlock has already been
    // started.
    listener->chestUnlockStarted(chest, chests->getOccupiedSlotCount());
    return 0;
}

void LogicUnlockBattleChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_chestId);
}

void LogicUnlockBattleChestCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_chestId = stream.readVInt();
}
