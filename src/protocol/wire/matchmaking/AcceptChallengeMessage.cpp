#include "protocol/wire/matchmaking/AcceptChallengeMessage.h"

#include "protocol/codec/LogicLongCodec.h"

AcceptChallengeMessage::AcceptChallengeMessage() : QuillonMessage(0), m_value(-1) {}

AcceptChallengeMessage::~AcceptChallengeMessage() = default;

bool AcceptChallengeMessage::encode()
{
    // Deck bytes must carry the presence flag they stand for.
    if (m_deck.has_value() && (m_deck->empty() || ((*m_deck)[0] & 1u) == 0)) {
        return false;
    }
    QuillonMessage::encode();
    ByteStream& s = getByteStream();
    s.writeLogicLong(&m_challengeEntryId);
    s.writeVInt(m_value);
    if (m_deck.has_value()) {
        writeWireTail(s, m_deck);
    } else {
        s.writeBoolean(false);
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
    const int32_t flagByte = s.getOffset();
    if (s.readBoolean()) {
        s.setOffset(flagByte, 0);
        m_deck = readWireTail(s);
    }
    return finishDecode();
}

void AcceptChallengeMessage::destruct()
{
    m_challengeEntryId = LogicLong();
    m_value = -1;
    m_deck.reset();
    QuillonMessage::destruct();
}
