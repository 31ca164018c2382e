/*
 * Queues command records and passes them to a listener when they fall due, by a battle path or a
 * home path chosen from the level's logic type. addCommand offers a new record to the listener as
 * a check and sorts the queue; executeCommands later takes due records out and offers them again
 * to be applied. The listener's result decides what follows, with 0 as success. Records belong to
 * the queue until they are taken out; after that they are deleted here, except a successful home
 * record, which goes to the listener.
 */
#include "logic/commands/LogicCommandManager.h"

#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/commands/LogicCommand.h"
#include "logic/commands/LogicCommandFactory.h"
#include "logic/commands/LogicCommandLevel.h"
#include "logic/commands/LogicCommandManagerListener.h"
#include "codec/ByteStream.h"

// Starts with a listener of the base type, so there is one to call before setListener replaces it.
// The level is only borrowed and is not freed here.
LogicCommandManager::LogicCommandManager(LogicCommandLevel* level)
    : m_commands(10), m_listener(new LogicCommandManagerListener()), m_level(level)
{
}

LogicCommandManager::~LogicCommandManager()
{
    destruct();
}

// Setting the listener to null lets the destructor run this again after an explicit call without
// deleting it twice.
void LogicCommandManager::destruct()
{
    LogicEncodedCommand::clearList(m_commands);
    if (m_listener != nullptr) {
        m_listener->destruct();
        delete m_listener;
        m_listener = nullptr;
    }
}

// Takes ownership of the new listener and frees the old one. The early return for the same pointer
// matters: without it the object would be deleted and then stored again. Null is allowed, but
// commands executed without a listener count as failed.
void LogicCommandManager::setListener(LogicCommandManagerListener* listener)
{
    if (m_listener == listener) {
        return;
    }
    if (m_listener != nullptr) {
        m_listener->destruct();
        delete m_listener;
    }
    m_listener = listener;
}

// The queue takes over the record. An execute tick of -1 marks one that has not run yet; a record
// with any other value is just appended, keeping its sort tick and skipping the listener and the
// sort. The result of the check is not used, so the record stays queued whatever the listener
// answers.
void LogicCommandManager::addCommand(LogicEncodedCommand* record, int32_t tick)
{
    if (record == nullptr) {
        return;
    }
    m_commands.add(record);
    if (record->getExecuteTick() != -1) {
        return;
    }
    record->setSortTick(tick);
    if (m_listener != nullptr) {
        m_listener->commandReceived(record, m_level != nullptr ? m_level->getRealtimeListener() : nullptr,
                                    LogicCommand::MODE_CHECK);
    }
    sortBySortTick();
}

void LogicCommandManager::encodeCommands(ChecksumEncoder& encoder) const
{
    LogicEncodedCommand::encodeList(encoder, m_commands);
}

bool LogicCommandManager::decodeCommands(ByteStream& stream)
{
    return LogicEncodedCommand::decodeList(stream, m_commands);
}

// An insertion sort, which is cheap when just the last record is out of place. Sort ticks 5, 7, 5
// become 5, 5, 7, with the newer 5 behind the older one, so records of the same tick run in the
// order they were added.
void LogicCommandManager::sortBySortTick()
{
    // Stable: a record passes its predecessor only on a strictly smaller tick.
    for (int32_t i = 1; i < m_commands.size(); ++i) {
        LogicEncodedCommand* record = m_commands.get(i);
        const int32_t key = record != nullptr ? record->getSortTick() : -1;
        int32_t j = i - 1;
        while (j >= 0) {
            const LogicEncodedCommand* before = m_commands.get(j);
            if ((before != nullptr ? before->getSortTick() : -1) <= key) {
                break;
            }
            m_commands.set(j + 1, m_commands.get(j));
            --j;
        }
        m_commands.set(j + 1, record);
    }
}

// Without a level the queue is left as it is. For home commands the update flag is raised and then
// put back to its earlier value rather than cleared, so a flag that was already set survives.
void LogicCommandManager::executeCommands()
{
    if (m_level == nullptr) {
        Debugger::warning("LogicCommandManager:: Probably in BATTLE!!!");
        return;
    }
    const int32_t tick = m_level->getLogicTick();
    LogicRealtimeListener* level = m_level->getRealtimeListener();
    if (level != nullptr && level->getLogicType() == LogicRealtimeListener::LOGIC_TYPE_BATTLE) {
        executeBattleCommands(tick, level);
        return;
    }
    const int32_t savedFlag = m_level->getUpdateFlag();
    m_level->setUpdateFlag(1);
    executeHomeCommands(tick, level);
    m_level->setUpdateFlag(savedFlag);
}

// The index moves on only when a record stays, since a removal brings the next one to the same
// place. A record that is not due does not end the loop: the queue is sorted by sort tick, but the
// due time comes from the given tick.
void LogicCommandManager::executeBattleCommands(int32_t tick, LogicRealtimeListener* level)
{
    int32_t i = 0;
    while (i < m_commands.size()) {
        LogicEncodedCommand* record = m_commands.get(i);
        if (record == nullptr) {
            m_commands.remove(i);
            continue;
        }
        const int32_t delay = tick - record->getGivenTick();
        if (delay < BATTLE_DELAY) {
            ++i;
            continue;
        }
        // If BATTLE_DELAY were 20, a record given at tick 80 would run at tick 100 unchanged. One
        // given at 75 would have its given tick moved to 80 and be reported as 5 late, so the
        // listener sees the same distance for each command.
        if (delay > BATTLE_DELAY) {
            record->setGivenTick(tick - BATTLE_DELAY);
            Debugger::warning(String::format("Command was late. Tick when given modified by %d", delay - BATTLE_DELAY));
        }
        // Taken out before the listener is called, so anything the listener does to the queue
        // cannot reach this record.
        m_commands.remove(i);
        const int32_t result = m_listener != nullptr ? m_listener->commandReceived(record, level, LogicCommand::MODE_BATTLE) : 1;
        if (result != 0) {
            record->setSortTick(LogicEncodedCommand::SORT_TICK_FAILED);
            if (m_listener != nullptr) {
                m_listener->commandFailed(record, result);
            }
        } else {
            record->setExecuteTick(tick);
        }
        // Reached after success and failure alike, so a listener must not keep a battle record
        // beyond its callback.
        record->clear();
        delete record;
    }
}

// Goes by the execute tick, unlike the battle path, and does not correct late records. The state
// check comes before the tick, so a refused command is dropped even if it was meant for later.
void LogicCommandManager::executeHomeCommands(int32_t tick, LogicRealtimeListener* level)
{
    int32_t i = 0;
    while (i < m_commands.size()) {
        LogicEncodedCommand* record = m_commands.get(i);
        if (record == nullptr) {
            m_commands.remove(i);
            continue;
        }
        if (!checkCommandState(record->getType())) {
            // Refused in this state: waiting would stall every later record
            // behind it, so it leaves the queue and the listener hears of it.
            m_commands.remove(i);
            if (m_listener != nullptr) {
                m_listener->commandFailed(record, REFUSED_BY_STATE);
            }
            delete record;
            continue;
        }
        // At tick 50 a record for tick 60 waits, while one for 50, or one still at -1, runs now.
        if (record->getExecuteTick() > tick) {
            ++i;
            continue;
        }
        m_commands.remove(i);
        // A missing listener counts as failure 1, so the record is deleted below and does not stay
        // in the queue.
        const int32_t result = m_listener != nullptr ? m_listener->commandReceived(record, level, LogicCommand::MODE_EXECUTE) : 1;
        if (result != 0) {
            Debugger::warning(String::format("Failed to execute command: %d failCode: %d", record->getType(), result));
            if (m_listener != nullptr) {
                m_listener->commandFailed(record, result);
            }
            delete record;
            continue;
        }
        // Stamped before the callback so the listener sees the tick. With commandExecuted the
        // record passes to the listener, and it must not be touched here afterwards.
        record->setExecuteTick(tick);
        if (m_listener != nullptr) {
            m_listener->commandExecuted(record);
        } else {
            delete record;
        }
    }
}

// Without a level the logic type is 0, which refuses home types (500 to 599) but lets others
// through. In a battle every type is refused.
bool LogicCommandManager::checkCommandState(int32_t type) const
{
    LogicRealtimeListener* level = m_level != nullptr ? m_level->getRealtimeListener() : nullptr;
    const int32_t logicType = level != nullptr ? level->getLogicType() : 0;
    if (LogicCommand::isHomeType(type) && logicType != LogicRealtimeListener::LOGIC_TYPE_HOME) {
        Debugger::error(
            String::format("Execute command failed! Command is only allowed in home state. Command: %d", type));
        return false;
    }
    if (logicType == LogicRealtimeListener::LOGIC_TYPE_BATTLE) {
        Debugger::warning("Execute command failed! Commands are not allowed in visit state.");
        return false;
    }
    return true;
}

void LogicCommandManager::encodeCommand(ChecksumEncoder& encoder, const LogicCommand& command)
{
    encoder.writeVInt(command.getCommandType());
    command.encode(encoder);
}

// Returns a command the caller owns, or null. After a null the stream may stand in the middle of a
// command, so whatever follows cannot be read as the next one.
LogicCommand* LogicCommandManager::decodeCommand(ByteStream& stream, bool allowDebug, bool allowServer)
{
    const int32_t type = stream.readVInt();
    if (stream.hasReadError()) {
        return nullptr;
    }
    LogicCommand* command = LogicCommandFactory::createCommand(type);
    if (command == nullptr) {
        return nullptr;
    }
    // Type 201 is discarded unless allowServer is set, whereas 504 is affected by neither flag.
    // The test comes before the body is read, so a forbidden command never decodes its fields.
    if ((LogicCommand::isDebugType(type) && !allowDebug) || (LogicCommand::isServerType(type) && !allowServer)) {
        command->destruct();
        delete command;
        return nullptr;
    }
    if (!command->decodeChecked(stream)) {
        command->destruct();
        delete command;
        return nullptr;
    }
    return command;
}
