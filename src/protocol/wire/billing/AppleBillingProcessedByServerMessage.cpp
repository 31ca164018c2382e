/*
 * Encodes and decodes two texts and one int after the base class's own part. The fields carry no
 * tags, so encode and decode must handle them in the same order and in matching forms. clearFields
 * gives the starting values of both a new message and a destructed one.
 */
#include "foundation/text/String.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/billing/AppleBillingProcessedByServerMessage.h"

AppleBillingProcessedByServerMessage::AppleBillingProcessedByServerMessage() : QuillonMessage(0)
{
    clearFields();
}

AppleBillingProcessedByServerMessage::~AppleBillingProcessedByServerMessage() = default;

bool AppleBillingProcessedByServerMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeStringReference(m_transactionId);
    s.writeStringReference(m_secondText);
    s.writeInt(m_value);
    return true;
}

MessageDecodeResult AppleBillingProcessedByServerMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // A null text becomes empty here, so users of the getters cannot tell the two apart.
    m_transactionId = readStringOrEmpty(s, ChecksumEncoder::MAX_STRING_BYTES);
    m_secondText = readStringOrEmpty(s, ChecksumEncoder::MAX_STRING_BYTES);
    m_value = s.readInt();
    return finishDecode();
}

void AppleBillingProcessedByServerMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void AppleBillingProcessedByServerMessage::clearFields()
{
    m_transactionId = String();
    m_secondText = String();
    // -1, not 0, is what the message holds until setValue or decode changes it.
    m_value = -1;
}

void AppleBillingProcessedByServerMessage::setTransactionId(const String& value)
{
    m_transactionId = value;
}

void AppleBillingProcessedByServerMessage::setSecondText(const String& value)
{
    m_secondText = value;
}
