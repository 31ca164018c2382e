/*
 * Declares a message that owns its optional deck and exposes it as a const pointer, null when
 * there is none.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

class LogicSpellDeck;

// Accepts a friendly battle posted in the clan: the clan stream entry's id,
// a value and an optional deck in its compact form.
class AcceptChallengeMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 16753;
    static constexpr int32_t SERVICE_NODE = 9;

    AcceptChallengeMessage();
    // Defined in the .cpp, where LogicSpellDeck is complete; an inline default here could not
    // delete the deck.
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
    const LogicSpellDeck* getDeck() const { return m_deck.get(); }
    // Replaces and destroys a deck already held; passing null makes encode write the message
    // without one.
    void setDeck(std::unique_ptr<LogicSpellDeck> deck);
    // Transfers ownership to the caller, after which getDeck returns null.
    std::unique_ptr<LogicSpellDeck> takeDeck();

private:
    LogicLong m_challengeEntryId;
    int32_t m_value;
    std::unique_ptr<LogicSpellDeck> m_deck;
};
