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

// Options, language, news and story.
#include "menus/options/StateConfirmExit.h"
#include "menus/options/StateMenuNews.h"
#include "menus/options/StateMenuOptions.h"
#include "menus/options/StateMenuOptionsLanguage.h"
#include "menus/options/StateUserCollision.h"
#include "menus/options/StateMenuChestInfo.h"
#include "menus/options/StateMenuPopupOpenPvpTrialEgg.h"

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

        // Options, language, news and story.
        StateMenuOptions::Id, StateConfirmExit::Id, StateMenuOptionsLanguage::Id, StateMenuNews::Id, StateUserCollision::Id,
        StateMenuChestInfo::Id, StateMenuArenaUpgrade::Id, StateMenuPopupOpenPvpTrialEgg::Id,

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

        // Options, language, news and story.
        case StateMenuOptions::Id:
            return new StateMenuOptions();
        case StateConfirmExit::Id:
            return new StateConfirmExit();
        case StateMenuOptionsLanguage::Id:
            return new StateMenuOptionsLanguage();
        case StateMenuNews::Id:
            return new StateMenuNews();
        case StateUserCollision::Id:
            return new StateUserCollision();
        case StateMenuChestInfo::Id:
            return new StateMenuChestInfo();
        case StateMenuArenaUpgrade::Id:
            return new StateMenuArenaUpgrade();
        case StateMenuPopupOpenPvpTrialEgg::Id:
            return new StateMenuPopupOpenPvpTrialEgg();

        // Clans and leaderboards.

        default:
            return nullptr;
    }
}

}  // namespace kv
