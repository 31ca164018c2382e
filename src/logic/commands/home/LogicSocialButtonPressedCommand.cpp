/*
 * Forwards a button press to one of two handlers on the home, chosen by the stored number. Without
 * a home it returns 1; when not applying, it returns 0 and calls neither handler.
 */
#include "logic/commands/home/LogicSocialButtonPressedCommand.h"

#include "logic/LogicRealtimeListener.h"
#include "logic/home/LogicHome.h"
#include "codec/ByteStream.h"

LogicSocialButtonPressedCommand::LogicSocialButtonPressedCommand() : m_button(-1) {}

LogicSocialButtonPressedCommand::~LogicSocialButtonPressedCommand() = default;

void LogicSocialButtonPressedCommand::destruct()
{
    m_button = -1;
    LogicCommand::destruct();
}

int32_t LogicSocialButtonPressedCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (isApplying(mode)) {
        // Any number other than 0 or 1, including the default -1, calls no handler and still
        // returns 0.
        if (m_button == 0) {
            home->onSocialButtonPressed0();
        } else if (m_button == 1) {
            home->onSocialButtonPressed1();
        }
    }
    return 0;
}

void LogicSocialButtonPressedCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_button);
}

void LogicSocialButtonPressedCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_button = stream.readVInt();
}
