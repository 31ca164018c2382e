/*
 * Declares a request made of a flag and an optional clan id; the two are independent, and no
 * setter checks one against the other.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Asks for a clan leaderboard, worldwide or local.
class AskForAllianceRankingListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14401;
    static constexpr int32_t SERVICE_NODE = 13;

    AskForAllianceRankingListMessage();
    ~AskForAllianceRankingListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    bool getLocal() const { return m_local; }
    void setLocal(bool value) { m_local = value; }
    // Empty means that no clan id was given, so test the optional before using it.
    const std::optional<LogicLong>& getAllianceId() const { return m_allianceId; }
    void setAllianceId(std::optional<LogicLong> value) { m_allianceId = value; }

private:
    void clearFields();

    // Has no initialiser; clearFields() sets it to false during construction.
    bool m_local;
    std::optional<LogicLong> m_allianceId;
};
