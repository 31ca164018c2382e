#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"

namespace kv {

// Buying new challenge tries (56): the challenge's losses are cleared for
// its mode's entry cost in gems; short of gems, the missing-gems popup.
class StateMenuPopupBuyChallengeTries : public MenuState {
public:
    static constexpr int32_t Id = 56;
    static constexpr int32_t MissingGemsReason = 6;
    static constexpr int32_t NotEnoughGems = 3;

    StateMenuPopupBuyChallengeTries();

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;

    // The mode's entry cost; -1 without a home, a run or a mode record.
    static int32_t entryCost();

private:
    void onConfirm(f::UINode* sender, int32_t event, void* extra);
};

}  // namespace kv
