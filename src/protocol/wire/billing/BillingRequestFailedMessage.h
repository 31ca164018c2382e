/*
 * Message type 20121 for service node 1: an error code, a transaction id and a finish flag, set
 * before encode or filled by decode. The class only stores and carries them; acting on them is up
 * to the receiver.
 */
#pragma once

#include <cstdint>

#include "foundation/text/String.h"
#include "protocol/wire/base/QuillonMessage.h"

// The server refused a purchase; bit 0 of the finish flag says whether to finish the store transaction.
class BillingRequestFailedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20121;
    static constexpr int32_t SERVICE_NODE = 1;

    BillingRequestFailedMessage();
    ~BillingRequestFailedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getErrorCode() const { return m_errorCode; }
    void setErrorCode(int32_t value) { m_errorCode = value; }
    const String& getTransactionId() const { return m_transactionId; }
    void setTransactionId(const String& value);
    // Gives the whole int, so the caller has to test bit 0: 1 and 3 have it set, 0 and 2 do not,
    // and comparing with 1 would miss 3.
    int32_t getFinishFlag() const { return m_finishFlag; }
    void setFinishFlag(int32_t value) { m_finishFlag = value; }

private:
    void clearFields();

    int32_t m_errorCode;
    String m_transactionId;
    int32_t m_finishFlag;
};
