/*
 * Passes a replay id and an optional message to the avatar's listener. execute needs an avatar, a
 * home, clan membership and an id, and changes neither avatar nor home itself. The command owns
 * the id and the message, and the setters free the old object whenever a new one replaces it.
 */
#include "logic/commands/home/LogicShareReplayCommand.h"

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "codec/ByteStream.h"

LogicShareReplayCommand::LogicShareReplayCommand() : m_replayId(nullptr), m_message(nullptr) {}

LogicShareReplayCommand::~LogicShareReplayCommand()
{
    setMessage(nullptr);
    setReplayId(nullptr);
}

void LogicShareReplayCommand::destruct()
{
    setMessage(nullptr);
    setReplayId(nullptr);
    LogicCommand::destruct();
}

int32_t LogicShareReplayCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicClientAvatar* avatar = getAvatar(level);
    // The home only has to exist; nothing further down reads it.
    if (avatar == nullptr || getHome(level) == nullptr) {
        return 5;
    }
    if (!avatar->isInAlliance()) {
        return 2;
    }
    if (m_replayId == nullptr) {
        return 3;
    }
    // Without a listener nothing is shared, yet the result is still 0.
    if (isApplying(mode)) {
        if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
            // A null message becomes an empty String, so a share without text still reaches the
            // listener.
            listener->replayShared(m_replayId, (m_message != nullptr ? *m_message : String()));
        }
    }
    return 0;
}

void LogicShareReplayCommand::encode(ChecksumEncoder& encoder) const
{
    // Always an id on the wire: (0, 0) stands for none.
    const LogicLong noneReplayId(0, 0);
    encoder.writeLogicLong(m_replayId != nullptr ? m_replayId : &noneReplayId);
    // This flag tells decode whether a string follows. Without it, decode would take the base
    // fields for message text.
    encoder.writeBoolean(m_message != nullptr);
    if (m_message != nullptr) {
        encoder.writeString(m_message);
    }
    LogicCommand::encode(encoder);
}

void LogicShareReplayCommand::decode(ByteStream& stream)
{
    setMessage(nullptr);
    setReplayId(nullptr);
    setReplayId(stream.readLogicLong());
    if (stream.readBoolean()) {
        setMessage(stream.readString(MAX_TEXT_LENGTH));
    }
    LogicCommand::decode(stream);
}

void LogicShareReplayCommand::setMessage(String* value)
{
    // Guards against deleting the very string that is being set.
    if (value != m_message) {
        delete m_message;
        m_message = value;
    }
}

void LogicShareReplayCommand::setReplayId(LogicLong* value)
{
    if (value != m_replayId) {
        delete m_replayId;
        m_replayId = value;
    }
}
