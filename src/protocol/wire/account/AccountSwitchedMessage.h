/*
 * Declares message type 10118, which holds an account id and a flag, both stored by value.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// The player took over another account.
class AccountSwitchedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 10118;
    static constexpr int32_t SERVICE_NODE = 1;

    AccountSwitchedMessage();
    ~AccountSwitchedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // Returns a reference into the message, so it follows later changes by setAccountId(),
    // decode() or destruct().
    const LogicLong& getAccountId() const { return m_accountId; }
    void setAccountId(const LogicLong& value) { m_accountId = value; }
    bool getFlag() const { return m_flag; }
    void setFlag(bool value) { m_flag = value; }

private:
    void clearFields();

    LogicLong m_accountId;
    // Has no initialiser here; the constructor sets it to false through clearFields(), and
    // destruct() does so again.
    bool m_flag;
};
