/*
 * Declares message type 24201, whose only field is a result number.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Result of a Facebook bind.
class FacebookAccountBoundMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24201;
    static constexpr int32_t SERVICE_NODE = 10;

    FacebookAccountBoundMessage();
    ~FacebookAccountBoundMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getResult() const { return m_result; }
    void setResult(int32_t value) { m_result = value; }

private:
    void clearFields();

    // Set to -1 by the constructor and destruct(), so -1 can stand for no result yet; a decoded -1
    // looks the same.
    int32_t m_result;
};
