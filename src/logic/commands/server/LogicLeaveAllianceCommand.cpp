/*
 * Takes the avatar out of its clan and then lengthens the wait before its next card request.
 * execute works only on a level of the home type, and goes through the avatar modifier first and
 * the home's donation timers second. The clan id is owned by the command; the flag is only carried
 * through encode and decode.
 */
#include "logic/commands/server/LogicLeaveAllianceCommand.h"

#include "foundation/system/Debugger.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarModifier.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "logic/time/LogicDonationTimers.h"
#include "codec/ByteStream.h"

namespace {

// A player who leaves waits 12 hours before asking a new clan for cards.
constexpr int32_t kLeaveRequestSeconds = 43200;

} // namespace

LogicLeaveAllianceCommand::LogicLeaveAllianceCommand() : m_allianceId(nullptr), m_flag(false) {}

LogicLeaveAllianceCommand::~LogicLeaveAllianceCommand()
{
    delete m_allianceId;
}

void LogicLeaveAllianceCommand::destruct()
{
    delete m_allianceId;
    m_allianceId = nullptr;
    m_flag = false;
    LogicServerCommand::destruct();
}

int32_t LogicLeaveAllianceCommand::getCommandValue() const
{
    Debugger::error("ERROR/TODO IN LogicLeaveAllianceCommand");
    return 2;
}

void LogicLeaveAllianceCommand::setAllianceId(LogicLong* id)
{
    // The same pointer may be set again without being freed under the command.
    if (id != m_allianceId) {
        delete m_allianceId;
        m_allianceId = id;
    }
}

int32_t LogicLeaveAllianceCommand::execute(LogicRealtimeListener* level, int32_t)
{
    if (level == nullptr || level->getLogicType() != LogicRealtimeListener::LOGIC_TYPE_HOME) {
        return 1;
    }
    LogicAvatarModifier* modifier = level->getAvatarModifier();
    if (modifier == nullptr) {
        return 2;
    }
    // The id is lent, not cloned: the command still owns it after the call.
    modifier->leaveAlliance(m_allianceId);
    LogicHome* home = getHome(level);
    // The timers are optional; without a home or its timers the clan is still left and the result
    // is 0.
    if (home != nullptr && home->getDonationTimers() != nullptr) {
        home->getDonationTimers()->extendRequestTimer(level->getAvatar(), kLeaveRequestSeconds);
    }
    return 0;
}

void LogicLeaveAllianceCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeLogicLong(m_allianceId);
    encoder.writeBoolean(m_flag);
    LogicServerCommand::encode(encoder);
}

void LogicLeaveAllianceCommand::decode(ByteStream& stream)
{
    // Frees the id of an earlier decode or setter before it is replaced; the reads follow the
    // order of encode.
    delete m_allianceId;
    m_allianceId = stream.readLogicLong();
    m_flag = stream.readBoolean();
    LogicServerCommand::decode(stream);
}
