// The application's screen services: cards and the deck.
#include "app/states/AppScreenServices.h"
#include "app/states/AppServicesShared.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <iterator>

#include <utf8.h>

#include "app/core/AppClient.h"
#include "app/server/AppClientFlow.h"
#include "platform/identity/KeyStoreFile.h"

#include "app/core/MainApp.h"
#include "app/flow/FlowServices.h"
#include "app/flow/StateGameLoading.h"
#include "app/flow/StateGameMatchMake.h"
#include "app/platform/AppClientSeams.h"
#include "app/results/StateGameResults.h"
#include "app/results/TvReplaySeen.h"
#include "app/save/LocalSave.h"
#include "app/server/GameFlowServices.h"
#include "app/server/ServerHooks.h"
#include "app/states/StateRegistry.h"
#include "app/tutorial/HubGuide.h"
#include "menus/guide/TutorialGuide.h"
#include "audio/Audio.h"
#include "audio/AudioDefs.h"
#include "audio/AudioMusic.h"
#include "audio/AudioHost.h"
#include "foundation/resources/StaticData.h"
#include "battle/match/MatchSettings.h"
#include "platform/analytics/Analytics.h"
#include "screens/ToolTip.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/main/ChestManager.h"
#include "engine/gfx/GfxState.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicShopItemData.h"
#include "logic/shop/LogicShopCycleItem.h"
#include "online/services/BillingManager.h"
#include "foundation/localisation/Localization.h"
#include "engine/ui/state/StateMachine.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellCollection.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/home/LogicGameHome.h"
#include "logic/shop/LogicShop.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicStoryScrolls.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "logic/shop/LogicShopItemInfo.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "menus/account/StateMenuAccountAlreadyBound.h"
#include "menus/account/StateMenuPopupReminder.h"
#include "menus/cards/StateMenuCardInfo.h"
#include "online/social/VisitedProfile.h"
#include "menus/clan/StateMenuClanPopup.h"
#include "menus/chest/StateMenuChestReward.h"
#include "menus/shop/PurchasePopups.h"
#include "menus/shop/StateMenuSpecialOffer.h"
#include "menus/hub/StateMain.h"
#include "menus/clan/StateMenuClanConfirmKick.h"
#include "menus/clan/StateMenuClanSearch.h"
#include "menus/clan/StateMenuClanCreate.h"
#include "menus/profile/StateMenuFriendlyChallenge.h"
#include "menus/profile/StateMenuPlayerInfo.h"
#include "online/social/ClanStream.h"
#include "online/services/Alliance.h"
#include "foundation/util/LogicLong.h"
#include "menus/progress/StateMenuAchievements.h"
#include "menus/progress/StateMenuArenaInfo.h"
#include "menus/progress/StateMenuChestSlotsFull.h"
#include "menus/progress/StateMenuPlayerLevelUp.h"
#include "menus/shop/StateMenuPopupGems.h"
#include "menus/shop/StateMenuPopupMissingGold.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "screens/ToastQueue.h"
#include "online/services/ActivityLog.h"
#include "online/services/Alliance.h"
#include "online/services/Avatar.h"
#include "online/services/LeaderBoard.h"
#include "online/web/AvatarStreamStores.h"
#include "online/web/Inbox.h"
#include "online/web/NewsFeed.h"
#include "online/web/VideoFeed.h"
#include "online/web/OnlineController.h"
#include "online/web/WebApi.h"
#include "platform/services/Platform.h"
#include "platform/services/RatingPrompt.h"
#include "protocol/session/ServerConnection.h"
#include "protocol/session/Session.h"
#include "visual/render/PostEffectTarget.h"
#include "visual/render/WorldRender.h"
#include "visual/world/BattleWorld.h"
#include "visual/world/Rewards.h"

namespace kv {

using namespace appservices;
// Gives the screens card facts and opens the card information screen. Rarity and name are looked
// up by card id, with ids outside the accepted range answered by a neutral value. Opening a card
// takes two steps: a static prepare call on StateMenuCardInfo chooses the subject, then the state
// is pushed. The prepare call differs for an owned card, a locked card and a card in a visited
// player's deck.
int32_t AppScreenServices::deckCardCount() { return static_cast<int32_t>(flowServices().deckCards().size()); }
int32_t AppScreenServices::cardRarity(int32_t card)
{
    // The table reads an id outside it as a common card: those are refused here.
    return card >= 0 && card < 128 ? LogicStaticData::getUnitRarity(card) : -1;
}

// The unit's name in the player's language; empty for an id outside the table.
std::string AppScreenServices::cardName(int32_t card)
{
    if (card < 0 || card >= BattleConfig::UNIT_COUNT) {
        return {};
    }
    // The unit's m_name is the key of a text, not the text itself. A unit without a key gives an
    // empty name and the look-up is skipped.
    const String& id = BattleConfig::getUnit(card).m_name;
    return id.isEmpty() ? std::string() : std::string(Localization::getText(id).c_str());
}

// The pointer is passed on as it is and can be null, so callers test it first, as
// collectedProgressChests does with the same source.
const LogicHome* AppScreenServices::cardHome() { return appHome(); }

void AppScreenServices::openCardInfo(int32_t unit, bool owned)
{
    // From the deck: the player's own card opens interactive.
    if (owned) {
        // The flag is false here and true in prepareCardInfo; for a locked card both methods make
        // the same call.
        StateMenuCardInfo::prepare(unit, false);
    } else {
        StateMenuCardInfo::prepareLocked(unit);
    }
    // The push carries no card, so the subject has to be prepared before it. Otherwise the screen
    // would open on whatever was prepared last.
    pushState(kCardInfoState, 1);
}

void AppScreenServices::openProfileCard(int32_t unit, const VisitedProfile& profile)
{
    // The deck as the visited player holds it: the card shows at its level.
    OtherPlayerDeck deck;
    // The loop stops at the smaller of DeckSize and 8, which keeps the index within both bounds.
    // Entries it does not reach keep their default values.
    for (int32_t slot = 0; slot < VisitedProfile::DeckSize && slot < 8; ++slot) {
        const VisitedCard& card = profile.deck[slot];
        OtherPlayerDeck::Entry& entry = deck.entries[slot];
        entry.unit = card.cardId;
        // A negative level is raised to 0, so -1 becomes 0 while 7 stays 7.
        entry.level = std::max(card.level, 0);
        // The two values are told apart by position alone: the count goes first and the star
        // second.
        entry.values[0] = card.count;
        entry.values[1] = card.star;
        // Only the exact value 1 sets the flag; 0, 2 or -1 all give 0.
        entry.upgradeFlags = card.upgradable == 1 ? 1 : 0;
    }
    // Both totals are taken from the profile and not computed from the entries copied above.
    deck.totalScore = profile.deckScore;
    deck.cardCount = profile.cardsFound;
    // A card the deck does not hold has nothing to show.
    if (unit < 0 || std::none_of(std::begin(deck.entries), std::end(deck.entries),
                                 [unit](const OtherPlayerDeck::Entry& e) { return e.unit == unit; })) {
        // Leaves before the prepare call, so no screen opens and an earlier prepared subject is
        // untouched. The separate test for a negative id refuses it even when a deck slot holds
        // that same negative number.
        return;
    }
    StateMenuCardInfo::prepareOtherPlayer(unit, deck);
    pushState(kCardInfoState, 1);
}
// Scripted runs read the request in the output.
void AppScreenServices::requestCards(int32_t card)
{
    std::printf("clan: card request %d\n", card);
    std::fflush(stdout);
    // The id is passed on without the range test that the name and rarity look-ups make, so the
    // caller has to supply a real card.
    th::Alliance::requestSpells(card);
}
// Sets the subject without pushing the state, which leaves it to the caller when and how the card
// is shown. An owned card is prepared with the flag true, where openCardInfo passes false.
void AppScreenServices::prepareCardInfo(int32_t unit, bool owned)
{
    if (owned) {
        StateMenuCardInfo::prepare(unit, true);
    } else {
        StateMenuCardInfo::prepareLocked(unit);
    }
}
int32_t AppScreenServices::claimableCardAchievements(int32_t card)
{
    // The number comes from the achievements menu's own count, so there is no second counting rule
    // here to keep in step with it.
    return StateMenuAchievements::countCompleted(card);
}

}  // namespace kv
