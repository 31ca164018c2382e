#include "logic/commands/server/LogicDonateAllianceUnitCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "protocol/codec/ByteStream.h"

LogicDonateAllianceUnitCommand::LogicDonateAllianceUnitCommand() : m_spellDataId(-1), m_requestId(nullptr) {}

LogicDonateAllianceUnitCommand::~LogicDonateAllianceUnitCommand()
{
    delete m_requestId;
}

void LogicDonateAllianceUnitCommand::destruct()
{
    m_spellDataId = -1;
    delete m_requestId;
    m_requestId = nullptr;
    LogicServerCommand::destruct();
}

void LogicDonateAllianceUnitCommand::setRequestId(LogicLong* id)
{
    if (id != m_requestId) {
        delete m_requestId;
        m_requestId = id;
    }
}

int32_t LogicDonateAllianceUnitCommand::execute(LogicRealtimeListener* level, int32_t)
{
    LogicClientAvatar* avatar = level != nullptr ? level->getAvatar() : nullptr;
    if (avatar == nullptr) {
        return 0;
    }
    if (avatar->getChangeListener() != nullptr) {
        avatar->getChangeListener()->spellDonationFailed(m_spellDataId, 0, m_requestId);
    }
    return 0;
}

void LogicDonateAllianceUnitCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_spellDataId);
    encoder.writeLogicLong(m_requestId);
    LogicServerCommand::encode(encoder);
}

void LogicDonateAllianceUnitCommand::decode(ByteStream& stream)
{
    m_spellDataId = stream.readVInt();
    delete m_requestId;
    m_requestId = stream.readLogicLong();
    LogicServerCommand::decode(stream);
}
