/*
 * Writes and reads a deck followed by a home id, neither with a presence flag. The constructor and
 * destructor are defined here, where LogicSpellDeck is complete, because the header only
 * forward-declares it and unique_ptr needs the full type to delete it.
 */
#include "protocol/wire/home/VisitedHomeDeck.h"

#include "logic/cards/LogicSpellDeck.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"

VisitedHomeDeck::VisitedHomeDeck() = default;

VisitedHomeDeck::~VisitedHomeDeck() = default;

bool VisitedHomeDeck::encode(ChecksumEncoder& encoder) const
{
    if (m_deck == nullptr) {
        return false;
    }
    m_deck->encode(encoder);
    encoder.writeLogicLong(&m_homeId);
    return true;
}

void VisitedHomeDeck::decode(ByteStream& stream)
{
    m_deck = std::make_unique<LogicSpellDeck>();
    m_deck->decode(stream);
    LogicLongCodec::decodeAsInts(&stream, m_homeId);
}

void VisitedHomeDeck::setDeck(std::unique_ptr<LogicSpellDeck> deck)
{
    m_deck = std::move(deck);
}

std::unique_ptr<LogicSpellDeck> VisitedHomeDeck::takeDeck()
{
    return std::move(m_deck);
}
