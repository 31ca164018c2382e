/*
 * Gives the avatar listener its default behaviour: an event that reaches this class ends here with
 * no effect, and the one query has a fixed answer. A subclass overrides just the events it cares
 * about and inherits silence for the others. The class has no fields, so no call can influence a
 * later one and the events may come in any order. A new event needs a body here as well as its
 * declaration, because the avatar code creates this class directly and it must not stay abstract.
 */
#include "logic/avatar/LogicAvatarChangeListener.h"

// LogicClientAvatar::destruct deletes its listener through a pointer to this base class. That
// works for a subclass because the destructor is virtual, so the subclass part is destroyed too.
LogicAvatarChangeListener::~LogicAvatarChangeListener() = default;

// LogicClientAvatar::destruct calls this right before it deletes the listener. An override can let
// go of what it holds here while the object is still whole; once the base destructor runs, virtual
// calls no longer reach the subclass.
void LogicAvatarChangeListener::destruct() {}

void LogicAvatarChangeListener::diamondsSpent(int32_t, int32_t, int32_t, int32_t, int32_t) {}

void LogicAvatarChangeListener::diamondsAdded(int32_t, int32_t) {}

void LogicAvatarChangeListener::diamondsRemoved(int32_t, int32_t) {}

void LogicAvatarChangeListener::diamondsPurchased(int32_t, int32_t, int32_t, int32_t, int32_t) {}

void LogicAvatarChangeListener::chestPurchased(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void LogicAvatarChangeListener::goldSpent(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void LogicAvatarChangeListener::goldReceived(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void LogicAvatarChangeListener::goldAdded(int32_t, int32_t) {}

void LogicAvatarChangeListener::commodityCountChanged(int32_t, int32_t, int32_t, int32_t) {}

void LogicAvatarChangeListener::allSpellsUnlocked() {}

void LogicAvatarChangeListener::modifierNotified(int32_t) {}

void LogicAvatarChangeListener::allSkinsAdded() {}

void LogicAvatarChangeListener::crownsAdded(int32_t) {}

void LogicAvatarChangeListener::crownChestCollected(int32_t) {}

void LogicAvatarChangeListener::freeChestBoosted(int32_t) {}

void LogicAvatarChangeListener::clanChestAdded(int32_t) {}

void LogicAvatarChangeListener::clanCrownChestRemoved() {}

void LogicAvatarChangeListener::clanCrownChestSeen(int32_t) {}

void LogicAvatarChangeListener::clanChestCounterAdded(int32_t, int32_t) {}

void LogicAvatarChangeListener::battleRewardsAdded(const LogicCommand*, const LogicChest*) {}

void LogicAvatarChangeListener::spellUpgraded(const LogicSpell*, int32_t) {}

void LogicAvatarChangeListener::expPointsAdded(int32_t, int32_t) {}

void LogicAvatarChangeListener::expLevelsGained(int32_t, int32_t, int32_t) {}

void LogicAvatarChangeListener::allianceJoined(const LogicLong*, const String&, int32_t, int32_t) {}

// LogicAvatarModifier::leaveAlliance clears the clan id, name and badge before it calls this. An
// override that needs to know which clan was left must have remembered it earlier.
void LogicAvatarChangeListener::allianceLeft() {}

void LogicAvatarChangeListener::battleStatsChanged(int32_t, int32_t, int32_t, int32_t) {}

// The -1 is a marker and not a time, so a caller has to test for it before doing arithmetic:
// adding 3600 seconds to it would give 3599, which looks like a valid timestamp.
int32_t LogicAvatarChangeListener::getCurrentTimestamp()
{
    return -1;
}

void LogicAvatarChangeListener::tutorialStepCompleted(int32_t) {}

void LogicAvatarChangeListener::challengeProgressed(int32_t, int32_t, int32_t) {}

void LogicAvatarChangeListener::storyHomeVisited(int32_t, int32_t) {}

void LogicAvatarChangeListener::challengeRecordChanged() {}

void LogicAvatarChangeListener::spellsRequested(int32_t, int32_t, int32_t, const LogicIntArray*, int32_t) {}

void LogicAvatarChangeListener::spellDonated(int32_t, int32_t, const LogicLong*) {}

void LogicAvatarChangeListener::spellDonationFailed(int32_t, int32_t, const LogicLong*) {}

void LogicAvatarChangeListener::arenaChanged(int32_t, int32_t) {}

void LogicAvatarChangeListener::freeChestCreated(const LogicChest*, int32_t) {}

void LogicAvatarChangeListener::crownChestCreated(const LogicChest*, int32_t) {}

void LogicAvatarChangeListener::allianceMemberKicked(const LogicLong*, const String&) {}

void LogicAvatarChangeListener::chestUnlockStarted(const LogicChest*, int32_t) {}

void LogicAvatarChangeListener::rewardClaimed(int32_t, int32_t, int32_t) {}

void LogicAvatarChangeListener::replayShared(const LogicLong*, const String&) {}

void LogicAvatarChangeListener::tvReplayShared(const LogicLong*, int32_t, int32_t, const String&) {}

void LogicAvatarChangeListener::allianceMailSent(const String&, const String&) {}

void LogicAvatarChangeListener::challengePosted(const LogicChallengeInfo*, int32_t) {}

void LogicAvatarChangeListener::friendChallengeSent(const LogicChallengeInfo*) {}

void LogicAvatarChangeListener::challengeTextSent(const LogicChallengeInfo*) {}

void LogicAvatarChangeListener::matchmakeStarted(bool, bool) {}

void LogicAvatarChangeListener::shopWillRefresh(const LogicShopItems*, const LogicShopItemInfo*) {}

void LogicAvatarChangeListener::shopRefreshed(const LogicShopItems*, int32_t, const LogicShopItemInfo*, bool, int32_t, int32_t, int32_t) {}

void LogicAvatarChangeListener::seasonResultApplied(int32_t, int32_t, int32_t, int32_t, bool, int32_t) {}

void LogicAvatarChangeListener::survivalProgressChanged(int32_t, int32_t) {}

void LogicAvatarChangeListener::survivalStarted(int32_t, int32_t) {}

void LogicAvatarChangeListener::survivalMatchmakeStarted() {}

void LogicAvatarChangeListener::offerPurchased(const String&, const String&) {}
