#pragma once

#include <cstdint>
#include <string>

#include "menus/frame/MenuState.h"

namespace kv {

// The account conflict screen (36): linking a login provider found another
// account bound to it. The first panel asks which account to play; keeping
// this one leads to the second, which either drops the provider link or
// moves it here. It closes only by a choice.
class StateUserCollision : public MenuState {
public:
    static constexpr int32_t Id = 36;
    // The conflict state that sends the hub back to the login.
    static constexpr int32_t ReturnToLogin = 6;
    enum Result : int32_t { Undecided = 0, LeaveForLogin = 1, KeepThisAccount = 2 };

    StateUserCollision();
    ~StateUserCollision() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void onBack() override {}
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    int32_t result() const { return m_result; }
    // The other account the last conflict screen named ("<high>-<low>"):
    // the game server's already-bound popup for it asks nothing new.
    static const std::string& lastAccount();

private:
    void bindNodes() override;
    void onUsePrevious(f::UINode* sender, int32_t event, void* extra);
    void onUseThis(f::UINode* sender, int32_t event, void* extra);
    void onOwnerPrevious(f::UINode* sender, int32_t event, void* extra);
    void onOwnerThis(f::UINode* sender, int32_t event, void* extra);
    void hide(f::UINode* panel);

    f::UINode* m_collision = nullptr;
    f::UINode* m_owner = nullptr;
    f::UINode* m_usePrevious = nullptr;
    f::UINode* m_useThis = nullptr;
    f::UINode* m_ownerPrevious = nullptr;
    f::UINode* m_ownerThis = nullptr;
    int32_t m_result = Undecided;
    int32_t m_state = 0;
};

}  // namespace kv
