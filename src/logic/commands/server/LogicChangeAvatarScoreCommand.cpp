/*
 * Writes a score given by the server to the level's avatar modifier. The field holds -1 until
 * setScore or decode fills it, and a reset puts -1 back.
 */
#include "logic/commands/server/LogicChangeAvatarScoreCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarModifier.h"
#include "codec/ByteStream.h"

LogicChangeAvatarScoreCommand::LogicChangeAvatarScoreCommand() : m_score(-1) {}

LogicChangeAvatarScoreCommand::~LogicChangeAvatarScoreCommand() = default;

void LogicChangeAvatarScoreCommand::destruct()
{
    m_score = -1;
    LogicServerCommand::destruct();
}

int32_t LogicChangeAvatarScoreCommand::execute(LogicRealtimeListener* level, int32_t)
{
    LogicAvatarModifier* modifier = level != nullptr ? level->getAvatarModifier() : nullptr;
    // Zero is a valid score and is applied; a negative one is skipped. Neither that nor a missing
    // modifier is reported, as the result is 0 in each case.
    if (modifier != nullptr && m_score >= 0) {
        modifier->setScore(m_score);
    }
    return 0;
}

void LogicChangeAvatarScoreCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeInt(m_score);
    LogicServerCommand::encode(encoder);
}

void LogicChangeAvatarScoreCommand::decode(ByteStream& stream)
{
    m_score = stream.readInt();
    LogicServerCommand::decode(stream);
}
