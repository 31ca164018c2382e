#pragma once

#include <cstdint>

#include "engine/ui/UIWidgets.h"
#include "menus/frame/MenuState.h"

namespace f {
class UILayerPopupList;
}

namespace kv {

// The developers' menu (49): fourteen cheats, each a debug command to the
// server (which runs them only when started with its cheats switch), a
// selector of the world battles are drawn in, and a simulation of days of
// play. Nothing in the game pushes it; "debug push 49" opens it.
class StateMenuCheats : public MenuState, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Id = 49;
    static constexpr int32_t CheatCount = 14;
    static constexpr int32_t RefusedText = 991;
    static constexpr float RowHeight = 80.0f;
    static constexpr int32_t WorldCount = 16;

    StateMenuCheats();
    ~StateMenuCheats() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void unload() override;
    void onBack() override;

    // The name a row shows ("UNKNOWN CHEAT" outside the table).
    static const char* cheatName(int32_t row);
    // A row chosen: its cheat.
    void runCheat(int32_t row);

    // The simulation's choices (indices into its tables) and their labels.
    int32_t durationChoice() const { return m_choice[0]; }
    int32_t winRateChoice() const { return m_choice[1]; }
    int32_t battlesChoice() const { return m_choice[2]; }
    f::UILayerPopupList* worldList() const { return m_worldList; }
    f::UINode* simulatePanel() const { return m_simulate; }

    // Provider.
    float getItemHeight(int32_t) override { return RowHeight; }
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;

private:
    void bindNodes() override;
    void refreshSimulationLabels();
    void openWorldList();
    // False when the logic refused it (or there is none).
    bool submitCheat(int32_t action, int32_t value1 = 0, int32_t value2 = 0, int32_t value3 = 0);
    void onRow(f::UINode* sender, int32_t event, void* extra);
    void onWorld(f::UINode* sender, int32_t event, void* extra);
    void onBackButton(f::UINode* sender, int32_t event, void* extra);
    void onStep(f::UINode* sender, int32_t event, void* extra);
    void onGo(f::UINode* sender, int32_t event, void* extra);
    void onCloseSimulation(f::UINode* sender, int32_t event, void* extra);

    f::UINode* m_simulate = nullptr;
    f::UINode* m_labels[3] = {};
    f::UINodeItemList* m_list = nullptr;
    f::UILayerPopupList* m_worldList = nullptr;
    int32_t m_choice[3] = {2, 6, 1};
};

}  // namespace kv
