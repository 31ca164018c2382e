#pragma once

#include <cstdint>
#include <utility>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// Accepts a friendly battle posted in the clan: the clan stream entry's id,
// a value and an optional compact deck. Until the deck's record exists on
// this side the deck travels raw: its bytes start with the byte that holds
// the presence flag (bit 0 set) and run to the end of the payload.
class AcceptChallengeMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 16753;
    static constexpr int32_t SERVICE_NODE = 9;

    AcceptChallengeMessage();
    ~AcceptChallengeMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicLong& getChallengeEntryId() const { return m_challengeEntryId; }
    void setChallengeEntryId(const LogicLong& id) { m_challengeEntryId = id; }
    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }
    bool hasDeck() const { return m_deck.has_value(); }
    const WireBytes& getDeckBytes() const { return m_deck; }
    // Absent, or bytes whose first byte has bit 0 set.
    void setDeckBytes(WireBytes deck) { m_deck = std::move(deck); }

private:
    LogicLong m_challengeEntryId;
    int32_t m_value;
    WireBytes m_deck;
};
