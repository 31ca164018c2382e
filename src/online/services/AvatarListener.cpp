/*
 * Turns changes of the player's avatar into what the client shows. Each callback raises bits in
 * the web profile's flags, calls or updates the AvatarEffects object, or reports to analytics, and
 * many do more than one of these. Source codes decide whether an amount flies in, opens a popup or
 * is added to the shown value directly. Callbacks reach the effects through effects(), which
 * substitutes a shared do-nothing object when the listener was built with null, so none of them
 * checks the pointer.
 */
#include "online/services/AvatarListener.h"

#include <algorithm>
#include <cstdio>

#include "online/social/ClanStream.h"
#include "online/social/SocialData.h"
#include "online/web/WebProfile.h"
#include "platform/analytics/Analytics.h"

namespace th {
namespace {

// These bits go into the web profile's flags, while the kHub bits go through raiseHubBits. The two
// sets are separate words, so 0x4 here and 0x4 in kHubSeasonEnd are unrelated.
constexpr int32_t kAvatarCollectionChanged = 0x4;
constexpr int32_t kAvatarShownResources = 0x8;
constexpr int32_t kAvatarShownExperience = 0x10;
constexpr int32_t kAvatarArenaShown = 0x20;
constexpr int32_t kAvatarShopChanged = 0x200;
constexpr int32_t kAvatarOffersChanged = 0x400;
constexpr int32_t kAvatarSeasonChanged = 0x200000;
// Two bits, 0x4 and 0x1, so raising it also raises kAvatarCollectionChanged.
constexpr int32_t kAvatarSeasonEnded = 0x5;
// The hub's second word.
constexpr int32_t kHubShopDay = 0x1;
constexpr int32_t kHubSeasonEnd = 0x4;
constexpr int32_t kHubInboxCommodity = 0x10;
constexpr int32_t kInboxCommoditySource = 36;
constexpr int32_t kBoostToastText = 1747;
constexpr int32_t kBoostToastStyle = 3;
constexpr uint32_t kBoostToastColour = 0xFFCC00FFu; // red 1, green 0.8, blue 0, alpha 1
constexpr int32_t kBoostSound = 106;

// Bits are only added here; nothing in this listener clears them.
void setProfileFlags(int32_t bits) { kv::webProfile().flags |= bits; }

// One static object serves every listener without effects, so values written to it, such as
// shownGold, accumulate across them and are never shown.
AvatarEffects& nullAvatarEffects()
{
    static AvatarEffects effects;
    return effects;
}

} // namespace

AvatarEffects::~AvatarEffects() = default;
void AvatarEffects::flyIn(int32_t, int32_t) {}
// Returning false matters: it sends goldReceived down its fallback, which adds the gold to the
// shown value at once.
bool AvatarEffects::spawnResourceFlight(int32_t, int32_t, float) { return false; }
void AvatarEffects::holdPopupQueue(bool) {}
void AvatarEffects::enqueuePopup(int32_t, int32_t) {}
void AvatarEffects::refreshShop() {}
void AvatarEffects::addToCommodityCounter(int32_t) {}
void AvatarEffects::centreFlyInOrigin() {}
void AvatarEffects::raiseHubBits(int32_t bits) { hubFlags |= bits; }
void AvatarEffects::showToast(int32_t, int32_t, uint32_t) {}
void AvatarEffects::playSound(int32_t) {}
void AvatarEffects::refreshClanChest() {}
void AvatarEffects::battleRewardsAdded(const LogicCommand*, const LogicChest*) {}
void AvatarEffects::cardRequestsChanged(int32_t card)
{
    // The other requests for the card show the new count and donate button.
    if (!kv::notifyCardRequestsOf(card)) {
        std::printf("clan: a donation of card %d, which no request asks for\n", card);
        std::fflush(stdout);
    }
}
void AvatarEffects::arenaRaised(int32_t, int32_t) {}
// A new season's scores start lower: the social list's highest score is
// taken again from what the lists show next.
void AvatarEffects::resetSocialMaximum() { kv::SocialData::resetMaximum(); }

// Only the pointer is kept, so a non-null effects object must outlive the listener.
AvatarListener::AvatarListener(AvatarEffects* effects)
    : m_effects(effects)
{
}

AvatarEffects& AvatarListener::effects() { return m_effects != nullptr ? *m_effects : nullAvatarEffects(); }

void AvatarListener::diamondsSpent(int32_t, int32_t, int32_t, int32_t, int32_t)
{
    setProfileFlags(kAvatarShownResources);
}

// Source 1 changes the shown value directly and returns, with no fly-in. Every other source ends
// in the fly-in, after any extra marking for the inbox commodity (36) or offers (37 to 45).
void AvatarListener::diamondsAdded(int32_t diamonds, int32_t source)
{
    AvatarEffects& fx = effects();
    if (source == 1) {
        fx.shownDiamonds += static_cast<float>(diamonds);
        setProfileFlags(kAvatarShownResources);
        return;
    }
    if (source == kInboxCommoditySource) {
        fx.addToCommodityCounter(diamonds);
        fx.raiseHubBits(kHubInboxCommodity);
    } else if (source >= 37 && source <= 45) {
        setProfileFlags(kAvatarOffersChanged);
    }
    fx.flyIn(0, diamonds);
}

// The amount is passed on with the sign it arrived with; nothing here negates it.
void AvatarListener::diamondsRemoved(int32_t diamonds, int32_t source)
{
    AvatarEffects& fx = effects();
    if (source == kInboxCommoditySource) {
        fx.addToCommodityCounter(diamonds);
        fx.raiseHubBits(kHubInboxCommodity);
    }
    fx.flyIn(0, diamonds);
}

void AvatarListener::diamondsPurchased(int32_t, int32_t reason, int32_t diamonds, int32_t holdFlag, int32_t)
{
    AvatarEffects& fx = effects();
    const bool fromShop = reason == 7 || reason == 14;
    // The hold is set before the popup is queued, so that it already applies when the popup
    // arrives. A holdFlag of 0 passes false.
    if (fromShop)
        fx.holdPopupQueue(holdFlag != 0);
    fx.enqueuePopup(0, diamonds);
    if (fromShop)
        fx.refreshShop();
    kv::Analytics::logPurchaseSucceeded();
}

void AvatarListener::chestPurchased(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t source)
{
    if (source == 7 || source == 10 || source == 14)
        effects().refreshShop();
    else if (source == 15 || source == 19 || source == 20)
        setProfileFlags(kAvatarOffersChanged);
}

void AvatarListener::goldSpent(int32_t, int32_t, int32_t, int32_t gold, int32_t, int32_t)
{
    effects().shownGold -= static_cast<float>(gold);
    setProfileFlags(kAvatarShownResources);
}

// Sources 14, 29 and 35 leave the shown gold alone and queue a popup instead. For the rest, 100
// gold from source 5 tries a flight: if one starts, shownGold is untouched here, otherwise it
// rises by 100 immediately.
void AvatarListener::goldReceived(int32_t gold, int32_t, int32_t source, int32_t, int32_t, int32_t)
{
    AvatarEffects& fx = effects();
    if (source == 14) {
        fx.enqueuePopup(1, gold);
        return;
    }
    if (source == 29 || source == 35) {
        fx.holdPopupQueue(true);
        fx.enqueuePopup(1, gold);
        fx.refreshShop();
        return;
    }
    if (source >= 37 && source <= 45)
        setProfileFlags(kAvatarOffersChanged);
    const bool flies = source == 5 || source == 19 || source == 34 || (source >= 37 && source <= 45);
    // The test on flies comes first, so no flight is attempted for other sources.
    if (flies && fx.spawnResourceFlight(1, gold, 0.5f))
        return;
    // No flight: the bar shows the gold at once.
    setProfileFlags(kAvatarShownResources);
    fx.shownGold += static_cast<float>(gold);
}

void AvatarListener::goldAdded(int32_t, int32_t) { setProfileFlags(kAvatarShownResources); }

void AvatarListener::commodityCountChanged(int32_t, int32_t, int32_t, int32_t)
{
    setProfileFlags(kAvatarShownResources);
}

void AvatarListener::allSpellsUnlocked() { setProfileFlags(kAvatarCollectionChanged); }

// The origin must be centred before flyIn, because it applies to fly-ins started afterwards.
void AvatarListener::crownsAdded(int32_t crowns)
{
    AvatarEffects& fx = effects();
    fx.centreFlyInOrigin();
    fx.flyIn(4, crowns);
}

// Replaces the shown counter, where crownsAdded sends an amount to fly in.
void AvatarListener::crownChestCollected(int32_t crowns) { effects().shownHomeCounter = crowns; }

void AvatarListener::freeChestBoosted(int32_t)
{
    AvatarEffects& fx = effects();
    fx.showToast(kBoostToastStyle, kBoostToastText, kBoostToastColour);
    fx.playSound(kBoostSound);
}

void AvatarListener::clanChestAdded(int32_t) { effects().refreshClanChest(); }
void AvatarListener::clanCrownChestRemoved() { effects().refreshClanChest(); }
void AvatarListener::clanCrownChestSeen(int32_t) { effects().refreshClanChest(); }

void AvatarListener::battleRewardsAdded(const LogicCommand* command, const LogicChest* chest)
{
    effects().battleRewardsAdded(command, chest);
}

void AvatarListener::expPointsAdded(int32_t, int32_t points) { effects().flyIn(2, points); }

// Splits a level change into a visible gain and a correction. With shown level index 3, one level
// gained, a change of -80 and 100 needed at index 4, total is 20: 20 points fly in, while
// pendingExperience drops by 100 and pendingLevels rises by 1. The net effect is still 20 - 100 =
// -80. With no level table, needed stays 0.
void AvatarListener::expLevelsGained(int32_t pointsChange, int32_t levelsGained, int32_t)
{
    AvatarEffects& fx = effects();
    int32_t needed = 0;
    if (!fx.neededExperience.empty()) {
        // The level table ends at the top level: an index past it reads the last row.
        const int32_t last = static_cast<int32_t>(fx.neededExperience.size()) - 1;
        const int32_t index = std::clamp(fx.shownLevelIndex + levelsGained, 0, last);
        needed = fx.neededExperience[static_cast<size_t>(index)];
    }
    // Summed in 64 bits, since two int32_t values could overflow; the fly-in amount is capped at
    // INT32_MAX below.
    const int64_t total = static_cast<int64_t>(pointsChange) + needed;
    // With nothing positive to fly in, no landing would apply the correction, so the shown values
    // change right away.
    if (total < 1) {
        fx.shownExperience += pointsChange;
        fx.shownLevelIndex += levelsGained;
        setProfileFlags(kAvatarShownResources | kAvatarShownExperience);
    } else {
        fx.flyIn(2, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
        fx.pendingExperience -= needed;
        fx.pendingLevels += levelsGained;
    }
    fx.challengesTabDirty = true;
}

void AvatarListener::challengeProgressed(int32_t state, int32_t challengeId, int32_t difficulty)
{
    kv::Analytics::logTrialEvent(state, challengeId, difficulty);
}

void AvatarListener::spellDonated(int32_t spellDataId, int32_t, const LogicLong*)
{
    effects().cardRequestsChanged(spellDataId);
}

// The arena show runs only on a rise. A drop from 5 to 4 raises just the offers flag, which is set
// in both directions.
void AvatarListener::arenaChanged(int32_t oldArena, int32_t newArena)
{
    if (oldArena < newArena) {
        effects().arenaRaised(oldArena, newArena);
        setProfileFlags(kAvatarArenaShown);
    }
    setProfileFlags(kAvatarOffersChanged);
}

void AvatarListener::shopRefreshed(const LogicShopItems*, int32_t, const LogicShopItemInfo*, bool, int32_t, int32_t,
                                   int32_t)
{
    setProfileFlags(kAvatarShopChanged);
    effects().raiseHubBits(kHubShopDay);
}

// A result that is not the best raises only the season flag and resets the social maximum. A best
// one also raises kAvatarSeasonEnded and the hub's season bit, making the profile bits 0x200005 in
// total.
void AvatarListener::seasonResultApplied(int32_t, int32_t, int32_t, int32_t, bool best, int32_t)
{
    AvatarEffects& fx = effects();
    setProfileFlags(kAvatarSeasonChanged);
    fx.resetSocialMaximum();
    if (best) {
        setProfileFlags(kAvatarSeasonEnded);
        fx.raiseHubBits(kHubSeasonEnd);
    }
}

void AvatarListener::survivalProgressChanged(int32_t, int32_t) { effects().challengesTabDirty = true; }

} // namespace th
