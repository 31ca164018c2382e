/*
 * Puts an error code, a text and a flag word on the wire after the base class's part and reads
 * them back in that order. Both numbers travel as VInts, whose length depends on the value, so the
 * fields have no fixed offsets.
 */
#include "foundation/text/String.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/billing/BillingRequestFailedMessage.h"

BillingRequestFailedMessage::BillingRequestFailedMessage() : QuillonMessage(0)
{
    clearFields();
}

BillingRequestFailedMessage::~BillingRequestFailedMessage() = default;

bool BillingRequestFailedMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    s.writeVInt(m_errorCode);
    s.writeStringReference(m_transactionId);
    s.writeVInt(m_finishFlag);
    return true;
}

MessageDecodeResult BillingRequestFailedMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    m_errorCode = s.readVInt();
    m_transactionId = readStringOrEmpty(s, ChecksumEncoder::MAX_STRING_BYTES);
    m_finishFlag = s.readVInt();
    return finishDecode();
}

void BillingRequestFailedMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void BillingRequestFailedMessage::clearFields()
{
    m_errorCode = 0;
    m_transactionId = String();
    // 0 leaves bit 0 clear, so a message nobody filled in does not ask for the transaction to be
    // finished.
    m_finishFlag = 0;
}

void BillingRequestFailedMessage::setTransactionId(const String& value)
{
    m_transactionId = value;
}
