/*
 * Declares a request whose whole content of its own is a single id.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Asks for a player's battle reports.
class AskForBattleReplayStreamMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14406;
    static constexpr int32_t SERVICE_NODE = 9;

    AskForBattleReplayStreamMessage();
    ~AskForBattleReplayStreamMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicLong& getAvatarId() const { return m_avatarId; }
    void setAvatarId(const LogicLong& value) { m_avatarId = value; }

private:
    void clearFields();

    // A plain LogicLong and not an optional, so a request whose id was not set still sends the
    // default value.
    LogicLong m_avatarId;
};
