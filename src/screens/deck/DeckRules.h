#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// The deck tab's rules that need no nodes: card orders, the list's cells,
// the balance look of a deck and the average cost.
namespace deckrules {

struct SortRecord {
    int32_t unitId = -1;
    int32_t score = 0;
    int32_t rarity = 0;
    int32_t mana = 0;
    int32_t availableAt = 0;
};

// Owned-card orders 0 (score), 1 (rarity), 2 (mana cost); ties are broken by
// unit id so equal cards keep their places between rebuilds.
void sortOwned(std::vector<SortRecord>& records, int32_t mode);
// Not-found cards: available level, then rarity descending, then mana.
void sortNotFound(std::vector<SortRecord>& records);

enum CellType : int32_t { Filler = 0, Header = 1, Owned = 2, NotFound = 3, ComingSoon = 4, BottomBand = 5, EndBand = 6 };

struct Row {
    int32_t index = -1;
    int32_t type = Filler;
    float height = 0.0f;
    uint32_t pressStart = 0;
    float targetScale = 1.0f;
    float shownScale = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
};

constexpr int32_t Columns = 3;
constexpr float HeaderHeight = 94.0f;
constexpr float HeaderFillerHeight = 72.0f;
constexpr float BottomBandHeight = 32.0f;
constexpr float EndBandHeight = 16.0f;

// The top spacer for a screen of this aspect (width / height).
float spacerHeight(float aspect);
int32_t fillerCount(int32_t owned, int32_t notFound, int32_t comingSoon);
std::vector<Row> buildRows(int32_t owned, int32_t notFound, int32_t comingSoon, float cardHeight, float spacer);
// The cells the list is told of: three past the table.
inline int32_t listCellCount(const std::vector<Row>& rows) { return static_cast<int32_t>(rows.size()) + 3; }

// A deck's look from its counts of well-below and well-above cards.
enum Balance : int32_t { Neutral = 0, Below = 1, Above = 2 };
Balance balance(int32_t wellBelow, int32_t wellAbove);
// The tab's frame: selected or not, by balance; during the tutorial 200/197.
int32_t tabFrame(Balance look, bool selected, bool tutorial);

struct BalanceLook {
    int32_t text = 945;
    int32_t icon = 80;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
BalanceLook balanceLook(Balance look);

// "%0.1f" of the mean mana cost; "0.0" for no card.
std::string averageCost(const std::vector<int32_t>& manaCosts);

// The saved deck index the screen selects for a home's index (tabs: 3 or 5).
int32_t clampSelected(int32_t selected, int32_t tabs);

}  // namespace deckrules

}  // namespace kv
