/*
 * Declares the message with type 26008 for service node 1, with a boolean and an integer as its
 * payload. The class stores both as given and does not interpret them.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The device link failed.
class LogicDeviceLinkErrorMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 26008;
    static constexpr int32_t SERVICE_NODE = 1;

    LogicDeviceLinkErrorMessage();
    ~LogicDeviceLinkErrorMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    bool getFlag() const { return m_flag; }
    void setFlag(bool value) { m_flag = value; }
    int32_t getErrorCode() const { return m_errorCode; }
    void setErrorCode(int32_t value) { m_errorCode = value; }

private:
    void clearFields();

    // Neither member has an initializer here, so a new plain member must also be added to
    // clearFields or it starts out indeterminate.
    bool m_flag;
    int32_t m_errorCode;
};
