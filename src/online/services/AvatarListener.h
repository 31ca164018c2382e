#pragma once

#include <cstdint>
#include <vector>

#include "logic/avatar/LogicAvatarChangeListener.h"

namespace th {

// What the client-side effects of avatar changes reach: the resource bar's
// shown values, fly-ins, reward popups and flights, the hub's change word.
// The default does nothing (no flight starts) and has no level table.
class AvatarEffects {
public:
    virtual ~AvatarEffects();
    // Kinds: 0 diamonds, 1 gold, 2 experience, 3 trophies, 4 home counter, 5 other.
    virtual void flyIn(int32_t kind, int32_t amount);
    // A reward flight from the current origin; false when none could start.
    virtual bool spawnResourceFlight(int32_t kind, int32_t amount, float delaySeconds);
    virtual void holdPopupQueue(bool hold);
    virtual void enqueuePopup(int32_t kind, int32_t amount);
    virtual void refreshShop();
    virtual void addToCommodityCounter(int32_t amount);

    // The resource bar's shown values.
    float shownGold = 0.0f;
    float shownDiamonds = 0.0f;
    int32_t shownExperience = 0;
    int32_t shownLevelIndex = 0;
    // Corrections a landing experience fly-in applies.
    int32_t pendingExperience = 0;
    int32_t pendingLevels = 0;
    // "NeededExp" per level index of the player-level table.
    std::vector<int32_t> neededExperience;
    // The hub's change word.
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
    void goldSpent(int32_t source, int32_t itemId, int32_t detail, int32_t gold, int32_t freeGoldUsed,
                   int32_t count) override;
    void goldReceived(int32_t gold, int32_t freePart, int32_t source, int32_t detail1, int32_t detail2,
                      int32_t detail3) override;
    void goldAdded(int32_t gold, int32_t source) override;
    void commodityCountChanged(int32_t type, int32_t dataId, int32_t count, int32_t source) override;
    void expPointsAdded(int32_t source, int32_t points) override;
    void expLevelsGained(int32_t pointsChange, int32_t levelsGained, int32_t extra) override;
    void arenaChanged(int32_t oldArena, int32_t newArena) override;
    int32_t getCurrentTimestamp() override { return -1; }

private:
    AvatarEffects& effects();

    AvatarEffects* m_effects;
};

} // namespace th
