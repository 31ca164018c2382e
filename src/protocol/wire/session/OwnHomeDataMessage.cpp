/*
 * Moves a home, an avatar and one trailing integer through the stream in that fixed order. The
 * message owns both objects until a take method moves them out, after which encode refuses to run.
 */
#include "protocol/wire/session/OwnHomeDataMessage.h"

#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"

void OwnHomeDataMessage::HomeDeleter::operator()(LogicGameHome* home) const
{
    // unique_ptr skips its deleter when it holds null, so home is valid here.
    home->destruct();
    delete home;
}

OwnHomeDataMessage::OwnHomeDataMessage() : QuillonMessage(0), m_value(0) {}

OwnHomeDataMessage::~OwnHomeDataMessage() = default;

bool OwnHomeDataMessage::encode()
{
    // Tested before the base class writes, so a refusal for a missing part adds nothing to the
    // stream.
    if (m_home == nullptr || m_avatar == nullptr) {
        return false;
    }
    QuillonMessage::encode();
    ByteStream& s = getByteStream();
    if (!m_home->encode(s) || !m_avatar->encode(s)) {
        return false;
    }
    s.writeVInt(m_value);
    return true;
}

MessageDecodeResult OwnHomeDataMessage::decode()
{
    QuillonMessage::decode();
    ByteStream& s = getByteStream();
    // reset is used because make_unique cannot build a pointer with a custom deleter. It also
    // destructs a home left from an earlier decode.
    m_home.reset(new LogicGameHome());
    m_avatar = std::make_unique<LogicClientAvatar>();
    // The avatar follows the home directly, so it is not tried once the home fails. The stream's
    // error flag then tells a failed read from refused values.
    if (!m_home->decode(s) || !m_avatar->decode(s)) {
        return s.hasReadError() ? MessageDecodeResult::ReadError : MessageDecodeResult::BadValue;
    }
    m_value = s.readVInt();
    return finishDecode();
}

void OwnHomeDataMessage::destruct()
{
    m_home.reset();
    m_avatar.reset();
    m_value = 0;
    QuillonMessage::destruct();
}

void OwnHomeDataMessage::setHome(OwnedHome home)
{
    m_home = std::move(home);
}

OwnHomeDataMessage::OwnedHome OwnHomeDataMessage::takeHome()
{
    return std::move(m_home);
}

void OwnHomeDataMessage::setAvatar(std::unique_ptr<LogicClientAvatar> avatar)
{
    m_avatar = std::move(avatar);
}

std::unique_ptr<LogicClientAvatar> OwnHomeDataMessage::takeAvatar()
{
    return std::move(m_avatar);
}
