/*
 * Carries two texts and an int after the base class's part. The texts are read with
 * readStringReference, whose result is assigned directly, so there is no pointer to check or free
 * here. The constructor and destruct share clearFields for the default values.
 */
#include "foundation/text/String.h"
#include "protocol/wire/billing/GoogleBillingProcessedByServerMessage.h"

GoogleBillingProcessedByServerMessage::GoogleBillingProcessedByServerMessage() : QuillonMessage(0)
{
    clearFields();
}

GoogleBillingProcessedByServerMessage::~GoogleBillingProcessedByServerMessage() = default;

bool GoogleBillingProcessedByServerMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeStringReference(m_transactionId);
    s.writeStringReference(m_secondText);
    s.writeInt(m_value);
    return true;
}

MessageDecodeResult GoogleBillingProcessedByServerMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_transactionId = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_secondText = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    // Pairs with writeInt in encode; moving one side alone to the VInt form would make them
    // disagree on how many bytes the value takes.
    m_value = s.readInt();
    return finishDecode();
}

void GoogleBillingProcessedByServerMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void GoogleBillingProcessedByServerMessage::clearFields()
{
    m_transactionId = String();
    m_secondText = String();
    // Differs from 0, so a cleared message and one set to 0 go out differently.
    m_value = -1;
}

void GoogleBillingProcessedByServerMessage::setTransactionId(const String& value)
{
    m_transactionId = value;
}

void GoogleBillingProcessedByServerMessage::setSecondText(const String& value)
{
    m_secondText = value;
}
