#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicJSONObject;

// Which progress chests were collected: 64 bits in two words (bit b in word
// b / 32), and how many bits were newly set since construction (not saved).
class LogicProgressChests {
public:
    static constexpr int32_t WORD_COUNT = 2;
    static constexpr int32_t BIT_COUNT = WORD_COUNT * 32;
    // Words a decoder reads before calling the count absurd.
    static constexpr int32_t MAX_DECODED_WORDS = 1024;

    void clear();
    // True when the bit was clear (and counts it); false outside 0..63.
    bool set(int32_t bit);
    bool isSet(int32_t bit) const;
    int32_t getNewlySetCount() const { return m_newlySet; }
    int32_t getWord(int32_t index) const { return index >= 0 && index < WORD_COUNT ? m_words[index] : 0; }

    void encode(ChecksumEncoder& encoder) const;
    // Reads every decoded word and keeps those that fit; false for an absurd count.
    bool decode(ByteStream& stream);
    // "prog_chest".
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);

private:
    int32_t m_words[WORD_COUNT] = {};
    int32_t m_newlySet = 0;
};
