/*
 * Writes and reads a force flag followed by two owned strings, in that order on both sides.
 * decode() tests no single read and reports what finishDecode() returns.
 */
#include "foundation/text/String.h"
#include "protocol/wire/account/BindGoogleServiceAccountMessage.h"

BindGoogleServiceAccountMessage::BindGoogleServiceAccountMessage() : QuillonMessage(0)
{
    clearFields();
}

// The unique_ptr fields are destroyed here, where the include above makes String complete.
BindGoogleServiceAccountMessage::~BindGoogleServiceAccountMessage() = default;

bool BindGoogleServiceAccountMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeBoolean(m_force);
    s.writeString(m_firstText.get());
    s.writeString(m_secondText.get());
    return true;
}

MessageDecodeResult BindGoogleServiceAccountMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_force = s.readBoolean();
    m_firstText.reset(s.readString(ChecksumEncoder::MAX_STRING_BYTES));
    // Unlike the first text, this read passes a label naming the method; it still pairs with a
    // plain writeString() in encode(). The label is a temporary that lives until the end of the
    // statement.
    m_secondText.reset(s.readStringWithId(String("BindGoogleServiceAccountMessage::decode"), ChecksumEncoder::MAX_STRING_BYTES));
    return finishDecode();
}

void BindGoogleServiceAccountMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void BindGoogleServiceAccountMessage::clearFields()
{
    m_force = false;
    m_firstText.reset();
    m_secondText.reset();
}

void BindGoogleServiceAccountMessage::setFirstText(std::unique_ptr<String> value)
{
    // The assignment deletes the string held before; passing null just clears the field.
    m_firstText = std::move(value);
}

std::unique_ptr<String> BindGoogleServiceAccountMessage::takeFirstText()
{
    return std::move(m_firstText);
}

void BindGoogleServiceAccountMessage::setSecondText(std::unique_ptr<String> value)
{
    m_secondText = std::move(value);
}

std::unique_ptr<String> BindGoogleServiceAccountMessage::takeSecondText()
{
    return std::move(m_secondText);
}
