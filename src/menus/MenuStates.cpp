#include "menus/MenuStates.h"

#include "menus/account/StateMenuPopupReminder.h"
#include "menus/dev/StateMenuCheats.h"
#include "menus/hub/StateMain.h"
#include "menus/misc/StateMenuProfile.h"
#include "menus/misc/StateWait.h"
#include "menus/shop/StateMenuCardUpgrade.h"
#include "menus/shop/StateMenuPopupGems.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "menus/shop/StateMenuShopConfirm.h"

// Tutorial guide.

// Chest scene and chest rewards.

// Clan stream replays.

// Profiles, clan menus and friendly battles.

// Challenges, replays and battle widgets.

// Card information and purchase popups.

// Device link and account binding.

// Progress road and information menus.
#include "menus/progress/StateMenuFreeEggBoost.h"
#include "menus/progress/StateMenuPlayerLevelUp.h"

// Options, language, news and story.

// Clans and leaderboards.

namespace kv {

const std::vector<int32_t>& menuStateIds()
{
    static const std::vector<int32_t> ids = {
        StateMain::Id,         StateMenuProfile::Id,          StateWait::Id,
        StateMenuShopConfirm::Id, StateMenuPopupGems::Id,     StateMenuPopupMissingGold::Id,
        StateMenuCardUpgrade::Id, StateMenuPopupReminder::Id, StateMenuCheats::Id,

        // Tutorial guide.

        // Chest scene and chest rewards.

        // Clan stream replays.

        // Profiles, clan menus and friendly battles.

        // Challenges, replays and battle widgets.

        // Card information and purchase popups.

        // Device link and account binding.

        // Progress road and information menus.
        StateMenuPlayerLevelUp::Id, StateMenuFreeEggBoost::Id,

        // Options, language, news and story.

        // Clans and leaderboards.
    };
    return ids;
}

f::StateI* makeMenuState(int32_t id, const char*)
{
    switch (id) {
        case StateMain::Id:
            return new StateMain();
        case StateMenuProfile::Id:
            return new StateMenuProfile();
        case StateWait::Id:
            return new StateWait();
        case StateMenuShopConfirm::Id:
            return new StateMenuShopConfirm();
        case StateMenuPopupGems::Id:
            return new StateMenuPopupGems();
        case StateMenuPopupMissingGold::Id:
            return new StateMenuPopupMissingGold();
        case StateMenuCardUpgrade::Id:
            return new StateMenuCardUpgrade();
        case StateMenuPopupReminder::Id:
            return new StateMenuPopupReminder();
        case StateMenuCheats::Id:
            return new StateMenuCheats();

        // Tutorial guide.

        // Chest scene and chest rewards.

        // Clan stream replays.

        // Profiles, clan menus and friendly battles.

        // Challenges, replays and battle widgets.

        // Card information and purchase popups.

        // Device link and account binding.

        // Progress road and information menus.
        case StateMenuPlayerLevelUp::Id:
            return new StateMenuPlayerLevelUp();
        case StateMenuFreeEggBoost::Id:
            return new StateMenuFreeEggBoost();

        // Options, language, news and story.

        // Clans and leaderboards.

        default:
            return nullptr;
    }
}

}  // namespace kv
