/*
 * Supplies the part all commands share: the executor account, the invalid flag and default answers
 * that subclasses override. The stream form and the JSON form here hold just the account; the type
 * is written separately, ahead of the body, by LogicCommandManager. The static helpers step from a
 * level to its home, avatar or listener and pass a null on at each step.
 */
#include "logic/commands/LogicCommand.h"

#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/system/Debugger.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"

LogicCommand::LogicCommand() : m_invalid(false), m_executorAccountId(0, 0) {}

LogicCommand::~LogicCommand() = default;

// This clears the invalid flag too, so isInvalid must be asked before destruct, not after.
void LogicCommand::destruct()
{
    m_invalid = false;
    m_executorAccountId = LogicLong(0, 0);
}

int32_t LogicCommand::getCommandValue() const
{
    return 1;
}

// Returns a failure code, so a subclass without its own execute never passes for a success, which
// is 0.
int32_t LogicCommand::execute(LogicRealtimeListener*, int32_t)
{
    return 1;
}

// Must write exactly what decode reads, in the same order, or the fields a subclass puts after it
// would be read from the wrong place.
void LogicCommand::encode(ChecksumEncoder& encoder) const
{
    LogicLongCodec::encode(&encoder, &m_executorAccountId);
}

void LogicCommand::decode(ByteStream& stream)
{
    LogicLongCodec::decode(&stream, &m_executorAccountId);
}

int32_t LogicCommand::getGoldCost(LogicRealtimeListener*) const
{
    return 0;
}

int32_t LogicCommand::getDiamondCost(LogicRealtimeListener*) const
{
    return 0;
}

LogicJSONObject* LogicCommand::saveToJSON() const
{
    auto* object = new LogicJSONObject(4);
    object->put("idHi", new LogicJSONNumber(m_executorAccountId.higherInt));
    object->put("idLo", new LogicJSONNumber(m_executorAccountId.lowerInt));
    return object;
}

// Each half is handled alone: with idHi 5 and no idLo, the upper half becomes 5 and the lower
// keeps its value. A null object is treated like one that lacks both keys.
void LogicCommand::loadFromJSON(const LogicJSONObject* object)
{
    const LogicJSONNumber* high = object != nullptr ? object->getJSONNumber("idHi") : nullptr;
    if (high != nullptr) {
        m_executorAccountId.higherInt = high->getIntValue();
    } else {
        Debugger::error("Replay - Load command from JSON failed! m_executorAccountId.higherInt tick was not found!");
    }
    const LogicJSONNumber* low = object != nullptr ? object->getJSONNumber("idLo") : nullptr;
    if (low != nullptr) {
        m_executorAccountId.lowerInt = low->getIntValue();
    } else {
        Debugger::error("Replay - Load command from JSON failed! m_executorAccountId.lowerInt was not found!");
    }
}

bool LogicCommand::isCommandEnabled() const
{
    return true;
}

// The flag is only ever raised here, so a command marked invalid earlier stays unusable even if
// this read goes well.
bool LogicCommand::decodeChecked(ByteStream& stream)
{
    decode(stream);
    if (stream.hasReadError()) {
        m_invalid = true;
    }
    return !m_invalid;
}

LogicHome* LogicCommand::getHome(LogicRealtimeListener* level)
{
    return level != nullptr ? dynamic_cast<LogicHome*>(level->getRealtimeListener()) : nullptr;
}

LogicGameHome* LogicCommand::getGameHome(LogicRealtimeListener* level)
{
    LogicHome* home = getHome(level);
    return home != nullptr ? home->getGameHome() : nullptr;
}

LogicClientAvatar* LogicCommand::getAvatar(LogicRealtimeListener* level)
{
    return level != nullptr ? level->getAvatar() : nullptr;
}

LogicAvatarChangeListener* LogicCommand::getAvatarListener(LogicRealtimeListener* level)
{
    LogicClientAvatar* avatar = getAvatar(level);
    return avatar != nullptr ? avatar->getChangeListener() : nullptr;
}

bool LogicCommand::isHomeLevel(LogicRealtimeListener* level)
{
    return level != nullptr && level->getLogicType() == LogicRealtimeListener::LOGIC_TYPE_HOME;
}
