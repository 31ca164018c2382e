/*
 * Copies the avatar's last season id into its last tournament id, working purely on avatar state
 * because the command has no fields of its own.
 */
#include "logic/commands/home/LogicUpdateLastTournamentCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "codec/ByteStream.h"

LogicUpdateLastTournamentCommand::LogicUpdateLastTournamentCommand() = default;

LogicUpdateLastTournamentCommand::~LogicUpdateLastTournamentCommand() = default;

void LogicUpdateLastTournamentCommand::destruct()
{
    LogicCommand::destruct();
}

int32_t LogicUpdateLastTournamentCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    if (getHome(level) == nullptr) {
        return 1;
    }
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 2;
    }
    // Equal ids mean nothing is left to mark. With season 12 and tournament 11 the first applying
    // run stores 12, and a second run returns 3.
    if (avatar->getLastSeasonId() == avatar->getLastTournamentId()) {
        return 3;
    }
    if (isApplying(mode)) {
        avatar->setLastTournamentId(avatar->getLastSeasonId());
    }
    return 0;
}

void LogicUpdateLastTournamentCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
}

void LogicUpdateLastTournamentCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
}
