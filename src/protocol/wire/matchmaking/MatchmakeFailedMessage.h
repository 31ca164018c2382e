/*
 * Declares a failure notice with one error code, set before encode() or filled by decode().
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Matchmaking failed.
class MatchmakeFailedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24108;
    static constexpr int32_t SERVICE_NODE = 10;

    MatchmakeFailedMessage();
    ~MatchmakeFailedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getErrorCode() const { return m_errorCode; }
    void setErrorCode(int32_t value) { m_errorCode = value; }

private:
    void clearFields();

    // Left without an initialiser, so the constructor's call to clearFields() is what keeps it
    // from being read uninitialised.
    int32_t m_errorCode;
};
