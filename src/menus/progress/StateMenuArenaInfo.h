#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"

namespace kv {

// The arena information popup (9): one arena's name and number, the trophies
// it needs, the cards that unlock there (owned ones first), its battle
// events, the league season chest, and on the second page its chests' card
// counts, battle gold and clan donation limits. Callers fill it with
// setArena and push it as an overlay.
class StateMenuArenaInfo : public MenuState {
public:
    static constexpr int32_t Id = 9;
    static constexpr int32_t PageSound = 167;
    static constexpr int32_t WorldArenas = 12;  // 0-11; league arenas after
    static constexpr int32_t CardsPerRow = 5;
    static constexpr int32_t EventsPerRow = 8;
    static constexpr int32_t CardIdBase = 1000;
    static constexpr int32_t SeasonChest = 15;

    StateMenuArenaInfo();
    ~StateMenuArenaInfo() override;

    // Stores the arena in the registered state 9 and fills every section.
    static void prepare(int32_t arena);
    void setArena(int32_t arena);

    // A grid cell's centre: items laid out per row, full rows centred on
    // perRow columns, the last partial row on its own count.
    struct Cell {
        float x = 0.0f;
        float y = 0.0f;
    };
    static Cell gridCell(int32_t index, int32_t count, int32_t perRow, float cellW, float cellH);
    // The event icon's frame, -1 for events that are never shown.
    static int32_t eventIcon(int32_t event);
    // The island frame of arenas up to 12.
    static int32_t islandFrame(int32_t arena);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void unload() override;

    int32_t arena() const { return m_arena; }
    int32_t cardCount() const { return m_cardCount; }
    int32_t eventCount() const { return m_eventCount; }
    bool chestsPage() const { return m_chestsPage; }

protected:
    void bindNodes() override;

private:
    void loadTemplates();
    int32_t fillCards();
    int32_t fillEvents();
    void fillSeason();
    void fillChests();
    void fillClan();
    void showPage(bool chests);
    void onTab(f::UINode* sender, int32_t event, void* extra);
    void onCard(f::UINode* sender, int32_t event, void* extra);
    void onEvent(f::UINode* sender, int32_t event, void* extra);
    float cardScale() const;

    f::UINode m_templates;
    f::UINode* m_info = nullptr;
    f::UINode* m_arenaInfo = nullptr;
    f::UINode* m_eggs = nullptr;
    f::UINode* m_cards = nullptr;
    f::UINode* m_trophies = nullptr;
    f::UINode* m_events = nullptr;
    f::UINode* m_season = nullptr;
    f::UINode* m_tribe = nullptr;
    f::UINode* m_tab0 = nullptr;
    f::UINode* m_tab1 = nullptr;
    int32_t m_cardCount = 0;
    int32_t m_eventCount = 0;
    int32_t m_arena = 0;
    bool m_chestsPage = false;
};

}  // namespace kv
