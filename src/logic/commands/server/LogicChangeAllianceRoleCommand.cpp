/*
 * Sets the avatar's role in its clan, provided the command is about the clan the avatar is in now.
 * The clan id is a heap object owned by the command and is freed whenever it is replaced or reset.
 */
#include "logic/commands/server/LogicChangeAllianceRoleCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "codec/ByteStream.h"

LogicChangeAllianceRoleCommand::LogicChangeAllianceRoleCommand() : m_allianceId(nullptr), m_role(0) {}

LogicChangeAllianceRoleCommand::~LogicChangeAllianceRoleCommand()
{
    delete m_allianceId;
}

void LogicChangeAllianceRoleCommand::destruct()
{
    delete m_allianceId;
    m_allianceId = nullptr;
    m_role = 0;
    LogicServerCommand::destruct();
}

void LogicChangeAllianceRoleCommand::setAllianceId(LogicLong* id)
{
    // Passing in the id already held must not free it.
    if (id != m_allianceId) {
        delete m_allianceId;
        m_allianceId = id;
    }
}

int32_t LogicChangeAllianceRoleCommand::execute(LogicRealtimeListener* level, int32_t)
{
    LogicClientAvatar* avatar = level != nullptr ? level->getAvatar() : nullptr;
    if (avatar == nullptr) {
        return 1;
    }
    // A command for another clan, or one that arrives once the avatar has left, is ignored and
    // still returns 0. A null id matches no clan.
    if (avatar->isInAlliance() && m_allianceId != nullptr && m_allianceId->equals(avatar->getAllianceId())) {
        avatar->setAllianceRole(m_role);
    }
    return 0;
}

void LogicChangeAllianceRoleCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeLogicLong(m_allianceId);
    encoder.writeVInt(m_role);
    LogicServerCommand::encode(encoder);
}

void LogicChangeAllianceRoleCommand::decode(ByteStream& stream)
{
    delete m_allianceId;
    m_allianceId = stream.readLogicLong();
    m_role = stream.readVInt();
    LogicServerCommand::decode(stream);
}
