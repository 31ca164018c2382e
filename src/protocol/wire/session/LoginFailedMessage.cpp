/*
 * Writes and reads the reply to a refused login. encode() writes the full set of fields in a fixed
 * order, while decode() reads the first four and then goes on in steps, guarded by the message
 * version. The constructor and destruct() share clearFields(), so a new message and a destructed
 * one hold the same defaults. The string fields are owned pointers that are moved in by the
 * setters and out by the take methods.
 */
#include "foundation/text/String.h"
#include "protocol/wire/session/LoginFailedMessage.h"

LoginFailedMessage::LoginFailedMessage() : QuillonMessage(MESSAGE_VERSION)
{
    clearFields();
}

// Defined here because destroying the unique_ptr members needs the complete String type, which the
// header only forward-declares.
LoginFailedMessage::~LoginFailedMessage() = default;

bool LoginFailedMessage::encode()
{
    // The base encode() is not called, and decode() leaves out its counterpart too. Adding the
    // call on one side alone would shift the fields that follow.
    ByteStream& s = getByteStream();
    s.writeVInt(m_errorCode);
    s.writeString(m_text2.get());
    s.writeString(m_redirectHost.get());
    s.writeString(m_contentUrl.get());
    s.writeString(m_updateText.get());
    s.writeString(m_text6.get());
    s.writeVInt(m_value7);
    s.writeBoolean(m_flag8);
    s.writeString(m_text9.get());
    return true;
}

MessageDecodeResult LoginFailedMessage::decode()
{
    ByteStream& s = getByteStream();
    m_errorCode = s.readVInt();
    m_text2.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_redirectHost.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_contentUrl.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // The version must be known before decode() runs, since it decides where reading stops.
    // Version 0 ends here after four fields, version 1 adds m_updateText, version 2 adds m_text6
    // and m_value7, version 3 adds m_flag8, and version 4 reads everything. Fields past the stop
    // are left untouched, so they hold defaults only if the message was fresh.
    if (getMessageVersion() < 1) {
        return finishDecode();
    }
    m_updateText.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    if (getMessageVersion() < 2) {
        return finishDecode();
    }
    m_text6.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    if (getMessageVersion() < 2) {
        return finishDecode();
    }
    m_value7 = s.readVInt();
    if (getMessageVersion() < 3) {
        return finishDecode();
    }
    m_flag8 = s.readBoolean();
    if (getMessageVersion() < 4) {
        return finishDecode();
    }
    m_text9.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void LoginFailedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void LoginFailedMessage::clearFields()
{
    m_errorCode = 0;
    m_text2.reset();
    m_redirectHost.reset();
    m_contentUrl.reset();
    m_updateText.reset();
    m_text6.reset();
    m_value7 = 0;
    m_flag8 = false;
    m_text9.reset();
}

void LoginFailedMessage::setText2(std::unique_ptr<String> value)
{
    // Takes ownership and frees the string held before. A null argument simply empties the field.
    m_text2 = std::move(value);
}

std::unique_ptr<String> LoginFailedMessage::takeText2()
{
    // Leaves the field null, so a second call returns null and the getter does too.
    return std::move(m_text2);
}

void LoginFailedMessage::setRedirectHost(std::unique_ptr<String> value)
{
    m_redirectHost = std::move(value);
}

std::unique_ptr<String> LoginFailedMessage::takeRedirectHost()
{
    return std::move(m_redirectHost);
}

void LoginFailedMessage::setContentUrl(std::unique_ptr<String> value)
{
    m_contentUrl = std::move(value);
}

std::unique_ptr<String> LoginFailedMessage::takeContentUrl()
{
    return std::move(m_contentUrl);
}

void LoginFailedMessage::setUpdateText(std::unique_ptr<String> value)
{
    m_updateText = std::move(value);
}

std::unique_ptr<String> LoginFailedMessage::takeUpdateText()
{
    return std::move(m_updateText);
}

void LoginFailedMessage::setText6(std::unique_ptr<String> value)
{
    m_text6 = std::move(value);
}

std::unique_ptr<String> LoginFailedMessage::takeText6()
{
    return std::move(m_text6);
}

void LoginFailedMessage::setText9(std::unique_ptr<String> value)
{
    m_text9 = std::move(value);
}

std::unique_ptr<String> LoginFailedMessage::takeText9()
{
    return std::move(m_text9);
}
