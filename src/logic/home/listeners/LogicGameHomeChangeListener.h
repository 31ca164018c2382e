#pragma once

#include "logic/home/LogicHomeChangeListener.h"

#include <cstdint>

class LogicGameHome;
class LogicHubScreen;

// The client's home listener: every change reaches the hub screens unless
// muted (a progress simulation runs thousands of rule steps muted); a chest
// change always marks the reward claim as pending.
class LogicGameHomeChangeListener : public LogicHomeChangeListener {
public:
    // Hub masks of a full refresh.
    static constexpr uint32_t FULL_REFRESH_FIRST = 0x51F;
    static constexpr uint32_t FULL_REFRESH_SECOND = 0x3;

    // Neither is owned; a null hub drops the screen reactions.
    LogicGameHomeChangeListener(LogicGameHome* home, LogicHubScreen* hub);

    void destruct() override;
    void chestChanged(LogicChest* chest, int32_t reason) override;
    void rewardClaimed(const LogicRewardBundle* bundle) override;
    void spellsBought(int32_t dataId, int32_t count) override;
    void achievementProgressChanged(int32_t index, int32_t reference) override;
    void achievementRewardClaimed(int32_t entryId, int32_t tiersClaimedBefore, int32_t reference) override;
    void challengeRewardClaimed(int32_t challengeId, int32_t tier) override;
    void spellUpgraded(const LogicSpell* spell) override;
    void spellPageOpened(int32_t dataId) override;
    void deckChanged(const LogicSpell* newSpell, const LogicSpell* oldSpell, const LogicSpellDeck* deck) override;
    void selectedDeckChanged(int32_t previousIndex, int32_t newIndex) override;
    void spellDonated(int32_t dataId) override;
    void newSpellReceived(int32_t dataId) override;
    void spellsReceived(const String& donorName, int32_t dataId, int32_t count) override;
    void progressChestCollected(int32_t index) override;
    void challengeChestCollected() override;
    void chestPurchased(LogicAvatar* avatar, int32_t type, int32_t level, int32_t gold, int32_t gems, int32_t dataId,
                        int32_t source, int32_t boost) override;
    void setMuted(bool muted) override;

    bool isMuted() const { return m_muted; }
    LogicGameHome* getHome() const { return m_pHome; }

private:
    // The hub when the listener may react, else null.
    LogicHubScreen* activeHub() const;
    void refresh(uint32_t firstMask, uint32_t secondMask) const;

    LogicGameHome* m_pHome;
    LogicHubScreen* m_pHub;
    bool m_muted;
};
