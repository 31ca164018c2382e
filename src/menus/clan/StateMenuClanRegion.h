#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UIWidgets.h"
#include "menus/frame/MenuState.h"

class LogicRegionData;

namespace kv {

// The region list (17) of the clan search: any region, then every region
// the static data loaded; a tapped row goes to the search.
class StateMenuClanRegion : public MenuState, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Id = 17;
    static constexpr int32_t SearchState = 16;
    static constexpr int32_t OpenSound = 167;
    static constexpr int32_t AnyRegionText = 912;

    StateMenuClanRegion();
    ~StateMenuClanRegion() override;

    void unload() override;
    void onBack() override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;
    void onRegionSelected(f::UINode* sender, int32_t index, void* extra);

    // Any region, then the loaded ones.
    static int32_t rowCount();
    // The row's name and code (any region: text 912 and 0); false outside.
    static bool row(int32_t index, std::string& name, int32_t& code);
    // A region's name in the player's language (its text id), else its
    // display name.
    static std::string regionName(const LogicRegionData& region);
    int32_t selectedRegionCode() const { return m_selectedRegionCode; }
    f::UINode* rowTemplate() const { return m_itemTemplate; }

private:
    void bindNodes() override;
    void onOpen(bool resumed) override;
    void showList();
    void hide(bool withSound);

    f::UINodeItemList* m_list = nullptr;
    f::UINode* m_itemTemplate = nullptr;
    f::UINode m_itemHolder;
    int32_t m_selectedRegionCode = 0;
};

}  // namespace kv
