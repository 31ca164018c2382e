#include "logic/commands/server/LogicAllianceUnitReceivedCommand.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "logic/LogicRealtimeListener.h"
#include "protocol/codec/ByteStream.h"

LogicAllianceUnitReceivedCommand::LogicAllianceUnitReceivedCommand() : m_donorName(nullptr), m_spellDataId(-1) {}

LogicAllianceUnitReceivedCommand::~LogicAllianceUnitReceivedCommand()
{
    delete m_donorName;
}

void LogicAllianceUnitReceivedCommand::destruct()
{
    delete m_donorName;
    m_donorName = nullptr;
    m_spellDataId = -1;
    LogicServerCommand::destruct();
}

int32_t LogicAllianceUnitReceivedCommand::getCommandValue() const
{
    Debugger::hudPrint("ERROR/TODO IN LogicAllianceUnitReceivedCommand", -1);
    return 1;
}

void LogicAllianceUnitReceivedCommand::setDonorName(String* name)
{
    if (name != m_donorName) {
        delete m_donorName;
        m_donorName = name;
    }
}

int32_t LogicAllianceUnitReceivedCommand::execute(LogicRealtimeListener*, int32_t)
{
    // The card goes into the level's home; a level without one cannot take it.
    return 1;
}

void LogicAllianceUnitReceivedCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeString(m_donorName);
    encoder.writeVInt(m_spellDataId);
    LogicServerCommand::encode(encoder);
}

void LogicAllianceUnitReceivedCommand::decode(ByteStream& stream)
{
    delete m_donorName;
    m_donorName = stream.readString(MAX_NAME_BYTES);
    m_spellDataId = stream.readVInt();
    LogicServerCommand::decode(stream);
}
