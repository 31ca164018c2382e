/*
 * Carries an entry id, an int and an optional deck, with a boolean before the deck to say whether
 * it follows. Unlike the id and the int, the deck may be missing, so encode has no failing case of
 * its own.
 */
#include "protocol/wire/matchmaking/AcceptChallengeMessage.h"

#include "logic/cards/LogicSpellDeck.h"
#include "codec/LogicLongCodec.h"

AcceptChallengeMessage::AcceptChallengeMessage() : QuillonMessage(0), m_value(-1) {}

AcceptChallengeMessage::~AcceptChallengeMessage() = default;

bool AcceptChallengeMessage::encode()
{
    QuillonMessage::encode();
    ByteStream& s = getByteStream();
    s.writeLogicLong(&m_challengeEntryId);
    s.writeVInt(m_value);
    // Without a deck the message ends at this flag: a new message writes a default id, -1 and
    // false.
    s.writeBoolean(m_deck != nullptr);
    if (m_deck != nullptr) {
        m_deck->encodeCompact(s);
    }
    return true;
}

MessageDecodeResult AcceptChallengeMessage::decode()
{
    QuillonMessage::decode();
    ByteStream& s = getByteStream();
    LogicLongCodec::decodeAsInts(&s, m_challengeEntryId);
    m_value = s.readVInt();
    m_deck.reset();
    if (s.readBoolean()) {
        m_deck = std::make_unique<LogicSpellDeck>();
        // Has to stay the compact form, matching encodeCompact on the write side.
        m_deck->decodeCompact(s);
    }
    return finishDecode();
}

void AcceptChallengeMessage::destruct()
{
    // Restores the values the constructor gives, with -1 and not 0 for the int.
    m_challengeEntryId = LogicLong();
    m_value = -1;
    m_deck.reset();
    QuillonMessage::destruct();
}

void AcceptChallengeMessage::setDeck(std::unique_ptr<LogicSpellDeck> deck)
{
    m_deck = std::move(deck);
}

std::unique_ptr<LogicSpellDeck> AcceptChallengeMessage::takeDeck()
{
    return std::move(m_deck);
}
