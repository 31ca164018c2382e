/*
 * Declares a request with an optional avatar id, empty until it is set or decoded.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Asks for the player's last tournament results.
class AskForLastAvatarTournamentResultsMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14408;
    static constexpr int32_t SERVICE_NODE = 13;

    AskForLastAvatarTournamentResultsMessage();
    ~AskForLastAvatarTournamentResultsMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const std::optional<LogicLong>& getAvatarId() const { return m_avatarId; }
    // Passing std::nullopt removes the id, which is different from setting an id of zero. A caller
    // of getAvatarId has to test for a value before using it.
    void setAvatarId(std::optional<LogicLong> value) { m_avatarId = value; }

private:
    void clearFields();

    std::optional<LogicLong> m_avatarId;
};
