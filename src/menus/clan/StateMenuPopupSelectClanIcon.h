#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/UIWidgets.h"
#include "menus/frame/MenuState.h"

namespace kv {

// The badge picker (58): the 24 clan badges in a grid of four; a tapped
// badge goes to the clan form (15), and closing without one tells it -1.
class StateMenuPopupSelectClanIcon : public MenuState, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Id = 58;
    static constexpr int32_t ClanFormState = 15;
    static constexpr int32_t Columns = 4;
    static constexpr float PressedScale = 0.94f;

    struct Cell {
        int32_t badge = -1;  // -1: a filler
        int32_t kind = 0;    // 2: a badge
        float height = 0.0f;
        bool pressed = false;
        float targetScale = 1.0f;
        float scale = 1.0f;
        f::Vector3 position{};
    };

    // Where the chosen badge (or -1) goes; the clan form sets it while it
    // stands on the stack.
    using BadgeSink = void (*)(int32_t badge);
    static void setBadgeSink(BadgeSink sink);

    StateMenuPopupSelectClanIcon();
    ~StateMenuPopupSelectClanIcon() override;

    void unload() override;
    void render() override;
    void onBack() override { closePicker(); }
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;
    void onCellSelected(f::UINode* sender, int32_t index, void* extra);
    void closePicker();

    const std::vector<Cell>& cells() const { return m_cells; }
    bool chosen() const { return m_chosen; }

private:
    void bindNodes() override;
    void onOpen(bool resumed) override;
    void clearBadges();
    void report(int32_t badge);

    f::UINode m_templateRoot;
    f::UINodeItemList* m_list = nullptr;
    float m_templateHeight = 0.0f;
    std::vector<f::UINode*> m_badges;
    std::vector<Cell> m_cells;
    bool m_chosen = false;
};

}  // namespace kv
