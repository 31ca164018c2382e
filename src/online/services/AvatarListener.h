#pragma once

#include <cstdint>
#include <vector>

#include "logic/avatar/LogicAvatarChangeListener.h"

namespace th {

// What the client-side effects of avatar changes reach: the resource bar's
// shown values, fly-ins, reward popups and flights, the hub's change word,
// toasts, sounds and the screens that show a change. The default does
// nothing (no flight starts), has no level table and keeps the hub's bits
// in hubFlags.
class AvatarEffects {
public:
    virtual ~AvatarEffects();
    // Kinds: 0 diamonds, 1 gold, 2 experience, 3 trophies, 4 home counter, 5 other.
    virtual void flyIn(int32_t kind, int32_t amount);
    // Fly-ins start from the screen's centre from now on.
    virtual void centreFlyInOrigin();
    // A reward flight from the current origin; false when none could start.
    virtual bool spawnResourceFlight(int32_t kind, int32_t amount, float delaySeconds);
    virtual void holdPopupQueue(bool hold);
    virtual void enqueuePopup(int32_t kind, int32_t amount);
    virtual void refreshShop();
    virtual void addToCommodityCounter(int32_t amount);
    // Bits of the hub's second (popup) word.
    virtual void raiseHubBits(int32_t bits);
    // A toast of a text of the language table; colour 0xRRGGBBAA, 2 s with a 0.3 s fade.
    virtual void showToast(int32_t style, int32_t textIndex, uint32_t colour);
    virtual void playSound(int32_t sound);
    // The social screen shows the clan chest again.
    virtual void refreshClanChest();
    // A battle's reward record (LogicAddBattleRewardsCommand) and the chest it
    // granted (null: none), for the results.
    virtual void battleRewardsAdded(const LogicCommand* rewards, const LogicChest* chest);
    // The clan's card requests of this card are announced again.
    virtual void cardRequestsChanged(int32_t card);
    // The hub's arena show goes from the old arena to the new one.
    virtual void arenaRaised(int32_t oldArena, int32_t newArena);
    // The social list's highest score starts again from 0.
    virtual void resetSocialMaximum();

    // The resource bar's shown values.
    float shownGold = 0.0f;
    float shownDiamonds = 0.0f;
    int32_t shownExperience = 0;
    int32_t shownLevelIndex = 0;
    // Corrections a landing experience fly-in applies.
    int32_t pendingExperience = 0;
    int32_t pendingLevels = 0;
    // The home counter's shown value.
    int32_t shownHomeCounter = 0;
    // "NeededExp" per level index of the player-level table.
    std::vector<int32_t> neededExperience;
    // The hub's second word, as the default raises it.
    int32_t hubFlags = 0;
    bool challengesTabDirty = false;
};

// The client's avatar change listener: the same rules run on client and
// server, and only this listener gives changes their client-side effects.
class AvatarListener : public LogicAvatarChangeListener {
public:
    // Borrowed; null: effects go nowhere.
    explicit AvatarListener(AvatarEffects* effects);

    void diamondsSpent(int32_t kind, int32_t itemId, int32_t detail, int32_t diamonds, int32_t count) override;
    void diamondsAdded(int32_t diamonds, int32_t source) override;
    void diamondsRemoved(int32_t diamonds, int32_t source) override;
    void diamondsPurchased(int32_t category, int32_t reason, int32_t diamonds, int32_t holdFlag, int32_t id) override;
    void chestPurchased(int32_t chestType, int32_t arena, int32_t freeDiamondChange, int32_t diamondChange,
                        int32_t chestKind, int32_t marker, int32_t source) override;
    void goldSpent(int32_t source, int32_t itemId, int32_t detail, int32_t gold, int32_t freeGoldUsed,
                   int32_t count) override;
    void goldReceived(int32_t gold, int32_t freePart, int32_t source, int32_t detail1, int32_t detail2,
                      int32_t detail3) override;
    void goldAdded(int32_t gold, int32_t source) override;
    void commodityCountChanged(int32_t type, int32_t dataId, int32_t count, int32_t source) override;
    void allSpellsUnlocked() override;
    void crownsAdded(int32_t crowns) override;
    void crownChestCollected(int32_t crowns) override;
    void freeChestBoosted(int32_t remainingSeconds) override;
    void clanChestAdded(int32_t value) override;
    void clanCrownChestRemoved() override;
    void clanCrownChestSeen(int32_t value) override;
    void battleRewardsAdded(const LogicCommand* command, const LogicChest* chest) override;
    void expPointsAdded(int32_t source, int32_t points) override;
    void expLevelsGained(int32_t pointsChange, int32_t levelsGained, int32_t extra) override;
    void challengeProgressed(int32_t state, int32_t challengeId, int32_t difficulty) override;
    void spellDonated(int32_t spellDataId, int32_t extra, const LogicLong* receiver) override;
    void arenaChanged(int32_t oldArena, int32_t newArena) override;
    void shopRefreshed(const LogicShopItems* items, int32_t lastOfferId, const LogicShopItemInfo* offer, bool newDay,
                       int32_t seed, int32_t oldItemCount, int32_t maxScore) override;
    void seasonResultApplied(int32_t seasonId, int32_t score, int32_t rank, int32_t prestigeGain, bool best,
                             int32_t chestValue) override;
    void survivalProgressChanged(int32_t which, int32_t value) override;
    int32_t getCurrentTimestamp() override { return -1; }

private:
    AvatarEffects& effects();

    AvatarEffects* m_effects;
};

} // namespace th
