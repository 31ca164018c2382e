#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"

namespace kv {

// The trial chest popup (55): open closes it, continue does nothing. Kept so
// that the state table is whole; only its id reaches it.
class StateMenuPopupOpenPvpTrialEgg : public MenuState {
public:
    static constexpr int32_t Id = 55;

    StateMenuPopupOpenPvpTrialEgg();


private:
    void bindNodes() override;
    void onOpenButton(f::UINode* sender, int32_t event, void* extra);
    void onContinue(f::UINode*, int32_t, void*) {}
};

// The arena upgrade popup (10): shows its layout as authored (nothing fills
// its rewards, cards or information) and closes on back or an outside tap.
class StateMenuArenaUpgrade : public MenuState {
public:
    static constexpr int32_t Id = 10;

    StateMenuArenaUpgrade();
    ~StateMenuArenaUpgrade() override;

    void load() override;
    void unload() override;

    f::UINode* cardTemplate() const { return m_cardTemplate; }

private:
    void bindNodes() override;

    f::UINode m_templateRoot;
    f::UINode* m_rewards = nullptr;
    f::UINode* m_cards = nullptr;
    f::UINode* m_info = nullptr;
    f::UINode* m_cardTemplate = nullptr;
};

}  // namespace kv
