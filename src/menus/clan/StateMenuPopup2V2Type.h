#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"

namespace kv {

// The 2v2 type popup (66): a random partner, or a clan mate through a 2v2
// challenge posted to the clan stream. Either choice closes it and asks the
// hub for the battle; the clan-mate button follows clan membership.
class StateMenuPopup2V2Type : public MenuState {
public:
    static constexpr int32_t Id = 66;
    static constexpr int32_t ChoiceSound = 168;
    static constexpr int32_t QuickBattle = 1;
    static constexpr int32_t ClanMateBattle = 2;

    StateMenuPopup2V2Type();

    void update(float dt) override;

    bool clanMateArmed() const { return m_armed; }

private:
    void bindNodes() override;
    void onOpen(bool resumed) override;
    void fillInfo();
    void arm(bool on);
    // Closes at once (a choice); false when a choice was made already.
    bool choose();
    void onQuick(f::UINode* sender, int32_t event, void* extra);
    void onClanMate(f::UINode* sender, int32_t event, void* extra);

    f::UINode* m_clanMate = nullptr;
    bool m_armed = false;
    bool m_chosen = false;
};

}  // namespace kv
