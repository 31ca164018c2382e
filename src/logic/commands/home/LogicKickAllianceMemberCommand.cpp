/*
 * Asks the avatar's listener to remove a member from the alliance; the command changes no member
 * list itself. It owns two optional heap objects, the message and the member id, and every
 * replacement goes through setters that free the old one. decode fills both, execute checks the
 * avatar, the level and the role, and encode writes them back in the order decode reads them.
 */
#include "logic/commands/home/LogicKickAllianceMemberCommand.h"

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicHome.h"
#include "codec/ByteStream.h"

LogicKickAllianceMemberCommand::LogicKickAllianceMemberCommand() : m_message(nullptr), m_memberId(nullptr) {}

LogicKickAllianceMemberCommand::~LogicKickAllianceMemberCommand()
{
    setMessage(nullptr);
    setMemberId(nullptr);
}

void LogicKickAllianceMemberCommand::destruct()
{
    setMessage(nullptr);
    setMemberId(nullptr);
    LogicCommand::destruct();
}

int32_t LogicKickAllianceMemberCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicClientAvatar* avatar = getAvatar(level);
    if (avatar == nullptr) {
        return 2;
    }
    if (!isHomeLevel(level)) {
        return 1;
    }
    // Roles compare as numbers: 1 is refused, 2 and above pass.
    if (avatar->getAllianceRole() < 2) {
        return 4;
    }
    if (isApplying(mode)) {
        if (LogicAvatarChangeListener* listener = avatar->getChangeListener()) {
            // A missing message is handed over as an empty String, so the listener needs no null
            // case for the text.
            listener->allianceMemberKicked(m_memberId, (m_message != nullptr ? *m_message : String()));
        }
    }
    return 0;
}

void LogicKickAllianceMemberCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeString(m_message);
    // Always an id on the wire: (0, 0) stands for none.
    const LogicLong noneMemberId(0, 0);
    encoder.writeLogicLong(m_memberId != nullptr ? m_memberId : &noneMemberId);
}

void LogicKickAllianceMemberCommand::decode(ByteStream& stream)
{
    // Frees the values of an earlier use first, so none of them remain while the new ones are
    // read.
    setMessage(nullptr);
    setMemberId(nullptr);
    LogicCommand::decode(stream);
    setMessage(stream.readString(MAX_TEXT_LENGTH));
    setMemberId(stream.readLogicLong());
}

void LogicKickAllianceMemberCommand::setMessage(String* value)
{
    // Without this test, passing the pointer already held would delete the object and then keep
    // it.
    if (value != m_message) {
        delete m_message;
        m_message = value;
    }
}

void LogicKickAllianceMemberCommand::setMemberId(LogicLong* value)
{
    if (value != m_memberId) {
        delete m_memberId;
        m_memberId = value;
    }
}
