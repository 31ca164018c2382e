/*
 * Declares a request that combines an optional avatar id with an arena value and a list kind, set
 * before encode() or filled by decode().
 */
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Asks for an arena leaderboard.
class AskForAvatarArenaRankingListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14407;
    static constexpr int32_t SERVICE_NODE = 13;

    AskForAvatarArenaRankingListMessage();
    ~AskForAvatarArenaRankingListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const std::optional<LogicLong>& getAvatarId() const { return m_avatarId; }
    void setAvatarId(std::optional<LogicLong> value) { m_avatarId = value; }
    int32_t getArenaValue() const { return m_arenaValue; }
    // Neither integer setter checks a range, so callers are responsible for the values that
    // encode() writes.
    void setArenaValue(int32_t value) { m_arenaValue = value; }
    int32_t getListKind() const { return m_listKind; }
    void setListKind(int32_t value) { m_listKind = value; }

private:
    // Run by the constructor and destruct(); it gives the two integers, which lack initialisers,
    // their starting values of -1 and 1.
    void clearFields();

    std::optional<LogicLong> m_avatarId;
    int32_t m_arenaValue;
    int32_t m_listKind;
};
