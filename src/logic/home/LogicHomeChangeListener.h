#pragma once

#include <cstdint>

class LogicAvatar;
class LogicChest;
class LogicRewardBundle;
class LogicSpell;
class LogicSpellDeck;
class String;

// Receives every change the rules make to a home. Each operation does
// nothing here, so the rules run without a user interface; the client's
// implementation refreshes its screens. The home owns its listener.
class LogicHomeChangeListener {
public:
    LogicHomeChangeListener() = default;
    virtual ~LogicHomeChangeListener();
    LogicHomeChangeListener(const LogicHomeChangeListener&) = delete;
    LogicHomeChangeListener& operator=(const LogicHomeChangeListener&) = delete;

    virtual void destruct();
    // reason: the reward source under which the server's claim finds the chest.
    virtual void chestChanged(LogicChest* chest, int32_t reason);
    virtual void rewardClaimed(const LogicRewardBundle* bundle);
    virtual void shopItemPurchased(int32_t packId);
    virtual void spellsBought(int32_t dataId, int32_t count);
    // reference: a card id, or -1 for a global achievement.
    virtual void achievementProgressChanged(int32_t index, int32_t reference);
    virtual void achievementRewardClaimed(int32_t entryId, int32_t tiersClaimedBefore, int32_t reference);
    virtual void challengeRewardClaimed(int32_t challengeId, int32_t tier);
    virtual void spellUpgraded(const LogicSpell* spell);
    virtual void spellPageOpened(int32_t dataId);
    // Either card may be null.
    virtual void deckChanged(const LogicSpell* newSpell, const LogicSpell* oldSpell, const LogicSpellDeck* deck);
    virtual void selectedDeckChanged(int32_t previousIndex, int32_t newIndex);
    virtual void spellDonated(int32_t dataId);
    virtual void newSpellReceived(int32_t dataId);
    virtual void spellsReceived(const String& donorName, int32_t dataId, int32_t count);
    virtual void progressChestCollected(int32_t index);
    virtual void seasonChestCollected(int32_t value);
    virtual void challengeChestCollected();
    virtual void chestPurchased(LogicAvatar* avatar, int32_t type, int32_t level, int32_t gold, int32_t gems,
                                int32_t dataId, int32_t source, int32_t boost);
    virtual void setMuted(bool muted);
};
