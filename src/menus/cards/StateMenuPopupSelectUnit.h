/*
 * Declares the popup that offers cards for a request and is itself the provider its list draws
 * from. It keeps two linked stores, the card widgets and the list entries that refer to them by
 * index, so whoever changes one has to rebuild the other.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/UIWidgets.h"
#include "menus/frame/MenuState.h"
#include "screens/UICard.h"

namespace kv {

// The card request (25): a grid of the cards the clan may be asked for;
// a tap sends the request and closes.
class StateMenuPopupSelectUnit : public MenuState, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Id = 25;
    static constexpr int32_t Columns = 4;
    static constexpr int32_t OpenSound = 167;
    static constexpr int32_t SelectSound = 160;
    static constexpr float Dimming = 0.66f;

    struct Entry {
        int32_t widget = -1;  // -1: a filler
        int32_t kind = 0;     // 2 card, 0 filler
        float height = 0.0f;
        uint32_t word = 0;
        float targetScale = 0.0f;
        // Eased towards targetScale on each draw.
        float scale = 0.0f;
        f::Vector3 position{};
    };

    StateMenuPopupSelectUnit();
    ~StateMenuPopupSelectUnit() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    // Nothing is loaded here; enter() loads the layouts on each fresh opening.
    void load() override {}
    void unload() override;
    void render() override;

    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;

    void buildCards();
    int32_t buildEntries(int32_t columns);
    void clearCards();
    // The offered cards in order.
    std::vector<int32_t> cardIds() const;
    const std::vector<Entry>& entries() const { return m_entries; }

    void onCardSelected(f::UINode* sender, int32_t item, void* extra);

private:
    void addCards(int32_t rarity);
    void buildList();

    std::vector<Entry> m_entries;
    std::vector<CardEntry> m_widgets;
    // Holds only the loaded card template.
    f::UINode m_cardRoot;
    // Points into the tree under root(), so it must be cleared when that goes.
    f::UINode* m_list = nullptr;
    // Both sizes stay 0 until buildList() finds the template.
    float m_templateWidth = 0.0f;
    float m_templateHeight = 0.0f;
};

}  // namespace kv
