/*
 * Updates the seen replays of the home by adding one id, removing one id, or doing both in that
 * order, with -1 meaning that half is not requested. The list is consulted only when the mode
 * applies, so codes 3 and 4 come from an applying run alone, while a check answers 0 once a home
 * and an id are present.
 */
#include "logic/commands/home/LogicTvReplaySeenCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/home/LogicHome.h"
#include "codec/ByteStream.h"

LogicTvReplaySeenCommand::LogicTvReplaySeenCommand() : m_addId(-1), m_removeId(-1) {}

LogicTvReplaySeenCommand::~LogicTvReplaySeenCommand() = default;

void LogicTvReplaySeenCommand::destruct()
{
    m_addId = -1;
    m_removeId = -1;
    LogicCommand::destruct();
}

int32_t LogicTvReplaySeenCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (m_addId == -1) {
        if (m_removeId == -1) {
            return 2;
        }
        if (!isApplying(mode)) {
            return 0;
        }
        if (!home->hasSeenReplay(m_removeId)) {
            return 4;
        }
        home->removeSeenReplay(m_removeId);
        return 0;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    // An id already in the list ends the command here, so a removal requested along with it is not
    // carried out either.
    if (home->hasSeenReplay(m_addId)) {
        return 3;
    }
    home->addSeenReplay(m_addId);
    if (m_removeId != -1) {
        // The addition stays when the other replay is not in the list.
        if (!home->hasSeenReplay(m_removeId)) {
            return 4;
        }
        home->removeSeenReplay(m_removeId);
    }
    return 0;
}

void LogicTvReplaySeenCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_addId);
    encoder.writeVInt(m_removeId);
}

void LogicTvReplaySeenCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_addId = stream.readVInt();
    m_removeId = stream.readVInt();
}
