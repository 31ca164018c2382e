#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"

namespace kv {

// The free chest boost offer (64): the next free chest's normal and doubled
// contents (each opens the chest preview), an explaining tooltip, and the
// button that starts the rewarded video. The boost itself comes with the
// video's finish report, not from here.
class StateMenuFreeEggBoost : public MenuState {
public:
    static constexpr int32_t Id = 64;
    static constexpr int32_t OpenSound = 167;
    static constexpr int32_t InfoText = 1690;
    static constexpr int32_t FreeChestKind = 2;
    static constexpr int32_t FreeChestType = 1;
    static constexpr int32_t DoubledBoost = 100;
    static constexpr const char* Placement = "rewardedVideo";

    StateMenuFreeEggBoost();

    void enter(bool resumed) override;

protected:
    void bindNodes() override;

private:
    void onInfo(f::UINode* sender, int32_t event, void* extra);
    void onDefault(f::UINode* sender, int32_t event, void* extra);
    void onBoosted(f::UINode* sender, int32_t event, void* extra);
    void onOk(f::UINode* sender, int32_t event, void* extra);
    void onCancel(f::UINode* sender, int32_t event, void* extra);
    void preview(int32_t boost);
};

}  // namespace kv
