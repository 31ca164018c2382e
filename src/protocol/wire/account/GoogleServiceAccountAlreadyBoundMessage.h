/*
 * Declares message type 24262, whose payload is one embedded account record.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/account/BoundAccountRecord.h"
#include "protocol/wire/base/QuillonMessage.h"

// The third social login is already bound to another account.
class GoogleServiceAccountAlreadyBoundMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24262;
    static constexpr int32_t SERVICE_NODE = 1;

    GoogleServiceAccountAlreadyBoundMessage();
    ~GoogleServiceAccountAlreadyBoundMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const BoundAccountRecord& getAccount() const { return m_account; }
    // Non-const access is the way to fill the record or take strings out of it.
    BoundAccountRecord& getAccount() { return m_account; }

private:
    void clearFields();

    // Held by value, so it ends with the message; to keep it longer, move it out, as it cannot be
    // copied.
    BoundAccountRecord m_account;
};
