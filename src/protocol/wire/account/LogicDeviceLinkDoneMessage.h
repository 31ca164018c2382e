/*
 * Declares the message with type 26007 for service node 1. A sender fills it through the setters
 * before encode, and a receiver reads the getters after decode.
 */
#pragma once

#include <cstdint>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// The device link completed; the pass token is written before the account id.
class LogicDeviceLinkDoneMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 26007;
    static constexpr int32_t SERVICE_NODE = 1;

    LogicDeviceLinkDoneMessage();
    ~LogicDeviceLinkDoneMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    // The fields declared here are cleared first, and the base class cleanup runs after that.
    void destruct() override;

    // Returns a reference to the member itself, so a later decode, setPassToken or destruct
    // changes what the holder sees.
    const String& getPassToken() const { return m_passToken; }
    void setPassToken(const String& value);
    const LogicLong& getAccountId() const { return m_accountId; }
    void setAccountId(const LogicLong& value) { m_accountId = value; }

private:
    void clearFields();

    String m_passToken;
    LogicLong m_accountId;
};
