#pragma once

#include <cstdint>

#include "engine/ui/UIWidgets.h"
#include "menus/progress/AchievementList.h"

namespace kv {

// Achievement rows in a list node: one row template filled per drawn row,
// the claim button pressed under the finger, and the claim of a claimable
// row (the achievements menu's global rows, the card information's card
// rows).
class AchievementRows : public f::UINodeItemList::Provider {
public:
    static constexpr int32_t HapticSuccess = 1;

    AchievementRows() = default;
    ~AchievementRows() override;
    AchievementRows(const AchievementRows&) = delete;
    AchievementRows& operator=(const AchievementRows&) = delete;

    // The row template ("ITEM_MEMBER" with "BUT_CLAIM") from a layout.
    void loadTemplate(const char* layout);
    void release();
    // Shows list's rows in the list node (nothing attached while empty).
    void attach(f::UINode* listNode, AchievementList* list);
    void detach();

    // Claims the row when it is claimable: the fly-in from the screen's
    // centre, the claim command, the success haptic. False otherwise.
    static bool claim(const AchievementList& list, int32_t index);

    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;
    bool onTouchDown(int32_t id, float x, float y) override;
    bool onTouchUp(int32_t id, float x, float y) override;
    bool onTouchMove(int32_t id, float x, float y, float dx, float dy) override;

private:
    f::UINode m_templates;
    f::UINode* m_item = nullptr;
    f::UINode* m_claimButton = nullptr;
    f::UINodeItemList* m_listNode = nullptr;
    AchievementList* m_list = nullptr;
    float m_touch[2] = {0.0f, 0.0f};
    float m_claimScale = 1.0f;
    float m_claimTarget = 1.0f;
    int32_t m_claimPressed = -1;
    achievements::RendererAchievementProgress m_bar;
};

}  // namespace kv
