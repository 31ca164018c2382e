/*
 * Carries six integers describing a played spell from the issuing player to the battle. They live
 * in one array whose order is shared by setSpell, the wire form, the JSON keys and doSpell, so a
 * change to that order must be made in all of them. execute hands the array over with the
 * executor's account, which must be set beforehand.
 */
#include "logic/commands/battle/LogicDoSpellCommand.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/battle/LogicGameBattle.h"
#include "codec/ByteStream.h"

namespace {

// Each key names the value at the same index of m_values: "px" at index 2 goes with m_values[2].
constexpr const char* kDoSpellKeys[LogicDoSpellCommand::VALUE_COUNT] = {"id", "lv", "px", "py", "ex", "ey"};

} // namespace

LogicDoSpellCommand::LogicDoSpellCommand()
{
    // A spell id of -1 marks the command as empty, which execute refuses with 2.
    setSpell(-1, -1, 0, 0, 0, 0);
}

LogicDoSpellCommand::~LogicDoSpellCommand() = default;

void LogicDoSpellCommand::destruct()
{
    setSpell(-1, -1, 0, 0, 0, 0);
    LogicCommand::destruct();
}

int32_t LogicDoSpellCommand::getCommandValue() const
{
    Debugger::error("DO NOT COME HERE YOU!");
    return 100;
}

void LogicDoSpellCommand::setSpell(int32_t spellId, int32_t level, int32_t px, int32_t py, int32_t ex, int32_t ey)
{
    m_values[0] = spellId;
    m_values[1] = level;
    m_values[2] = px;
    m_values[3] = py;
    m_values[4] = ex;
    m_values[5] = ey;
}

int32_t LogicDoSpellCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    // Tested before the level and the mode, so checking and applying both refuse an empty command.
    if (m_values[0] < 0) {
        return 2;
    }
    if (level == nullptr || level->getLogicType() != LogicRealtimeListener::LOGIC_TYPE_BATTLE) {
        return 0;
    }
    // A checking pass stops here and does not look for the player, so 100 can come only from
    // applying.
    if (!isApplying(mode)) {
        Debugger::hudPrint("SIMULATE SPELL COMMAND!!!", -1);
        return 0;
    }
    // A level of the battle type that is not ours has no players to find.
    LogicGameBattle* battle = dynamic_cast<LogicGameBattle*>(level);
    return battle != nullptr ? battle->doSpell(m_executorAccountId, m_values) : LogicGameBattle::RESULT_NO_PLAYER;
}

void LogicDoSpellCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    for (int32_t value : m_values) {
        encoder.writeVInt(value);
    }
}

void LogicDoSpellCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    // Reads by reference, in array order, exactly as many values as encode writes.
    for (int32_t& value : m_values) {
        value = stream.readVInt();
    }
}

LogicJSONObject* LogicDoSpellCommand::saveToJSON() const
{
    LogicJSONObject* object = LogicCommand::saveToJSON();
    for (int32_t i = 0; i < VALUE_COUNT; ++i) {
        object->put(kDoSpellKeys[i], new LogicJSONNumber(m_values[i]));
    }
    return object;
}

void LogicDoSpellCommand::loadFromJSON(const LogicJSONObject* object)
{
    LogicCommand::loadFromJSON(object);
    for (int32_t i = 0; i < VALUE_COUNT; ++i) {
        // The present value is the fallback, so a key that is absent leaves its slot alone.
        m_values[i] = LogicJSONHelper::getInt(object, String(kDoSpellKeys[i]), m_values[i]);
    }
}
