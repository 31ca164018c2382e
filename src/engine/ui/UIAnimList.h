#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

namespace f {

class UINode;

// Show and hide animations of registered nodes: slides from a screen edge
// and a fade that also zooms. Entries forget a node when it is deleted.
class UIAnimList {
public:
    enum Type { Fade = 0, SlideLeft = 1, SlideRight = 2, SlideTop = 3, SlideBottom = 4 };
    enum EntryFlags : uint8_t { PopStateOnHide = 1, RemoveOnHide = 2, Removed = 4 };
    static constexpr float IDLE = 100.0f;

    struct Entry {
        UINode* node = nullptr;
        float rest[3] = {};
        float hidden[3] = {};
        float from[3] = {};
        float to[3] = {};
        float progress = IDLE;
        int32_t curve = 2;
        int32_t direction = 1;  // 0 shown, 1 hidden
        int32_t type = 0;
        uint8_t flags = 0;
        int32_t result = 0;
    };

    UIAnimList();
    ~UIAnimList();
    UIAnimList(const UIAnimList&) = delete;
    UIAnimList& operator=(const UIAnimList&) = delete;

    void clear();
    // distance: how far beyond the screen edge a hidden slide rests.
    Entry* add(UINode* node, int32_t type, bool startHidden, float distance);
    // start 0 normally; negative delays by |start| / speed; >= 1 ends at once.
    Entry* play(UINode* node, bool show, float start);
    void hideWithResult(UINode* node, int32_t stateId);
    void remove(UINode* node, bool restore);
    bool contains(const UINode* node) const;
    float getVisibility(const UINode* node) const;
    int32_t getDirection(const UINode* node) const;
    void update(float dt);

    size_t size() const { return m_entries.size(); }
    float speed = 5.0f;

private:
    static void onNodeDeleted(UINode* node, void* self);
    Entry* find(const UINode* node);
    const Entry* find(const UINode* node) const;
    void erase(const UINode* node);

    std::vector<Entry> m_entries;
    std::vector<UINode*> m_removed;
};

// Pulses the scale of one node of a set (a highlight). The switch that
// would run it is off, so update changes nothing.
class UIPulse {
public:
    struct Item {
        UINode* node = nullptr;
        float peak = 1.2f;
        int32_t values[4] = {-1, -1, -1, -1};
    };

    explicit UIPulse(int32_t count);
    ~UIPulse();
    UIPulse(const UIPulse&) = delete;
    UIPulse& operator=(const UIPulse&) = delete;

    // Peak = (height + growth) / height; the stored peak (1.2 by default)
    // is kept for a node of height 0. An index outside the set changes
    // nothing and returns 0.
    float setItem(int32_t index, UINode* node, int32_t a, int32_t b, int32_t c, int32_t d, float growth);
    void update(float dt);

    int32_t count() const { return static_cast<int32_t>(m_items.size()); }
    const Item* item(int32_t index) const;
    int32_t current = 0;
    int32_t previous = -1;
    int32_t phase = 0;

private:
    static void onNodeDeleted(UINode* node, void* self);
    std::vector<Item> m_items;
};

}  // namespace f
