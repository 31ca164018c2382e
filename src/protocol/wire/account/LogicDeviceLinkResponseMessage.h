/*
 * Declares the message with type 26005 for service node 1 and gives plain access to its seven
 * fields. The setters store values without checking them or relating them to one another, so a
 * caller has to keep the set consistent before encode.
 */
#pragma once

#include <cstdint>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// The account that a link code names.
class LogicDeviceLinkResponseMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 26005;
    static constexpr int32_t SERVICE_NODE = 1;

    LogicDeviceLinkResponseMessage();
    ~LogicDeviceLinkResponseMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // The string and id getters return references into the message, so copy the value if it must
    // outlive the message or a later destruct.
    const String& getLinkCode() const { return m_linkCode; }
    void setLinkCode(const String& value);
    const String& getSecondText() const { return m_secondText; }
    void setSecondText(const String& value);
    int32_t getValueA() const { return m_valueA; }
    void setValueA(int32_t value) { m_valueA = value; }
    int32_t getValueB() const { return m_valueB; }
    void setValueB(int32_t value) { m_valueB = value; }
    int32_t getResult() const { return m_result; }
    void setResult(int32_t value) { m_result = value; }
    const String& getPassToken() const { return m_passToken; }
    void setPassToken(const String& value);
    const LogicLong& getAccountId() const { return m_accountId; }
    void setAccountId(const LogicLong& value) { m_accountId = value; }

private:
    void clearFields();

    // The members are declared in wire order, which makes it easy to compare this list with encode
    // and decode.
    String m_linkCode;
    String m_secondText;
    int32_t m_valueA;
    int32_t m_valueB;
    int32_t m_result;
    String m_passToken;
    LogicLong m_accountId;
};
