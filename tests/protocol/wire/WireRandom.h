/*
 * Produces a repeatable stream of test values from a 32-bit seed. Each draw goes through next(),
 * which advances the single word of state; the other methods reduce, shift or combine such draws
 * into numbers, texts, bytes, ids and lists. What a call returns thus depends on the draws made
 * before it, and an added or removed draw changes the values that follow. The list methods replace
 * what the list held.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "codec/LogicList.h"
#include "protocol/wire/base/WireFields.h"
#include "protocol/wire/base/WireList.h"

// Seeded values for filling wire classes: every width of VInt, nullable
// texts of printable bytes, short lists. The same seed gives the same values.
class WireRandom {
public:
    // A zero state would stay zero for ever under the shifts and XORs of next(), so seed 0 is
    // replaced.
    explicit WireRandom(uint32_t seed) : m_state(seed != 0 ? seed : 0x2545F491u) {}

    // Xorshift: from state 1 the steps give 8193, 8193 and then 270369, which is both the result
    // and the new state.
    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Gives 0 to n - 1; n must be positive, as 0 would divide by zero.
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
    bool boolean() { return (next() & 1u) != 0; }
    // Any 32-bit value, shifted so that every VInt width comes up.
    int32_t vint() { return static_cast<int32_t>(next()) >> below(32); }
    int32_t int32() { return vint(); }
    int32_t int8() { return static_cast<int8_t>(next()); }

    String string(int32_t max)
    {
        const int32_t cap = max < 12 ? max : 12;
        // The cap of 12 keeps the text within its buffer. A max of zero or less gives an empty
        // text without a draw.
        const int32_t length = cap > 0 ? below(cap + 1) : 0;
        char text[13];
        for (int32_t i = 0; i < length; ++i) {
            text[i] = static_cast<char>('a' + below(26));
        }
        return String(text, length);
    }
    std::unique_ptr<String> nullableString(int32_t max)
    {
        if (below(4) == 0) {
            return nullptr;
        }
        return std::make_unique<String>(string(max));
    }
    WireBytes bytes(int32_t max)
    {
        if (below(4) == 0) {
            return std::nullopt;
        }
        const int32_t cap = max < 16 ? max : 16;
        std::vector<uint8_t> out(static_cast<size_t>(below(cap + 1)));
        for (uint8_t& b : out) {
            b = static_cast<uint8_t>(next());
        }
        return out;
    }
    LogicLong logicLong() { return LogicLong(vint(), vint()); }
    std::optional<LogicLong> optionalLogicLong()
    {
        if (boolean()) {
            return std::nullopt;
        }
        return logicLong();
    }
    void fillIntList(LogicList<int32_t>& list)
    {
        list.clear();
        for (int32_t i = below(4); i > 0; --i) {
            list.add(vint());
        }
    }
    // A null list one time in five, else up to three items.
    template <class T, class Fill>
    void fillList(WireList<T>& list, Fill fill)
    {
        if (below(5) == 0) {
            list.reset();
            return;
        }
        list.makeEmpty();
        for (int32_t i = below(4); i > 0; --i) {
            auto item = std::make_unique<T>();
            fill(*item);
            list.add(std::move(item));
        }
    }
    // fillList always makes an object for an item; this loop is separate so that single items can
    // be null too.
    void fillStringList(WireList<String>& list)
    {
        if (below(5) == 0) {
            list.reset();
            return;
        }
        list.makeEmpty();
        for (int32_t i = below(4); i > 0; --i) {
            list.add(nullableString(20));
        }
    }
    void fillLogicLongList(WireList<LogicLong>& list)
    {
        fillList(list, [this](LogicLong& id) { id = logicLong(); });
    }

private:
    // Copying the generator copies this word, and both copies would then repeat the same values;
    // pass it by reference.
    uint32_t m_state;
};
