#pragma once

#include "battle/components/JointCommon.h"
#include "foundation/resources/ShapeOutline.h"

#include <cstdint>

namespace kv {

// Stand-in for a component type whose class is not written yet: two blocks
// of 24 words, saved copied to live on reset.
class CompPlaceholder : public Component {
public:
    static constexpr int WORDS = 24;

    CompPlaceholder(GameObject* owner, int type, bool withDefaults);

    int getType() const override { return m_type; }
    int getCategory() const override;
    const void* getSavedData() const override { return m_saved; }
    void* getSavedData() override { return m_saved; }
    const void* getData() const override { return m_live; }
    void* getData() override { return m_live; }
    void applyValue(int, int) override {}
    void resetData(GameWorld* world) override;
    void copySavedData(const Component& source) override;
    int getBlockWords() const override { return WORDS; }
    ShapeOutline* getOutline() override { return m_type == 1 ? &m_outline : nullptr; }

private:
    int m_type;
    uint32_t m_saved[WORDS] = {};
    uint32_t m_live[WORDS] = {};
    ShapeOutline m_outline;
};

// The same for the four joint types, on the joint base (links, anchors).
class CompJointPlaceholder : public JointCommon {
public:
    static constexpr int WORDS = 24;

    CompJointPlaceholder(GameObject* owner, int type, bool withDefaults);

    int getType() const override { return m_type; }
    const void* getSavedData() const override { return m_saved; }
    void* getSavedData() override { return m_saved; }
    const void* getData() const override { return m_live; }
    void* getData() override { return m_live; }
    void applyValue(int, int) override {}
    void resetData(GameWorld* world) override;
    void copySavedData(const Component& source) override;
    int getBlockWords() const override { return WORDS; }

private:
    int m_type;
    uint32_t m_saved[WORDS] = {};
    uint32_t m_live[WORDS] = {};
};

} // namespace kv
