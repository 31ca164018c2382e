/*
 * Passes a TV replay id, two numbers and an optional message to the avatar's listener. execute
 * checks avatar, home, clan membership, id and both numbers before it looks at the mode, so a bad
 * command fails even when it isn't being applied. The id and message are owned and change only
 * through their setters.
 */
#include "logic/commands/home/LogicShareTvReplayCommand.h"

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "codec/ByteStream.h"

LogicShareTvReplayCommand::LogicShareTvReplayCommand() : m_secondValue(-1), m_replayId(nullptr), m_firstValue(0), m_message(nullptr) {}

LogicShareTvReplayCommand::~LogicShareTvReplayCommand()
{
    setMessage(nullptr);
    setReplayId(nullptr);
}

void LogicShareTvReplayCommand::destruct()
{
    setMessage(nullptr);
    setReplayId(nullptr);
    // Back to the constructor's values, so a reused command fails in execute until it is filled
    // again.
    m_secondValue = -1;
    m_firstValue = 0;
    LogicCommand::destruct();
}

int32_t LogicShareTvReplayCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr || getHome(level) == nullptr) {
        return 5;
    }
    if (!avatar->isInAlliance()) {
        return 2;
    }
    if (m_replayId == nullptr) {
        return 4;
    }
    // Shares code 5 with the missing avatar or home; 0 is accepted.
    if (m_firstValue < 0) {
        return 5;
    }
    // -1 is the default, so a second value that was never set stops here.
    if (m_secondValue == -1) {
        return 7;
    }
    if (isApplying(mode)) {
        if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
            // The first value is passed before the second, although the second is written first on
            // the wire.
            listener->tvReplayShared(m_replayId, m_firstValue, m_secondValue, (m_message != nullptr ? *m_message : String()));
        }
    }
    return 0;
}

void LogicShareTvReplayCommand::encode(ChecksumEncoder& encoder) const
{
    // The order is second value, id, first value, message flag, optional message, base fields.
    // decode must follow it exactly, as nothing in the stream names the fields.
    encoder.writeVInt(m_secondValue);
    // Always an id on the wire: (0, 0) stands for none.
    const LogicLong noneReplayId(0, 0);
    encoder.writeLogicLong(m_replayId != nullptr ? m_replayId : &noneReplayId);
    encoder.writeVInt(m_firstValue);
    encoder.writeBoolean(m_message != nullptr);
    if (m_message != nullptr) {
        encoder.writeString(m_message);
    }
    LogicCommand::encode(encoder);
}

void LogicShareTvReplayCommand::decode(ByteStream& stream)
{
    setMessage(nullptr);
    setReplayId(nullptr);
    m_secondValue = stream.readVInt();
    setReplayId(stream.readLogicLong());
    m_firstValue = stream.readVInt();
    if (stream.readBoolean()) {
        setMessage(stream.readString(MAX_TEXT_LENGTH));
    }
    LogicCommand::decode(stream);
}

void LogicShareTvReplayCommand::setMessage(String* value)
{
    // Setting the string already held must not delete it.
    if (value != m_message) {
        delete m_message;
        m_message = value;
    }
}

void LogicShareTvReplayCommand::setReplayId(LogicLong* value)
{
    if (value != m_replayId) {
        delete m_replayId;
        m_replayId = value;
    }
}
