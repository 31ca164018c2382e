/*
 * Carries one event type from the issuing player into the battle. When applying, execute passes it
 * to doEvent with the executor's account, so the account must be set before the call. The wire
 * form and the JSON form both put the base command's fields first and the event type after them.
 */
#include "logic/commands/battle/LogicDoEventCommand.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/battle/LogicGameBattle.h"
#include "codec/ByteStream.h"

LogicDoEventCommand::LogicDoEventCommand() : m_eventType(0) {}

LogicDoEventCommand::~LogicDoEventCommand() = default;

void LogicDoEventCommand::destruct()
{
    m_eventType = 0;
    LogicCommand::destruct();
}

int32_t LogicDoEventCommand::getCommandValue() const
{
    Debugger::error("DO NOT COME HERE YOU!");
    return 100;
}

int32_t LogicDoEventCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    // A checking pass ends here, before level is looked at, so it gives 0 even for a null level.
    if (!isApplying(mode)) {
        Debugger::hudPrint("SIMULATE EVENT COMMAND!!!", -1);
        return 0;
    }
    Debugger::hudPrint("EXECUTE EVENT COMMAND!!!", -1);
    if (level == nullptr) {
        return 3;
    }
    // Only the battle feeds events; any other level has no such player.
    LogicGameBattle* battle = dynamic_cast<LogicGameBattle*>(level);
    return battle != nullptr ? battle->doEvent(m_executorAccountId, m_eventType, 0) : LogicGameBattle::RESULT_NO_PLAYER;
}

void LogicDoEventCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_eventType);
}

void LogicDoEventCommand::decode(ByteStream& stream)
{
    // The base reads first because encode writes its fields first.
    LogicCommand::decode(stream);
    m_eventType = stream.readVInt();
}

LogicJSONObject* LogicDoEventCommand::saveToJSON() const
{
    LogicJSONObject* object = LogicCommand::saveToJSON();
    object->put("t", new LogicJSONNumber(m_eventType));
    return object;
}

void LogicDoEventCommand::loadFromJSON(const LogicJSONObject* object)
{
    LogicCommand::loadFromJSON(object);
    // The current value is passed as the fallback for a missing "t".
    m_eventType = LogicJSONHelper::getInt(object, String("t"), m_eventType);
}
