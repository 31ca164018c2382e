/*
 * Shows one player's profile in a popup. The player's id waits in a file-level variable from
 * setPlayer until a fresh open reads it and has the profile panel ask for that account; removal
 * zeroes it again. Each update drives the panel, and a failed profile ends the popup with a toast.
 */
#include "menus/profile/StateMenuPlayerInfo.h"

#include "foundation/localisation/Localization.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "online/services/ClientServices.h"
#include "screens/ScreenServices.h"
#include "screens/social/SocialNodes.h"

namespace kv {

namespace {

int64_t g_player = 0;
// "That did not work. Try again later."
constexpr int32_t FailedText = 991;

}  // namespace

StateMenuPlayerInfo::StateMenuPlayerInfo() : MenuState(Id, "Player Info", "/ui/menu/clan/playerInfo.txt")
{
    m_panelName = "PLAYER_INFO";
    m_closeOnOutsideTap = true;
    m_hubRuns = true;
}

void StateMenuPlayerInfo::setPlayer(int64_t playerId) { g_player = playerId; }

int64_t StateMenuPlayerInfo::player() { return g_player; }

void StateMenuPlayerInfo::bindNodes() { m_profile.load(panel(), nullptr); }

void StateMenuPlayerInfo::onOpen(bool resumed)
{
    if (resumed) {
        return;
    }
    // Another player is requested with status -1, the own account with 1. Without an avatar or
    // account id the requested id stays 0.
    int32_t status = -1;
    int64_t id = g_player;
    if (id == 0) {
        const LogicClientAvatar* avatar = socialnodes::ownAvatar();
        const LogicLong* own = avatar != nullptr ? avatar->getAccountId() : nullptr;
        id = own != nullptr ? th::joinWords(own->higherInt, own->lowerInt) : 0;
        status = 1;
    }
    m_failedClosing = false;
    screenServices().playSound(OpenSound, 1.0f);
    m_profile.enter();
    m_profile.requestProfile(id, status);
}

void StateMenuPlayerInfo::exit(bool removed)
{
    // Only removal forgets the player; an exit with removed false keeps both the id and the
    // panel's content.
    if (removed) {
        g_player = 0;
        m_profile.close();
        m_profile.exit();
    }
    MenuState::exit(removed);
}

void StateMenuPlayerInfo::unload()
{
    m_profile.unload();
    MenuState::unload();
}

void StateMenuPlayerInfo::update(float dt)
{
    MenuState::update(dt);
    m_profile.update(dt);
    // An answer for another account: the popup says so and goes.
    if (m_profile.profileFailed() && !m_failedClosing) {
        // Set before the toast, because later updates can still see the failure and would
        // otherwise repeat the toast and the close.
        m_failedClosing = true;
        ToastRequest toast;
        toast.text = Localization::getTextByIndex(FailedText).c_str();
        screenServices().showToast(toast);
        close();
    }
    // The plain viewer: no kick or promote here, whoever is shown.
    m_profile.setAdminVisible(false);
}

}  // namespace kv
