/*
 * Message type 20151 for service node 1, holding two texts and an int. The setters fill it before
 * encode, decode fills it for the getters, and destruct puts the defaults back.
 */
#pragma once

#include <cstdint>

#include "foundation/text/String.h"
#include "protocol/wire/base/QuillonMessage.h"

// The server processed a purchase.
class AppleBillingProcessedByServerMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20151;
    static constexpr int32_t SERVICE_NODE = 1;

    AppleBillingProcessedByServerMessage();
    ~AppleBillingProcessedByServerMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const String& getTransactionId() const { return m_transactionId; }
    void setTransactionId(const String& value);
    const String& getSecondText() const { return m_secondText; }
    void setSecondText(const String& value);
    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }

private:
    void clearFields();

    String m_transactionId;
    String m_secondText;
    // Has no initialiser here: the constructor sets it through clearFields, so a further
    // constructor would have to call that too.
    int32_t m_value;
};
