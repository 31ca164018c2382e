/*
 * Marks one story scroll as read in the game home and then reports the visit to the avatar's
 * listener, if there is one. It is accepted only on a home level.
 */
#include "logic/commands/home/LogicVisitStoryHomeCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "codec/ByteStream.h"

LogicVisitStoryHomeCommand::LogicVisitStoryHomeCommand() : m_storyId(-1), m_secondValue(0) {}

LogicVisitStoryHomeCommand::~LogicVisitStoryHomeCommand() = default;

void LogicVisitStoryHomeCommand::destruct()
{
    m_storyId = -1;
    m_secondValue = 0;
    LogicCommand::destruct();
}

int32_t LogicVisitStoryHomeCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicGameHome* home = getGameHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (!isHomeLevel(level)) {
        return 2;
    }
    // A negative id, including the default -1, is accepted as a visit with nothing to mark: it
    // returns 0 without touching the scrolls or the listener.
    if (m_storyId < 0 || !isApplying(mode)) {
        return 0;
    }
    home->getStoryScrolls()->markRead(m_storyId);
    if (LogicAvatarChangeListener* listener = getAvatarListener(level)) {
        listener->storyHomeVisited(0, m_storyId);
    }
    return 0;
}

void LogicVisitStoryHomeCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_storyId);
    encoder.writeVInt(m_secondValue);
}

void LogicVisitStoryHomeCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    // The story id comes first, then the second value, matching encode; leaving either out would
    // shift everything read after it.
    m_storyId = stream.readVInt();
    m_secondValue = stream.readVInt();
}
