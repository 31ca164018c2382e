/*
 * Declares a challenge entry that owns an optional message and an optional deck, both reached
 * through raw pointers that stay valid only while the entry holds them.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/avatarstream/AvatarStreamEntry.h"

// Forward declarations suffice here, since the destructor is defined where both types are
// complete.
class LogicSpellDeck;
class String;

// A friend's challenge: its message, a value and the challenger's optional
// deck in full form.
class FriendlyChallengeAvatarStreamEntry : public AvatarStreamEntry {
public:
    static constexpr int32_t ENTRY_TYPE = 13;

    FriendlyChallengeAvatarStreamEntry();
    ~FriendlyChallengeAvatarStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getAvatarStreamEntryType() const override { return ENTRY_TYPE; }
    // Takes a copy of the newer entry's message.
    void updateFrom(const AvatarStreamEntry& other) override;
    void destruct() override;

    const String* getMessage() const { return m_message.get(); }
    void setMessage(std::unique_ptr<String> value);
    int32_t getValueF() const { return m_valueF; }
    void setValueF(int32_t value) { m_valueF = value; }
    const LogicSpellDeck* getDeck() const { return m_deck.get(); }
    void setDeck(std::unique_ptr<LogicSpellDeck> deck);
    // Moves the deck to the caller; getDeck() then returns null.
    std::unique_ptr<LogicSpellDeck> takeDeck();

private:
    void clearFields();

    std::unique_ptr<String> m_message;
    int32_t m_valueF;
    // Null when the challenge carries no deck.
    std::unique_ptr<LogicSpellDeck> m_deck;
};
