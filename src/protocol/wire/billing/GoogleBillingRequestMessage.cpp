/*
 * Carries six texts after the base class's part, all written and read the same way. Nothing in the
 * bytes says which text is which: position alone links a value to its field. A new text therefore
 * has to be added to encode and decode at the same place, and to clearFields.
 */
#include "foundation/text/String.h"
#include "protocol/wire/billing/GoogleBillingRequestMessage.h"

GoogleBillingRequestMessage::GoogleBillingRequestMessage() : QuillonMessage(0)
{
    clearFields();
}

GoogleBillingRequestMessage::~GoogleBillingRequestMessage() = default;

bool GoogleBillingRequestMessage::encode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::encode();
    // Each text is written even when empty. Leaving one out would shift the later ones at the
    // reader: without m_text2, the third text would arrive in m_text2.
    s.writeStringReference(m_text1);
    s.writeStringReference(m_text2);
    s.writeStringReference(m_text3);
    s.writeStringReference(m_text4);
    s.writeStringReference(m_text5);
    s.writeStringReference(m_text6);
    return true;
}

MessageDecodeResult GoogleBillingRequestMessage::decode()
{
    ByteStream& s = getByteStream();
    QuillonMessage::decode();
    // The maximum is passed for each text on its own, not for the six together.
    m_text1 = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_text2 = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_text3 = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_text4 = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_text5 = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    m_text6 = s.readStringReference(ChecksumEncoder::MAX_STRING_BYTES);
    return finishDecode();
}

void GoogleBillingRequestMessage::destruct()
{
    clearFields();
    QuillonMessage::destruct();
}

void GoogleBillingRequestMessage::clearFields()
{
    // Also drops the texts of an earlier use when destruct calls this.
    m_text1 = String();
    m_text2 = String();
    m_text3 = String();
    m_text4 = String();
    m_text5 = String();
    m_text6 = String();
}

void GoogleBillingRequestMessage::setText1(const String& value)
{
    m_text1 = value;
}

void GoogleBillingRequestMessage::setText2(const String& value)
{
    m_text2 = value;
}

void GoogleBillingRequestMessage::setText3(const String& value)
{
    m_text3 = value;
}

void GoogleBillingRequestMessage::setText4(const String& value)
{
    m_text4 = value;
}

void GoogleBillingRequestMessage::setText5(const String& value)
{
    m_text5 = value;
}

void GoogleBillingRequestMessage::setText6(const String& value)
{
    m_text6 = value;
}
