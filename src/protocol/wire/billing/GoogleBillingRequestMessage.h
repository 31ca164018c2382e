/*
 * Message type 10151 for service node 1, holding six texts that are told apart only by number.
 * encode sends all six and decode replaces all six.
 */
#pragma once

#include <cstdint>

#include "foundation/text/String.h"
#include "protocol/wire/base/QuillonMessage.h"

// A purchase of the other store platform; this client never sends it.
class GoogleBillingRequestMessage : public QuillonMessage {
public:
    // Static and constexpr, so code can compare or switch on the type without an object;
    // getMessageType gives the same number through a base class reference.
    static constexpr int32_t MESSAGE_TYPE = 10151;
    static constexpr int32_t SERVICE_NODE = 1;

    GoogleBillingRequestMessage();
    ~GoogleBillingRequestMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // The reference points into the message, so a later setText1, decode or destruct changes what
    // it shows.
    const String& getText1() const { return m_text1; }
    void setText1(const String& value);
    const String& getText2() const { return m_text2; }
    void setText2(const String& value);
    const String& getText3() const { return m_text3; }
    void setText3(const String& value);
    const String& getText4() const { return m_text4; }
    void setText4(const String& value);
    const String& getText5() const { return m_text5; }
    void setText5(const String& value);
    const String& getText6() const { return m_text6; }
    void setText6(const String& value);

private:
    void clearFields();

    String m_text1;
    String m_text2;
    String m_text3;
    String m_text4;
    String m_text5;
    String m_text6;
};
