/*
 * Writes, reads and merges one challenge entry. After the base fields come the message, a VInt and
 * a boolean that tells whether a deck follows; the deck then encodes and decodes itself. The entry
 * owns message and deck, and both may be null.
 */
#include "protocol/wire/avatarstream/FriendlyChallengeAvatarStreamEntry.h"

#include "foundation/text/String.h"
#include "logic/cards/LogicSpellDeck.h"
#include "codec/ByteStream.h"

FriendlyChallengeAvatarStreamEntry::FriendlyChallengeAvatarStreamEntry()
{
    clearFields();
}

// Defined here because unique_ptr can only delete String and LogicSpellDeck where they are
// complete types.
FriendlyChallengeAvatarStreamEntry::~FriendlyChallengeAvatarStreamEntry() = default;

void FriendlyChallengeAvatarStreamEntry::encode(ChecksumEncoder& encoder) const
{
    AvatarStreamEntry::encode(encoder);
    encoder.writeFilteredString(m_message.get());
    encoder.writeVInt(m_valueF);
    encoder.writeBoolean(m_deck != nullptr);
    if (m_deck != nullptr) {
        m_deck->encode(encoder);
    }
}

void FriendlyChallengeAvatarStreamEntry::decode(ByteStream& stream)
{
    AvatarStreamEntry::decode(stream);
    m_message.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_valueF = stream.readVInt();
    // Drops an earlier deck first, so a false flag leaves the entry without one.
    m_deck.reset();
    if (stream.readBoolean()) {
        m_deck = std::make_unique<LogicSpellDeck>();
        m_deck->decode(stream);
    }
}

void FriendlyChallengeAvatarStreamEntry::updateFrom(const AvatarStreamEntry& other)
{
    const auto* challenge = dynamic_cast<const FriendlyChallengeAvatarStreamEntry*>(&other);
    if (challenge == nullptr) {
        return;
    }
    // A null message there clears this one too; the value and the deck stay unchanged.
    m_message = challenge->m_message != nullptr ? std::make_unique<String>(*challenge->m_message) : nullptr;
}

void FriendlyChallengeAvatarStreamEntry::destruct()
{
    clearFields();
    AvatarStreamEntry::destruct();
}

void FriendlyChallengeAvatarStreamEntry::clearFields()
{
    m_message.reset();
    m_valueF = 0;
    m_deck.reset();
}

void FriendlyChallengeAvatarStreamEntry::setMessage(std::unique_ptr<String> value)
{
    m_message = std::move(value);
}

void FriendlyChallengeAvatarStreamEntry::setDeck(std::unique_ptr<LogicSpellDeck> deck)
{
    m_deck = std::move(deck);
}

std::unique_ptr<LogicSpellDeck> FriendlyChallengeAvatarStreamEntry::takeDeck()
{
    // Leaves the deck null, so a later encode() writes a false flag.
    return std::move(m_deck);
}
