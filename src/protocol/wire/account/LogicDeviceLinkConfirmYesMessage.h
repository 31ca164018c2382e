/*
 * Declares message type 16003 with three strings and an account id, all stored by value.
 */
#pragma once

#include <cstdint>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Confirms a device link with the answered code and pass token.
class LogicDeviceLinkConfirmYesMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 16003;
    static constexpr int32_t SERVICE_NODE = 1;

    LogicDeviceLinkConfirmYesMessage();
    ~LogicDeviceLinkConfirmYesMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // A reference into the message: setLinkCode(), decode() and destruct() change what it shows,
    // so copy the String to keep the text.
    const String& getLinkCode() const { return m_linkCode; }
    void setLinkCode(const String& value);
    const String& getPassToken() const { return m_passToken; }
    // Takes a const reference and assigns it, so the caller keeps its own String.
    void setPassToken(const String& value);
    const String& getDeviceName() const { return m_deviceName; }
    void setDeviceName(const String& value);
    const LogicLong& getAccountId() const { return m_accountId; }
    void setAccountId(const LogicLong& value) { m_accountId = value; }

private:
    void clearFields();

    // By-value members need the complete String type, hence the include above where the messages
    // with unique_ptr strings only forward-declare it.
    String m_linkCode;
    String m_passToken;
    String m_deviceName;
    LogicLong m_accountId;
};
