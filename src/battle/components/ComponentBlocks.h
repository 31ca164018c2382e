#pragma once

#include "battle/components/Component.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace kv {

// One word of a block as a constructor writes it: a float parameter keeps
// its IEEE bits, an int or flag word its value.
struct BlockWord {
    constexpr BlockWord(int32_t value) : bits(static_cast<uint32_t>(value)) {}
    constexpr BlockWord(float value) : bits(std::bit_cast<uint32_t>(value)) {}
    uint32_t bits;
};

// The saved and live blocks of a component type. The first Saved words are
// the authored ones (what files write and copySavedData copies); a live
// block may carry further working words after them, so both arrays get
// Live words and every access by index has one bound.
template <class Base, int Type, int Category, int Saved, int Live = Saved>
class ComponentBlocks : public Base {
    static_assert(Saved >= 1 && Live >= Saved, "a block holds its flag word and the authored words");

public:
    static constexpr int TYPE = Type;
    static constexpr int SAVED_WORDS = Saved;
    static constexpr int WORDS = Live;

    explicit ComponentBlocks(GameObject* owner) : Base(owner) {}

    int getType() const override { return Type; }
    int getCategory() const override { return Category; }
    const void* getSavedData() const override { return m_saved; }
    void* getSavedData() override { return m_saved; }
    const void* getData() const override { return m_live; }
    void* getData() override { return m_live; }
    int getBlockWords() const override { return Live; }
    void applyValue(int, int) override {}
    void resetData(GameWorld*) override { copySavedToLive(); }
    void copySavedData(const Component& source) override { copySavedFrom(source); }

protected:
    // Saved words from word 0 on, then the live block the same.
    void setDefaults(std::initializer_list<BlockWord> words)
    {
        int i = 0;
        for (const BlockWord& w : words) {
            if (i < Saved) {
                m_saved[i++] = w.bits;
            }
        }
        copySavedToLive();
    }
    void copySavedToLive() { std::memcpy(m_live, m_saved, sizeof(uint32_t) * Saved); }
    // The shared copy: the authored words of a component of the same type.
    bool copySavedFrom(const Component& source)
    {
        if (source.getType() != Type) {
            return false;
        }
        std::memcpy(m_saved, source.getSavedData(), sizeof(uint32_t) * Saved);
        return true;
    }
    float savedValue(int index) const { return wordFloat(m_saved[index]); }
    float liveValue(int index) const { return wordFloat(m_live[index]); }
    static float wordFloat(uint32_t bits)
    {
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

    uint32_t m_saved[Live] = {};
    uint32_t m_live[Live] = {};
};

// The flag word most types start with: bit 0 (enabled) when built for a
// file or a prototype, else 0.
constexpr int32_t fileFlag(bool withDefaults)
{
    return withDefaults ? 1 : 0;
}

} // namespace kv
