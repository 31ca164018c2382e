/*
 * Carries one owned text after the base part. String is included in full because destroying or
 * replacing the unique_ptr deletes it.
 */
#include "foundation/text/String.h"
#include "protocol/wire/session/ServerErrorMessage.h"

ServerErrorMessage::ServerErrorMessage() : QuillonMessage(0)
{
    clearFields();
}

ServerErrorMessage::~ServerErrorMessage() = default;

bool ServerErrorMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeString(m_text.get());
    return true;
}

MessageDecodeResult ServerErrorMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // reset takes ownership of the string just read and frees the one from an earlier decode.
    m_text.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void ServerErrorMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void ServerErrorMessage::clearFields()
{
    m_text.reset();
}

void ServerErrorMessage::setText(std::unique_ptr<String> value)
{
    m_text = std::move(value);
}

std::unique_ptr<String> ServerErrorMessage::takeText()
{
    // Leaves m_text null, so a later encode passes null to writeString.
    return std::move(m_text);
}
