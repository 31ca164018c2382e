#pragma once

#include <cstdint>
#include <string>

#include "menus/frame/MenuState.h"

namespace kv {

// The chest slots full warning (65), shown by the play request before a
// battle that can bring no chest: the gold a won battle still brings at the
// player's arena (or that today's gold is used up), the day's numbers in a
// tooltip, and the button that goes to battle anyway.
class StateMenuChestSlotsFull : public MenuState {
public:
    static constexpr int32_t Id = 65;
    static constexpr int32_t InfoText = 1723;

    StateMenuChestSlotsFull();

    // Whether today's win rewards are used up; read when the popup opens.
    static void prepare(bool limitReached);
    // The tooltip's three numbers: gold per win, wins with gold left today
    // and the gold they still bring.
    struct DayNumbers {
        int32_t gold = 0;
        int32_t winsLeft = 0;
        int32_t goldLeft = 0;
    };
    static DayNumbers dayNumbers(int32_t arena, int32_t winsToday);

    void enter(bool resumed) override;

protected:
    void bindNodes() override;

private:
    void fill();
    void onOk(f::UINode* sender, int32_t event, void* extra);
    void onInfo(f::UINode* sender, int32_t event, void* extra);

    f::UINode* m_gold = nullptr;
    f::UINode* m_goldLimit = nullptr;
    // The layout's own texts, kept as the formats (a second fill would
    // otherwise format the first one's result).
    std::string m_goldFormat;
    std::string m_limitText;
};

}  // namespace kv
