#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UIKeyboard.h"
#include "engine/ui/UIWidgets.h"
#include "menus/frame/MenuState.h"

namespace f::Ui {
struct Grid9Def;
}

namespace kv {

// One clan of a search's answer as the rows show it.
struct ClanSearchEntry {
    int32_t badge = 0;
    std::string name;
    int32_t score = 0;
    int32_t memberCount = 0;
    int64_t clanId = 0;

    // Names compare bytewise (unsigned), a prefix first.
    static bool lessByName(const ClanSearchEntry& a, const ClanSearchEntry& b);
    static bool lessByScore(const ClanSearchEntry& a, const ClanSearchEntry& b);
    static bool lessByMembers(const ClanSearchEntry& a, const ClanSearchEntry& b);
};

// The clan search (16): a name, three options, the clan type and a region
// go to the server; the clans that come back are rows to sort and to open.
// It also keeps the copy of the received clans the clan tab lists.
class StateMenuClanSearch : public MenuState, public f::UIKeyboardListener, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Id = 16;
    static constexpr int32_t OpenSound = 167;
    static constexpr int32_t TypeSound = 168;
    static constexpr int32_t RegionState = 17;
    static constexpr int32_t ClanInfoState = 14;
    static constexpr int32_t MaxNameLength = 24;
    static constexpr int32_t MemberLimit = 50;
    static constexpr int32_t OptionCount = 3;
    static constexpr int32_t OptionUserValue = 500;

    StateMenuClanSearch();
    ~StateMenuClanSearch() override;

    void update(float dt) override;
    void unload() override;

    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;
    void onTextEdited(const std::string& text, int32_t fieldId) override;
    void onTextEntered(const std::string& text, int32_t fieldId) override;

    // From the region list.
    void setRegion(int32_t code, const std::string& name);
    // The received clans into the rows, or into the clan tab's copy.
    void takeClanList(bool forSocialScreen);
    // Row index of the rows or of the clan tab's copy into a row node.
    void fillClanRow(int32_t index, f::UINode* row, bool fromSocialList) const;
    int32_t socialRowCount() const { return static_cast<int32_t>(m_socialList.size()); }
    // The clan of the social list's row (0 past the list).
    int64_t socialRowClanId(int32_t index) const
    {
        return index >= 0 && index < socialRowCount() ? m_socialList[static_cast<size_t>(index)].clanId : 0;
    }
    // Back and a tap outside the panel close as joining does: the clan tab
    // leaves its search page too.
    void onBack() override { closeSearch(); }
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void onClanJoined() { closeSearch(); }
    void onClanLeft() { closeSearch(); }

    void changeOption(int32_t option, int32_t direction);
    void search();
    void sort();
    void onResultSelected(f::UINode* sender, int32_t index, void* extra);

    static int32_t& sortMode();
    const int32_t* options() const { return m_options; }
    int32_t type() const { return m_type; }
    int32_t regionCode() const { return m_regionCode; }
    const std::vector<ClanSearchEntry>& results() const { return m_results; }
    std::vector<ClanSearchEntry>& mutableResults() { return m_results; }
    bool keyboardOpen() const { return m_keyboard != nullptr; }

private:
    void bindNodes() override;
    void onOpen(bool resumed) override;
    void closeSearch();
    void showResults();
    void updateSortLabel();
    void writeOptions();
    void onSearchPressed(f::UINode* sender, int32_t event, void* extra);
    void onOptionIncrease(f::UINode* sender, int32_t event, void* extra);
    void onOptionDecrease(f::UINode* sender, int32_t event, void* extra);
    void onTypePressed(f::UINode* sender, int32_t event, void* extra);
    void onTextFieldPressed(f::UINode* sender, int32_t event, void* extra);
    void onRegionPressed(f::UINode* sender, int32_t event, void* extra);
    void onSortPressed(f::UINode* sender, int32_t event, void* extra);
    void openKeyboard();
    void closeKeyboard();

    f::UINode m_itemHolder;
    f::UINode* m_search = nullptr;
    f::UINode* m_searchButton = nullptr;
    f::UINode* m_text = nullptr;
    f::UINode* m_cursor = nullptr;
    f::UINode* m_typeButton = nullptr;
    f::UINode* m_regionText = nullptr;
    f::UINodeItemList* m_list = nullptr;
    f::UINode* m_itemTemplate = nullptr;
    f::UINode* m_sortText = nullptr;
    // "No clan found", shown once an answer came with no clan in it.
    f::UINode* m_emptyText = nullptr;
    bool m_answered = false;
    int32_t m_options[OptionCount] = {0, MemberLimit, 0};
    int32_t m_type = 1;
    f::UILayerKeyboard* m_keyboard = nullptr;
    int32_t m_regionCode = 0;
    std::vector<ClanSearchEntry> m_results;
    std::vector<ClanSearchEntry> m_socialList;
};

}  // namespace kv
