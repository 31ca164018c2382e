/*
 * Declares the message with type 10113 for service node 1, holding a token and an integer. The
 * token is moved in and out where possible, so its bytes need not be copied.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// The push-notification device token.
class SetDeviceTokenMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 10113;
    static constexpr int32_t SERVICE_NODE = 1;

    SetDeviceTokenMessage();
    ~SetDeviceTokenMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireBytes& getToken() const { return m_token; }
    void setToken(WireBytes value) { m_token = std::move(value); }
    // Hands the token to the caller and puts a default WireBytes in its place, so the member does
    // not stay in a moved-from state.
    WireBytes takeToken() { return std::exchange(m_token, WireBytes()); }
    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }

private:
    void clearFields();

    WireBytes m_token;
    int32_t m_value;
};
