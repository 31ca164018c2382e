/*
 * Reports a matchmaking request to the avatar's listener, which is the only effect of applying it.
 * The stored mode picks between the survival call and the ordinary one.
 */
#include "logic/commands/home/LogicStartMatchmakeCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "codec/ByteStream.h"

LogicStartMatchmakeCommand::LogicStartMatchmakeCommand() : m_mode(-1), m_flag(false) {}

LogicStartMatchmakeCommand::~LogicStartMatchmakeCommand() = default;

void LogicStartMatchmakeCommand::destruct()
{
    m_mode = -1;
    m_flag = false;
    LogicCommand::destruct();
}

int32_t LogicStartMatchmakeCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    if (level == nullptr || level->getAvatarModifier() == nullptr) {
        return 1;
    }
    LogicAvatarChangeListener* listener = getAvatarListener(level);
    // A missing listener counts as success: the result is 0 and no call is made.
    if (!isApplying(mode) || listener == nullptr) {
        return 0;
    }
    if (m_mode == 2) {
        listener->survivalMatchmakeStarted();
    } else {
        // Any mode but 2 lands here. Mode 1 passes true as the second argument; 0 or the default
        // -1 passes false.
        listener->matchmakeStarted(m_flag, m_mode == 1);
    }
    return 0;
}

void LogicStartMatchmakeCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_mode);
    encoder.writeBoolean(m_flag);
}

void LogicStartMatchmakeCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_mode = stream.readVInt();
    m_flag = stream.readBoolean();
}
