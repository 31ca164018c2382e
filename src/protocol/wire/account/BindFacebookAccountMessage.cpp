/*
 * Moves a force flag and two owned strings to and from the message's byte stream. The stream calls
 * are given only values, not field names, so encode() and decode() must keep the same order. The
 * string setters take ownership and the take methods give it away, leaving the field null.
 */
#include "foundation/text/String.h"
#include "protocol/wire/account/BindFacebookAccountMessage.h"

BindFacebookAccountMessage::BindFacebookAccountMessage() : QuillonMessage(0)
{
    clearFields();
}

// Defaulted here rather than in the header because destroying the unique_ptr fields needs the
// complete String type.
BindFacebookAccountMessage::~BindFacebookAccountMessage() = default;

bool BindFacebookAccountMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeBoolean(m_force);
    s.writeString(m_facebookId.get());
    s.writeString(m_accessToken.get());
    return true;
}

MessageDecodeResult BindFacebookAccountMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_force = s.readBoolean();
    // reset() takes ownership of the returned string and deletes one held from before, so decoding
    // twice does not leak.
    m_facebookId.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_accessToken.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void BindFacebookAccountMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void BindFacebookAccountMessage::clearFields()
{
    m_force = false;
    m_facebookId.reset();
    m_accessToken.reset();
}

void BindFacebookAccountMessage::setFacebookId(std::unique_ptr<String> value)
{
    m_facebookId = std::move(value);
}

std::unique_ptr<String> BindFacebookAccountMessage::takeFacebookId()
{
    return std::move(m_facebookId);
}

void BindFacebookAccountMessage::setAccessToken(std::unique_ptr<String> value)
{
    m_accessToken = std::move(value);
}

std::unique_ptr<String> BindFacebookAccountMessage::takeAccessToken()
{
    return std::move(m_accessToken);
}
