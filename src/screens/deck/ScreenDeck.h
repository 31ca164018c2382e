#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "screens/ScreenStateI.h"
#include "screens/UICard.h"
#include "screens/deck/DeckRules.h"

namespace kv {

struct MatchSettings;

// The hub's deck tab: the eight deck cards with up to five saved decks, the
// squad trophies and their balance, the average cost, and below them the
// collection (owned cards in the chosen order, cards not found yet, three
// coming-soon places). A long press or the card info's "use" picks a card
// that is dropped on a deck slot; the swap goes to the client logic.
class ScreenDeck : public ScreenStateI, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Tab = 1;
    static constexpr int32_t DeckSlots = 8;
    static constexpr int32_t TabCount = 5;
    static constexpr int32_t FullTabsCards = 20;
    static constexpr uint32_t PickMs = 251;
    static constexpr float DropReach = 8000.0f;  // squared UI units
    static constexpr float ScrollCancel = 1600.0f;
    static constexpr uint32_t RebuildBit = 0x4;
    static constexpr uint32_t TrophiesBit = 0x1;
    static constexpr uint32_t NewCardBit = 0x400;
    static constexpr uint32_t DeckBadgeBit = 0x2;
    enum SwapState : int32_t { Idle = 0, Flying = 1, Waiting = 2 };

    ScreenDeck();
    ~ScreenDeck() override;

    void enter(bool resumed) override;
    void exit(bool) override {}
    void loadIntoParent(f::UINode* parent, float scale) override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void onBack() override {}
    void onShow(int32_t value) override;
    bool ownerTouchDown(int32_t id, float x, float y) override;
    void ownerTouchMove(int32_t id, float x, float y) override;
    void ownerTouchUp(int32_t id, float x, float y) override;

    // The collection list's provider.
    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;
    bool onTouchDown(int32_t id, float x, float y) override;
    bool onTouchMove(int32_t id, float x, float y, float dx, float dy) override;
    bool onTouchUp(int32_t, float, float) override { return false; }

    void refresh();
    void selectDeck(int32_t index);
    void updateDeckTabs();
    void refreshSquadTrophies();
    void refreshAverageCost();
    void refreshFoundCount();
    void onListItemClicked(int32_t index);
    void onSortClicked();
    void openCardInfo(int32_t unitId);
    void openLockedCardInfo(int32_t unitId);
    // On the node given (null: the tab's own).
    void showSquadTrophiesTip(f::UINode* at = nullptr);

    // Picks the owned card of the unit (the card info's "use").
    void beginSwap(int32_t unitId);
    void swapIntoSlot(int32_t slot);
    void sendSwap(int32_t newCard, int32_t oldCard, int32_t slot);
    void refreshCard(int32_t unitId, f::UINode* node, RendererCardProgress* progress, uint32_t flags);

    // For the tutorial guide.
    bool stopListScroll();
    f::Vector3 getCardCellPosition(int32_t entry) const;
    f::Size2 getCardSize() const { return f::Size2{m_cardW, m_cardH}; }
    f::UINode* squadTrophiesNode() const { return m_squadTrophies; }

    // For the matchmaking state: the balance's icon frame, text and colour.
    static int32_t getSquadTrophyIcon();
    static std::string getSquadTrophyText();
    static void getSquadTrophyColour(float out[4]);
    static int32_t& sortMode();
    static MatchSettings trainingOptions();

    const std::vector<CardEntry>& deckEntries() const { return m_deck; }
    const std::vector<CardEntry>& ownedEntries() const { return m_owned; }
    const std::vector<CardEntry>& notFoundEntries() const { return m_notFound; }
    const std::vector<CardEntry>& comingSoonEntries() const { return m_comingSoon; }
    const std::vector<deckrules::Row>& rows() const { return m_rows; }
    const std::vector<f::UINode*>& tabs() const { return m_tabs; }
    f::UINode* deckSlot(int32_t slot) const { return slot >= 0 && slot < DeckSlots ? m_slots[slot] : nullptr; }
    f::UINode* page() const { return m_parent; }
    const f::UINode& deckHeader() const { return m_deckHeader; }
    const f::UINode& sortHeader() const { return m_sortHeader; }
    f::UINodeItemList* list() const { return m_list; }
    int32_t swapState() const { return m_swapState; }
    int32_t pickedRow() const { return m_pickedRow; }
    int32_t targetSlot() const { return m_targetSlot; }
    float collectionTarget() const { return m_collectionTarget; }
    // The picked card's drag point (UI units); for scripted drags.
    void setDragPoint(float x, float y);

private:
    void rebuildCards();
    void buildDeckTabs();
    void layoutDeck();
    // Moves the collection's top below the resource bar; its top (page units).
    float placeCollectionListBelowBar();
    void setupCollectionList();
    void releaseEntries();
    void pick(int32_t row);
    void updatePick(float dt);
    void updateFly(float dt);
    int32_t nearestSlot() const;
    void finishFlight();
    void releaseSlotHandlers();
    void onTab(f::UINode* sender, int32_t event, void* extra);
    void onTrain(f::UINode* sender, int32_t event, void* extra);
    void onSquadTrophies(f::UINode* sender, int32_t event, void* extra);
    void onDeckCard(f::UINode* sender, int32_t event, void* extra);
    void onList(f::UINode* sender, int32_t event, void* extra);
    void drawBand(const f::Vector3& centre, float width, float height, int32_t band);
    void showTraining();

    f::UINode* m_parent = nullptr;
    f::UINode m_templates;
    f::UINode m_deckHeader;
    f::UINode m_sortHeader;
    f::UINode* m_deckBg = nullptr;
    f::UINode* m_slots[DeckSlots] = {};
    f::UINodeItemList* m_list = nullptr;
    float m_cardW = 90.0f;
    float m_cardH = 110.0f;
    float m_collectionTarget = 1.0f;
    int32_t m_pickedRow = 0;
    int32_t m_pickedEntry = 0;
    int32_t m_targetSlot = -1;
    float m_touchDown[2] = {0.0f, 0.0f};
    float m_drag[2] = {0.0f, 0.0f};
    float m_dragOffset[2] = {0.0f, 0.0f};
    float m_startCell[2] = {0.0f, 0.0f};
    float m_slotPosition[2] = {0.0f, 0.0f};
    float m_flightStart[2] = {0.0f, 0.0f};
    float m_time = 0.0f;
    std::vector<deckrules::Row> m_rows;
    int32_t m_swapState = Idle;
    std::vector<CardEntry> m_deck;
    std::vector<CardEntry> m_owned;
    std::vector<CardEntry> m_notFound;
    std::vector<CardEntry> m_comingSoon;
    f::UINode* m_train = nullptr;
    std::vector<f::UINode*> m_tabs;
    std::vector<f::UINode*> m_tabTexts;
    f::UINode* m_squadTrophies = nullptr;
};

}  // namespace kv
