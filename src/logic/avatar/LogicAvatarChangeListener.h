/*
 * Defines the channel through which changes to an avatar are reported outward. Code that alters an
 * avatar gets the listener from it and calls the matching method, passing the details as numbers,
 * flags, strings and const objects. Only the timestamp query returns something: there the rules
 * ask the listener instead of telling it. LogicAvatarModifier changes the avatar first and reports
 * second, so a handler that reads the avatar during such a call finds the new values and must take
 * the old ones from the arguments.
 */
#pragma once

#include <cstdint>

// Forward declarations are enough because the methods take these types only by pointer or
// reference. An override that looks inside one of them has to include its header itself.
class LogicChallengeInfo;
class LogicChest;
class LogicCommand;
class LogicIntArray;
class LogicLong;
class LogicShopItemInfo;
class LogicShopItems;
class LogicSpell;
class String;

// Receives every change the rules make to an avatar. Each operation does
// nothing here and the timestamp query answers -1 (server time unknown), so
// the rules run without a client; the session layer installs its own for
// the player's avatar. The avatar owns its listener.
class LogicAvatarChangeListener {
public:
    // Has to be spelled out: the deleted copy constructor below counts as a declared constructor,
    // so the compiler would no longer supply a default one and LogicClientAvatar could not create
    // its listener.
    LogicAvatarChangeListener() = default;
    virtual ~LogicAvatarChangeListener();
    // A listener is held by pointer and deleted by its avatar. Copying through this base type
    // would also cut off the subclass part and leave a listener that ignores everything.
    LogicAvatarChangeListener(const LogicAvatarChangeListener&) = delete;
    LogicAvatarChangeListener& operator=(const LogicAvatarChangeListener&) = delete;

    virtual void destruct();
    virtual void diamondsSpent(int32_t kind, int32_t itemId, int32_t detail, int32_t diamonds, int32_t count);
    virtual void diamondsAdded(int32_t diamonds, int32_t source);
    // diamonds is negative.
    virtual void diamondsRemoved(int32_t diamonds, int32_t source);
    // LogicAvatarModifier::purchaseDiamonds sends flag 0 and id -1, after it has raised both the
    // balance and the purchased total.
    virtual void diamondsPurchased(int32_t category, int32_t kind, int32_t diamonds, int32_t flag, int32_t id);
    virtual void chestPurchased(int32_t chestType, int32_t arena, int32_t freeDiamondChange, int32_t diamondChange,
                                int32_t chestKind, int32_t marker, int32_t source);
    // LogicAvatarModifier::spendGold passes the price as a positive number and freeGoldUsed as the
    // drop in free gold. If a spend of 100 takes free gold from 30 to 0, gold is 100 and
    // freeGoldUsed is 30, so the free part is included in the price and must not be added to it.
    virtual void goldSpent(int32_t source, int32_t itemId, int32_t detail, int32_t gold, int32_t freeGoldUsed,
                           int32_t count);
    virtual void goldReceived(int32_t gold, int32_t freePart, int32_t source, int32_t detail1, int32_t detail2,
                              int32_t detail3);
    virtual void goldAdded(int32_t gold, int32_t source);
    virtual void commodityCountChanged(int32_t type, int32_t dataId, int32_t count, int32_t source);
    virtual void allSpellsUnlocked();
    // What LogicAvatarModifier::notify forwards.
    virtual void modifierNotified(int32_t value);
    virtual void allSkinsAdded();
    virtual void crownsAdded(int32_t crowns);
    virtual void crownChestCollected(int32_t crowns);
    virtual void freeChestBoosted(int32_t remainingSeconds);
    virtual void clanChestAdded(int32_t value);
    virtual void clanCrownChestRemoved();
    virtual void clanCrownChestSeen(int32_t value);
    virtual void clanChestCounterAdded(int32_t value, int32_t extra);
    // chest may be null.
    virtual void battleRewardsAdded(const LogicCommand* command, const LogicChest* chest);
    virtual void spellUpgraded(const LogicSpell* spell, int32_t goldCost);
    virtual void expPointsAdded(int32_t source, int32_t points);
    virtual void expLevelsGained(int32_t pointsChange, int32_t levelsGained, int32_t extra);
    // In LogicAvatarModifier::setAlliance the id has already been handed to the avatar when this
    // is called, so an override may read it but must not delete it.
    virtual void allianceJoined(const LogicLong* allianceId, const String& name, int32_t badge, int32_t role);
    virtual void allianceLeft();
    virtual void battleStatsChanged(int32_t scoreChange, int32_t wins, int32_t losses, int32_t flag);
    // Server time in seconds; -1 when not known.
    virtual int32_t getCurrentTimestamp();
    virtual void tutorialStepCompleted(int32_t step);
    virtual void challengeProgressed(int32_t step, int32_t challengeId, int32_t value);
    virtual void storyHomeVisited(int32_t extra, int32_t storyId);
    virtual void challengeRecordChanged();
    virtual void spellsRequested(int32_t extra, int32_t requestSize, int32_t extra2, const LogicIntArray* spellIds,
                                 int32_t extra3);
    virtual void spellDonated(int32_t spellDataId, int32_t extra, const LogicLong* receiver);
    virtual void spellDonationFailed(int32_t spellDataId, int32_t extra, const LogicLong* receiver);
    // LogicClientAvatar::updateArena overwrites the arena without calling this, so oldArena has to
    // be read before the score changes.
    virtual void arenaChanged(int32_t oldArena, int32_t newArena);
    virtual void freeChestCreated(const LogicChest* chest, int32_t filledSlots);
    virtual void crownChestCreated(const LogicChest* chest, int32_t filledSlots);
    virtual void allianceMemberKicked(const LogicLong* memberId, const String& message);
    virtual void chestUnlockStarted(const LogicChest* chest, int32_t filledSlots);
    virtual void rewardClaimed(int32_t rewardId, int32_t amount, int32_t detail);
    virtual void replayShared(const LogicLong* replayId, const String& message);
    virtual void tvReplayShared(const LogicLong* replayId, int32_t feedValue1, int32_t feedValue2,
                                const String& message);
    virtual void allianceMailSent(const String& secondText, const String& mailText);
    virtual void challengePosted(const LogicChallengeInfo* challenge, int32_t extra);
    virtual void friendChallengeSent(const LogicChallengeInfo* challenge);
    virtual void challengeTextSent(const LogicChallengeInfo* challenge);
    virtual void matchmakeStarted(bool flag, bool modeIsOne);
    virtual void shopWillRefresh(const LogicShopItems* items, const LogicShopItemInfo* offer);
    // lastOfferId: global id of the offer before the refresh, -1 for none.
    virtual void shopRefreshed(const LogicShopItems* items, int32_t lastOfferId, const LogicShopItemInfo* offer,
                               bool newDay, int32_t seed, int32_t oldItemCount, int32_t maxScore);
    virtual void seasonResultApplied(int32_t seasonId, int32_t score, int32_t rank, int32_t prestigeGain, bool best,
                                     int32_t chestValue);
    // which: 0 wins, 1 losses, 2 runs, 3 a new run id.
    virtual void survivalProgressChanged(int32_t which, int32_t value);
    virtual void survivalStarted(int32_t survivalId, int32_t freeDiamonds);
    virtual void survivalMatchmakeStarted();
    virtual void offerPurchased(const String& shopItemName, const String& text);
};
