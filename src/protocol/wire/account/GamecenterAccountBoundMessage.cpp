/*
 * Carries a result number and then a text through the byte stream, and passes ownership of the
 * text in and out.
 */
#include "foundation/text/String.h"
#include "protocol/wire/account/GamecenterAccountBoundMessage.h"

GamecenterAccountBoundMessage::GamecenterAccountBoundMessage() : QuillonMessage(0)
{
    clearFields();
}

GamecenterAccountBoundMessage::~GamecenterAccountBoundMessage() = default;

bool GamecenterAccountBoundMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_result);
    s.writeString(m_text.get());
    return true;
}

MessageDecodeResult GamecenterAccountBoundMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_result = s.readVInt();
    // readString() returns a raw pointer that the field now owns; a string left from an earlier
    // decode is deleted here.
    m_text.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void GamecenterAccountBoundMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void GamecenterAccountBoundMessage::clearFields()
{
    m_result = -1;
    m_text.reset();
}

void GamecenterAccountBoundMessage::setText(std::unique_ptr<String> value)
{
    m_text = std::move(value);
}

std::unique_ptr<String> GamecenterAccountBoundMessage::takeText()
{
    // Leaves m_text null, so the caller is the sole owner and clearFields() has nothing left to
    // free.
    return std::move(m_text);
}
