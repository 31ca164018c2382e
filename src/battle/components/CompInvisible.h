#pragma once

#include "battle/components/Component.h"

#include <cstdint>

namespace kv {

// Marks its owner as an invisible unit for the visual side; the simulation
// never reads its value.
class CompInvisible : public Component {
public:
    static constexpr int TYPE = 31;
    static constexpr int WORDS = 2;

    CompInvisible(GameObject* owner, bool withDefaults);

    int getType() const override { return TYPE; }
    int getCategory() const override { return 5; }
    const void* getSavedData() const override { return m_saved; }
    void* getSavedData() override { return m_saved; }
    const void* getData() const override { return m_live; }
    void* getData() override { return m_live; }
    void applyValue(int, int) override {}
    void resetData(GameWorld* world) override;
    void copySavedData(const Component& source) override { copyTwoSavedWords(source); }
    int getBlockWords() const override { return WORDS; }

private:
    uint32_t m_saved[WORDS];
    uint32_t m_live[WORDS];
};

} // namespace kv
