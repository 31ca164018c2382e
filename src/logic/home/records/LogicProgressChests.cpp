/*
 * Keeps a 64-bit set as two signed 32-bit words, which travel whole through the byte stream and
 * JSON. A running count of newly set bits stays out of both forms, so loading or decoding leaves
 * it as it was.
 */
#include "logic/home/records/LogicProgressChests.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/text/String.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "codec/ByteStream.h"

void LogicProgressChests::clear()
{
    m_words[0] = 0;
    m_words[1] = 0;
    m_newlySet = 0;
}

bool LogicProgressChests::set(int32_t bit)
{
    if (bit < 0 || bit >= BIT_COUNT || isSet(bit)) {
        return false;
    }
    // Bit 37 lands in word 1 at position 5. The work is done unsigned because bit 31 is the sign
    // bit of an int32_t.
    m_words[bit / 32] = static_cast<int32_t>(static_cast<uint32_t>(m_words[bit / 32]) | (1u << (bit % 32)));
    ++m_newlySet;
    return true;
}

bool LogicProgressChests::isSet(int32_t bit) const
{
    return bit >= 0 && bit < BIT_COUNT && ((static_cast<uint32_t>(m_words[bit / 32]) >> (bit % 32)) & 1u) != 0;
}

void LogicProgressChests::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(WORD_COUNT);
    for (int32_t word : m_words) {
        encoder.writeVInt(word);
    }
}

bool LogicProgressChests::decode(ByteStream& stream)
{
    const int32_t count = stream.readVInt();
    // Each value takes at least one byte, which bounds the count before the loop. A count below
    // WORD_COUNT leaves the later words unchanged.
    if (count < 0 || count > MAX_DECODED_WORDS || count > stream.getBytesLeft()) {
        stream.setReadError();
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t word = stream.readVInt();
        if (i < WORD_COUNT) {
            m_words[i] = word;
        }
    }
    return !stream.hasReadError();
}

void LogicProgressChests::saveToJSON(LogicJSONObject* object) const
{
    LogicJSONHelper::writeIntArray(object, "prog_chest", m_words, WORD_COUNT);
}

void LogicProgressChests::loadFromJSON(const LogicJSONObject* object)
{
    LogicJSONHelper::readIntArray(object, "prog_chest", m_words, WORD_COUNT);
}
