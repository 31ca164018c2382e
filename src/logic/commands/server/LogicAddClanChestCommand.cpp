/*
 * Puts a clan crown chest into the player's client home once the server has granted one. execute
 * looks up the home and then the client home, answering each missing piece with its own non-zero
 * code before anything changes. The chest level and variant come from decode or setChest. encode
 * and decode must keep the same field order, with the base class's part first.
 */
#include "logic/commands/server/LogicAddClanChestCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "codec/ByteStream.h"

// A level of -1 means not set. execute turns down negative levels with 4, so a command that was
// never filled creates no chest.
LogicAddClanChestCommand::LogicAddClanChestCommand() : m_chestLevel(-1), m_unused{0, 0}, m_variant(0) {}

LogicAddClanChestCommand::~LogicAddClanChestCommand() = default;

void LogicAddClanChestCommand::destruct()
{
    m_chestLevel = -1;
    m_unused[0] = 0;
    m_unused[1] = 0;
    m_variant = 0;
    LogicServerCommand::destruct();
}

int32_t LogicAddClanChestCommand::execute(LogicRealtimeListener* level, int32_t)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    LogicClientHome* clientHome = home->getClientHome();
    if (clientHome == nullptr) {
        return 2;
    }
    if (m_chestLevel < 0) {
        return 4;
    }
    LogicClientAvatar* avatar = level->getAvatar();
    // When no chest comes back, the stored chests stay as they are, the listener hears nothing and
    // the result is still 0.
    if (LogicChest* chest = clientHome->createClanCrownChest(avatar, m_chestLevel, m_variant)) {
        clientHome->setClanCrownChest(chest);
        clientHome->setLastClanChest(nullptr);
        clientHome->setLastClanChestClaimed(false);
        if (avatar->getChangeListener() != nullptr) {
            avatar->getChangeListener()->clanChestAdded(0);
        }
    }
    return 0;
}

void LogicAddClanChestCommand::encode(ChecksumEncoder& encoder) const
{
    LogicServerCommand::encode(encoder);
    encoder.writeVInt(m_chestLevel);
    encoder.writeVInt(m_unused[0]);
    encoder.writeVInt(m_unused[1]);
    encoder.writeVInt(m_variant);
}

void LogicAddClanChestCommand::decode(ByteStream& stream)
{
    LogicServerCommand::decode(stream);
    m_chestLevel = stream.readVInt();
    m_unused[0] = stream.readVInt();
    m_unused[1] = stream.readVInt();
    m_variant = stream.readVInt();
}
