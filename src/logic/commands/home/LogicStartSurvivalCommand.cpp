/*
 * Tells the avatar's listener that a survival run starts. The command changes no avatar state
 * itself, and fails only when there is no avatar. Two numbers follow the base fields on the wire,
 * in the same order for encode and decode.
 */
#include "logic/commands/home/LogicStartSurvivalCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "codec/ByteStream.h"

LogicStartSurvivalCommand::LogicStartSurvivalCommand() : m_survivalId(-1), m_secondValue(0) {}

LogicStartSurvivalCommand::~LogicStartSurvivalCommand() = default;

void LogicStartSurvivalCommand::destruct()
{
    m_survivalId = -1;
    m_secondValue = 0;
    LogicCommand::destruct();
}

int32_t LogicStartSurvivalCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 1;
    }
    if (isApplying(mode)) {
        if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
            // The free diamond count is read from the avatar at this moment rather than taken from
            // the stream.
            listener->survivalStarted(m_survivalId, avatar->getFreeDiamonds());
        }
    }
    return 0;
}

void LogicStartSurvivalCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_survivalId);
    encoder.writeVInt(m_secondValue);
}

void LogicStartSurvivalCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_survivalId = stream.readVInt();
    m_secondValue = stream.readVInt();
}
