#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"

class ByteStream;
class ChecksumEncoder;
class LogicSpellDeck;

// The visited player's deck (full form) and home id.
class VisitedHomeDeck {
public:
    VisitedHomeDeck();
    ~VisitedHomeDeck();

    // False when there is no deck to write.
    bool encode(ChecksumEncoder& encoder) const;
    // Replaces what the record held; failures stay in the stream's read error.
    void decode(ByteStream& stream);

    const LogicSpellDeck* getDeck() const { return m_deck.get(); }
    void setDeck(std::unique_ptr<LogicSpellDeck> deck);
    std::unique_ptr<LogicSpellDeck> takeDeck();
    const LogicLong& getHomeId() const { return m_homeId; }
    void setHomeId(const LogicLong& id) { m_homeId = id; }

private:
    std::unique_ptr<LogicSpellDeck> m_deck;
    LogicLong m_homeId;
};
