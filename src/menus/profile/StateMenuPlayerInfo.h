#pragma once

#include <cstdint>

#include "menus/frame/MenuState.h"
#include "screens/profile/PlayerUI.h"

namespace kv {

// The player information popup (13): the profile panel over the dimmed
// current screen, filled from the server. Callers choose the player with
// setPlayer and push 13; without one it shows the player's own profile.
// The panel's clan admin buttons never show here.
class StateMenuPlayerInfo : public MenuState {
public:
    static constexpr int32_t Id = 13;
    static constexpr int32_t OpenSound = 167;

    StateMenuPlayerInfo();

    void exit(bool removed) override;
    void unload() override;
    void update(float dt) override;
    // The profile asked of the server has not come.
    bool filling() const override { return m_profile.loading(); }

    // The player the next push shows (0: the own profile).
    static void setPlayer(int64_t playerId);
    static int64_t player();

    PlayerUI& panelUI() { return m_profile; }

private:
    void bindNodes() override;
    void onOpen(bool resumed) override;

    PlayerUI m_profile;
    bool m_failedClosing = false;
};

}  // namespace kv
