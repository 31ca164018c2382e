/*
 * Declares a progress notice with two plain integers that the sender sets before encode() and the
 * receiver reads after decode().
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Matchmaking progress: the server's wait estimate in seconds and the queue's game type.
class MatchmakeInfoMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24107;
    static constexpr int32_t SERVICE_NODE = 10;

    MatchmakeInfoMessage();
    ~MatchmakeInfoMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getEstimatedWait() const { return m_estimatedWait; }
    // Stores the value unchecked, so a negative estimate is kept and encoded as given.
    void setEstimatedWait(int32_t value) { m_estimatedWait = value; }
    int32_t getGameType() const { return m_gameType; }
    void setGameType(int32_t value) { m_gameType = value; }

private:
    void clearFields();

    // Neither integer has an initialiser; clearFields(), called by the constructor, sets both to
    // -1.
    int32_t m_estimatedWait;
    int32_t m_gameType;
};
