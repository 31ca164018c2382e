/*
 * Holds the deck screen's calculations as free functions without shared state: card ordering, the
 * list of grid rows, the mana balance look, the average cost and tab clamping. The row list is one
 * flat sequence of cells read Columns at a time, so buildRows uses fillerCount to bring the cards
 * up to a whole line before the closing bands. balance feeds its verdict to tabFrame and
 * balanceLook, which turn it into frame, text and colour.
 */
#include "screens/deck/DeckRules.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace kv {

namespace deckrules {

// Mode 1 leads with rarity, 2 with mana and anything else with score. Rarity is negated so that
// higher values come first in an ascending sort. unitId comes last to settle ties, because
// std::sort doesn't keep the order of equal records.
void sortOwned(std::vector<SortRecord>& records, int32_t mode)
{
    std::sort(records.begin(), records.end(), [mode](const SortRecord& a, const SortRecord& b) {
        switch (mode) {
            case 1:
                return std::make_tuple(-a.rarity, a.score, a.mana, a.unitId) <
                       std::make_tuple(-b.rarity, b.score, b.mana, b.unitId);
            case 2:
                return std::make_tuple(a.mana, -a.rarity, a.score, a.unitId) <
                       std::make_tuple(b.mana, -b.rarity, b.score, b.unitId);
            default:
                return std::make_tuple(a.score, -a.rarity, a.mana, a.unitId) <
                       std::make_tuple(b.score, -b.rarity, b.mana, b.unitId);
        }
    });
}

void sortNotFound(std::vector<SortRecord>& records)
{
    std::sort(records.begin(), records.end(), [](const SortRecord& a, const SortRecord& b) {
        return std::make_tuple(a.availableAt, -a.rarity, a.mana, a.unitId) <
               std::make_tuple(b.availableAt, -b.rarity, b.mana, b.unitId);
    });
}

float spacerHeight(float aspect)
{
    if (aspect >= 1.77f) {
        return 152.0f;
    }
    // Grows linearly from 40 at 4:3; an aspect of 1.5 gives about 82. The line reaches 152 at
    // 16:9, where the fixed value takes over. Narrower than 4:3 falls below 40.
    return 40.0f + (aspect - 1.3333334f) * 252.00002f;
}

int32_t fillerCount(int32_t owned, int32_t notFound, int32_t comingSoon)
{
    // The outer remainder turns a full Columns into 0 when the last line is already complete.
    return (Columns - (owned + notFound + comingSoon) % Columns) % Columns;
}

std::vector<Row> buildRows(int32_t owned, int32_t notFound, int32_t comingSoon, float cardHeight, float spacer)
{
    // Negative counts become 0 first, since they would spoil the reserve size and the remainder in
    // fillerCount.
    owned = std::max(owned, 0);
    notFound = std::max(notFound, 0);
    comingSoon = std::max(comingSoon, 0);
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(12 + owned + notFound + comingSoon + Columns));
    const auto add = [&rows](int32_t type, int32_t index, float height) {
        Row row;
        row.type = type;
        row.index = index;
        row.height = height;
        rows.push_back(row);
    };
    for (int32_t i = 0; i < Columns; ++i) {
        add(Filler, -1, spacer);
    }
    add(Header, 0, HeaderHeight);
    add(Filler, -1, HeaderHeight);
    add(Filler, -1, HeaderFillerHeight);
    for (int32_t i = 0; i < owned; ++i) {
        // The index restarts at 0 in each section, so a row is identified by its type and index
        // together.
        add(Owned, i, cardHeight);
    }
    for (int32_t i = 0; i < notFound; ++i) {
        add(NotFound, i, cardHeight);
    }
    for (int32_t i = 0; i < comingSoon; ++i) {
        add(ComingSoon, i, cardHeight);
    }
    for (int32_t i = fillerCount(owned, notFound, comingSoon); i > 0; --i) {
        add(Filler, -1, cardHeight);
    }
    add(BottomBand, -1, BottomBandHeight);
    add(Filler, -1, BottomBandHeight);
    add(Filler, -1, BottomBandHeight);
    add(EndBand, -1, EndBandHeight);
    add(Filler, -1, EndBandHeight);
    add(Filler, -1, EndBandHeight);
    return rows;
}

Balance balance(int32_t wellBelow, int32_t wellAbove)
{
    int32_t below = wellBelow;
    int32_t above = wellAbove;
    // The smaller side is taken off the larger. 6 below and 2 above leave 4 against 2, which is
    // Below; 5 and 2 leave 3, too few, so Neutral.
    if (above < below) {
        below -= above;
    } else if (above > below) {
        above -= below;
    }
    if (below != above && below > 3) {
        return Below;
    }
    if (below != above && above > 3 && below < 4) {
        return Above;
    }
    return Neutral;
}

int32_t tabFrame(Balance look, bool selected, bool tutorial)
{
    // The tutorial uses the neutral frames whatever the balance is.
    if (tutorial) {
        return selected ? 200 : 197;
    }
    if (selected) {
        return look == Below ? 198 : look == Above ? 199 : 200;
    }
    return look == Below ? 195 : look == Above ? 196 : 197;
}

BalanceLook balanceLook(Balance look)
{
    BalanceLook out;
    if (look == Below) {
        out.text = 944;
        out.icon = 78;
        const float green[4] = {0.25f, 1.0f, 0.0f, 1.0f};
        std::copy(green, green + 4, out.colour);
    } else if (look == Above) {
        out.text = 946;
        out.icon = 79;
        const float orange[4] = {1.0f, 149.0f / 255.0f, 0.0f, 1.0f};
        std::copy(orange, orange + 4, out.colour);
    }
    return out;
}

std::string averageCost(const std::vector<int32_t>& manaCosts)
{
    // Avoids dividing by zero. Otherwise costs 3, 4 and 4 give 11 / 3, printed as "3.7".
    if (manaCosts.empty()) {
        return "0.0";
    }
    int64_t sum = 0;
    for (int32_t mana : manaCosts) {
        sum += mana;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%0.1f",
                  static_cast<double>(static_cast<float>(sum) / static_cast<float>(manaCosts.size())));
    return text;
}

int32_t clampSelected(int32_t selected, int32_t tabs)
{
    if (selected < 0) {
        return 0;
    }
    // tabs must be at least 1 for the result to be a valid index; 5 of 3 tabs becomes 2.
    return selected >= tabs ? tabs - 1 : selected;
}

}  // namespace deckrules

}  // namespace kv
