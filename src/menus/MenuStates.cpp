/*
 * Connects menu state ids to the classes that implement them. One function returns the ids of the
 * states known here, the other takes an id and builds a new object of the matching class. The two
 * hold the same set of ids in separate lists, and nothing in the code compares them, so a new
 * state needs its header, an entry in the id list and a case in the switch. An id that is listed
 * without a case would be offered to callers and then give null when it is built.
 */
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
#include "menus/clan/StateMenuClanCreate.h"
#include "menus/profile/StateMenuFriendlyChallenge.h"
#include "menus/clan/StateMenuClanConfirmKick.h"
#include "menus/clan/StateMenuPopup2V2Type.h"
#include "menus/profile/StateMenuPlayerInfo.h"

// Challenges, replays and battle widgets.
#include "menus/challenge/StateMenuPopupBuyChallengeTries.h"

// Card information and purchase popups.
#include "menus/cards/StateMenuCardInfo.h"
#include "menus/chest/StateMenuChestReward.h"
#include "menus/cards/StateMenuPopupSelectUnit.h"
#include "menus/shop/PurchasePopups.h"
#include "menus/shop/StateMenuSpecialOffer.h"

// Device link and account binding.
#include "menus/account/StateMenuAccountAlreadyBound.h"
#include "menus/account/StateMenuDevice.h"

// Progress road and information menus.
#include "menus/progress/StateMenuAchievements.h"
#include "menus/progress/StateMenuArenaInfo.h"
#include "menus/progress/StateMenuChestSlotsFull.h"
#include "menus/progress/StateMenuFreeEggBoost.h"
#include "menus/progress/StateMenuInbox.h"
#include "menus/progress/StateMenuPlayerLevelUp.h"
#include "menus/progress/StateMenuSeasonEnd.h"

// Options, language, news and story.
#include "menus/story/StateMenuStoryScroll.h"
#include "menus/options/StateConfirmExit.h"
#include "menus/options/StateMenuNews.h"
#include "menus/options/StateMenuOptions.h"
#include "menus/options/StateMenuOptionsLanguage.h"
#include "menus/options/StateUserCollision.h"
#include "menus/options/StateMenuChestInfo.h"
#include "menus/options/StateMenuPopupOpenPvpTrialEgg.h"

// Clans and leaderboards.
#include "menus/clan/StateMenuClanInfo.h"
#include "menus/clan/StateMenuClanRegion.h"
#include "menus/clan/StateMenuClanSearch.h"
#include "menus/clan/StateMenuPopupSelectClanIcon.h"
// Leaderboards, clan popup and donations.
#include "menus/leaderboard/StateMenuFriendScores.h"
#include "menus/clan/StateMenuReceivedDonations.h"
#include "menus/clan/StateMenuClanPopup.h"
#include "menus/leaderboard/StateMenuLeaderboard.h"

namespace kv {

// Returns a reference to one vector that is shared by its callers and cannot be changed through
// it. No copy is made, and the reference stays valid until static objects are destroyed at program
// exit.
const std::vector<int32_t>& menuStateIds()
{
    // A function-level static is filled on the first call, so code that runs during static
    // initialization elsewhere can already use it. The entries are plain numbers: reading the list
    // creates no state. Unlike the switch below, the vector accepts a duplicate without complaint,
    // so a repeated entry would simply appear twice to whoever walks it.
    static const std::vector<int32_t> ids = {
        StateMain::Id,         StateMenuProfile::Id,          StateWait::Id,
        StateMenuShopConfirm::Id, StateMenuPopupGems::Id,     StateMenuPopupMissingGold::Id,
        StateMenuCardUpgrade::Id, StateMenuPopupReminder::Id, StateMenuCheats::Id,

        // Profiles, clan menus and friendly battles.
        StateMenuClanCreate::Id, StateMenuFriendlyChallenge::Id,
        StateMenuPlayerInfo::Id, StateMenuClanConfirmKick::Id, StateMenuPopup2V2Type::Id,

        // Challenges, replays and battle widgets.
        StateMenuPopupBuyChallengeTries::Id,

        // Card information and purchase popups.
        StateMenuCardInfo::Id, StateMenuPopupMissingGems::Id, StateMenuPopupReceivedFreeGems::Id,
        StateMenuAvatarSelectMask::Id, StateMenuPopupSelectUnit::Id, StateMenuSpecialOffer::Id,
        StateMenuChestReward::Id,

        // Device link and account binding.
        StateMenuDevice::Id, StateMenuDeviceResponse::Id, StateMenuAccountAlreadyBound::Id,

        // Progress road and information menus.
        StateMenuPlayerLevelUp::Id, StateMenuFreeEggBoost::Id, StateMenuChestSlotsFull::Id,
        StateMenuArenaInfo::Id, StateMenuAchievements::Id, StateMenuInbox::Id, StateMenuSeasonEnd::Id,

        // Options, language, news and story.
        StateMenuStoryScroll::Id,
        StateMenuOptions::Id, StateConfirmExit::Id, StateMenuOptionsLanguage::Id, StateMenuNews::Id, StateUserCollision::Id,
        StateMenuChestInfo::Id, StateMenuArenaUpgrade::Id, StateMenuPopupOpenPvpTrialEgg::Id,

        // Clans and leaderboards.
        StateMenuClanInfo::Id, StateMenuClanSearch::Id, StateMenuClanRegion::Id, StateMenuPopupSelectClanIcon::Id,
        // Leaderboards, clan popup and donations.
        StateMenuFriendScores::Id,
        StateMenuReceivedDonations::Id,
        StateMenuClanPopup::Id,
        StateMenuLeaderboard::Id,
    };
    return ids;
}

// Builds the state for an id and hands it back as a pointer to the base f::StateI. Each call
// allocates a new object, so asking twice for the same id gives two separate states. No pointer is
// kept here, so releasing the object is left to the receiving side. The second parameter has no
// name because the choice rests on the id alone; it still has to be passed.
f::StateI* makeMenuState(int32_t id, const char*)
{
    // Case labels must be compile-time constants and must differ, so each class needs a constant
    // Id, and two classes with the same number fail to compile here. This is the one place where
    // such a clash shows itself. The order of the cases has no effect on the result.
    switch (id) {
        case StateMain::Id:
            // Each state is built without arguments, so a class added here needs a constructor
            // that can be called that way, and whatever a menu must show has to reach it by
            // another route than this call. Building and converting to f::StateI both need the
            // full class definition, which is why the headers are included and forward
            // declarations would not do.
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
        case StateMenuClanCreate::Id:
            // Each case returns at once, so no break is needed. A case that did other work without
            // returning would run on into the next one and build the wrong state.
            return new StateMenuClanCreate();
        case StateMenuFriendlyChallenge::Id:
            return new StateMenuFriendlyChallenge();
        case StateMenuPlayerInfo::Id:
            return new StateMenuPlayerInfo();
        case StateMenuClanConfirmKick::Id:
            return new StateMenuClanConfirmKick();
        case StateMenuPopup2V2Type::Id:
            return new StateMenuPopup2V2Type();

        // Challenges, replays and battle widgets.
        case StateMenuPopupBuyChallengeTries::Id:
            return new StateMenuPopupBuyChallengeTries();

        // Card information and purchase popups.
        case StateMenuCardInfo::Id:
            return new StateMenuCardInfo();
        case StateMenuPopupMissingGems::Id:
            // No included header bears the name of this class, nor those of
            // StateMenuPopupReceivedFreeGems and StateMenuAvatarSelectMask. They come in through
            // headers named otherwise, so check for such classes before removing an include that
            // seems unused.
            return new StateMenuPopupMissingGems();
        case StateMenuPopupReceivedFreeGems::Id:
            return new StateMenuPopupReceivedFreeGems();
        case StateMenuAvatarSelectMask::Id:
            return new StateMenuAvatarSelectMask();
        case StateMenuPopupSelectUnit::Id:
            return new StateMenuPopupSelectUnit();
        case StateMenuSpecialOffer::Id:
            return new StateMenuSpecialOffer();
        case StateMenuChestReward::Id:
            // Grouped with the card popups here and in the id list, although its header lies under
            // menus/chest. The groups only help the reader and have no effect on the lookup.
            return new StateMenuChestReward();

        // Device link and account binding.
        case StateMenuDevice::Id:
            return new StateMenuDevice();
        case StateMenuDeviceResponse::Id:
            // Another class with no header of its own name above; it has its own id and is built
            // separately from StateMenuDevice.
            return new StateMenuDeviceResponse();
        case StateMenuAccountAlreadyBound::Id:
            return new StateMenuAccountAlreadyBound();

        // Progress road and information menus.
        case StateMenuPlayerLevelUp::Id:
            return new StateMenuPlayerLevelUp();
        case StateMenuFreeEggBoost::Id:
            return new StateMenuFreeEggBoost();
        case StateMenuChestSlotsFull::Id:
            return new StateMenuChestSlotsFull();
        case StateMenuArenaInfo::Id:
            return new StateMenuArenaInfo();
        case StateMenuAchievements::Id:
            return new StateMenuAchievements();
        case StateMenuInbox::Id:
            return new StateMenuInbox();
        case StateMenuSeasonEnd::Id:
            return new StateMenuSeasonEnd();

        // Options, language, news and story.
        case StateMenuStoryScroll::Id:
            return new StateMenuStoryScroll();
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
            // This class too is defined in a header with a different name. Its id is separate from
            // that of StateMenuArenaInfo, so the two are never exchanged for each other.
            return new StateMenuArenaUpgrade();
        case StateMenuPopupOpenPvpTrialEgg::Id:
            return new StateMenuPopupOpenPvpTrialEgg();

        // Clans and leaderboards.
        case StateMenuClanInfo::Id:
            return new StateMenuClanInfo();
        case StateMenuClanSearch::Id:
            return new StateMenuClanSearch();
        case StateMenuClanRegion::Id:
            return new StateMenuClanRegion();
        case StateMenuPopupSelectClanIcon::Id:
            return new StateMenuPopupSelectClanIcon();
        // Leaderboards, clan popup and donations.
        case StateMenuFriendScores::Id:
            return new StateMenuFriendScores();
        case StateMenuReceivedDonations::Id:
            return new StateMenuReceivedDonations();
        case StateMenuClanPopup::Id:
            return new StateMenuClanPopup();
        case StateMenuLeaderboard::Id:
            return new StateMenuLeaderboard();

        default:
            // An id without a case ends here with no log line and no substitute state, so the
            // caller has to test for null before using the result. Null means an unknown id and
            // not a lack of memory, since plain new throws when it cannot allocate.
            return nullptr;
    }
}

}  // namespace kv
