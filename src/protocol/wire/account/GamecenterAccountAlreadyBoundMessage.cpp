/*
 * Serialises the embedded account record and then one extra text, which decode() accepts as
 * absent.
 */
#include "foundation/text/String.h"
#include "protocol/wire/account/GamecenterAccountAlreadyBoundMessage.h"

GamecenterAccountAlreadyBoundMessage::GamecenterAccountAlreadyBoundMessage() : QuillonMessage(0)
{
    clearFields();
}

GamecenterAccountAlreadyBoundMessage::~GamecenterAccountAlreadyBoundMessage() = default;

bool GamecenterAccountAlreadyBoundMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    m_account.encode(s);
    // Called whether or not a text is set; encode() has no branch for the short form that decode()
    // accepts.
    s.writeString(m_extraText.get());
    return true;
}

MessageDecodeResult GamecenterAccountAlreadyBoundMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_account.decode(s);
    // When the stream ends right after the record, decoding finishes without another read.
    // m_extraText then keeps its earlier value, which is null in a new or destructed message.
    if (s.isAtEnd()) {
        return finishDecode();
    }
    m_extraText.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void GamecenterAccountAlreadyBoundMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void GamecenterAccountAlreadyBoundMessage::clearFields()
{
    m_account.destruct();
    m_extraText.reset();
}

void GamecenterAccountAlreadyBoundMessage::setExtraText(std::unique_ptr<String> value)
{
    m_extraText = std::move(value);
}

std::unique_ptr<String> GamecenterAccountAlreadyBoundMessage::takeExtraText()
{
    return std::move(m_extraText);
}
