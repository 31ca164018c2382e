/*
 * Sends a mail made of two texts and holds the next one back with a timer kept in the home.
 * execute makes all its checks first, then restarts the timer and passes the texts to the avatar's
 * listener. The command owns both strings, and every replacement or release goes through the two
 * setters.
 */
#include "logic/commands/home/LogicSendAllianceMailCommand.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "codec/ByteStream.h"

LogicSendAllianceMailCommand::LogicSendAllianceMailCommand() : m_mailText(nullptr), m_secondText(nullptr) {}

LogicSendAllianceMailCommand::~LogicSendAllianceMailCommand()
{
    setMailText(nullptr);
    setSecondText(nullptr);
}

void LogicSendAllianceMailCommand::destruct()
{
    setMailText(nullptr);
    setSecondText(nullptr);
    LogicCommand::destruct();
}

int32_t LogicSendAllianceMailCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 1;
    }
    if (m_mailText == nullptr) {
        return 3;
    }
    if (m_secondText == nullptr) {
        return 4;
    }
    LogicHome* home = getHome(level);
    if (home == nullptr) {
        return 6;
    }
    // Checked before the mode test, so a running timer refuses the command with 5 even when
    // nothing would be applied.
    if (home->getMailTimerSeconds() > 0) {
        return 5;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    LogicAvatarChangeListener* listener = avatar->getChangeListener();
    // The timer restarts even without a listener; the timestamp is then -1.
    home->restartMailTimer(LogicStaticData::getAllianceMailCooldownSeconds(),
                           listener != nullptr ? listener->getCurrentTimestamp() : -1);
    if (listener != nullptr) {
        // The second text goes first here, the reverse of the order on the wire.
        listener->allianceMailSent(*m_secondText, *m_mailText);
    }
    return 0;
}

void LogicSendAllianceMailCommand::encode(ChecksumEncoder& encoder) const
{
    // Both texts come before the base fields, and decode must read them in the same order.
    encoder.writeString(m_mailText);
    encoder.writeString(m_secondText);
    LogicCommand::encode(encoder);
}

void LogicSendAllianceMailCommand::decode(ByteStream& stream)
{
    setMailText(nullptr);
    setSecondText(nullptr);
    setMailText(stream.readString(MAX_TEXT_LENGTH));
    setSecondText(stream.readString(MAX_TEXT_LENGTH));
    LogicCommand::decode(stream);
}

void LogicSendAllianceMailCommand::setMailText(String* value)
{
    // Passing the pointer already held must do nothing: otherwise the string would be deleted and
    // the member left pointing at freed memory.
    if (value != m_mailText) {
        delete m_mailText;
        m_mailText = value;
    }
}

void LogicSendAllianceMailCommand::setSecondText(String* value)
{
    if (value != m_secondText) {
        delete m_secondText;
        m_secondText = value;
    }
}
