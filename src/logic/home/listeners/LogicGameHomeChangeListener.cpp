/*
 * Turns changes of the home into refresh bits and screen calls on a hub. Reactions fetch the hub
 * through activeHub, so a null hub or the muted state silences them in one place. Two methods also
 * work outside the hub: chestChanged flags the client home, and chestPurchased passes the purchase
 * to the avatar's own listener. Nothing is queued while muted, which is why setMuted ends with a
 * full refresh.
 */
#include "logic/home/listeners/LogicGameHomeChangeListener.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "logic/avatar/LogicAvatar.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/listeners/LogicHubScreen.h"

LogicGameHomeChangeListener::LogicGameHomeChangeListener(LogicGameHome* home, LogicHubScreen* hub)
    : m_pHome(home), m_pHub(hub), m_muted(false)
{
}

void LogicGameHomeChangeListener::destruct()
{
    // Forgotten, not deleted, as the home is not owned; chestChanged tests for this null.
    m_pHome = nullptr;
    m_muted = false;
}

LogicHubScreen* LogicGameHomeChangeListener::activeHub() const
{
    return m_muted ? nullptr : m_pHub;
}

void LogicGameHomeChangeListener::refresh(uint32_t firstMask, uint32_t secondMask) const
{
    if (LogicHubScreen* hub = activeHub()) {
        hub->addRefresh(firstMask, secondMask);
    }
}

void LogicGameHomeChangeListener::chestChanged(LogicChest* chest, int32_t reason)
{
    // Done before the hub is fetched, so a muted change or a null chest still leaves the reward
    // pending.
    if (m_pHome != nullptr) {
        m_pHome->getClientHome()->setRewardPending(true);
    }
    LogicHubScreen* hub = activeHub();
    // Reasons 5, 6, 8 and those outside 1..13 set the flag above but start no presentation.
    const bool presented = reason == 1 || reason == 2 || reason == 3 || reason == 4 || reason == 7 ||
                           (reason >= 9 && reason <= 13);
    if (hub != nullptr && presented && chest != nullptr) {
        hub->startChestPresentation(reason, chest->getType(), chest->getBoost());
    }
}

void LogicGameHomeChangeListener::rewardClaimed(const LogicRewardBundle* bundle)
{
    if (LogicHubScreen* hub = activeHub()) {
        hub->showReward(bundle);
    }
}

void LogicGameHomeChangeListener::spellsBought(int32_t, int32_t)
{
    if (LogicHubScreen* hub = activeHub()) {
        hub->onShopPurchase();
        hub->refreshResourceBar();
    }
}

void LogicGameHomeChangeListener::achievementProgressChanged(int32_t, int32_t reference)
{
    // A reference of -1 is what LogicAchievementProgress::addProgress reports for a global
    // achievement; a card achievement reports the card's id and sets bits 2 and 13 instead.
    refresh(reference == -1 ? 0x8000u : 0x2004u, 0);
}

void LogicGameHomeChangeListener::achievementRewardClaimed(int32_t, int32_t, int32_t reference)
{
    if (reference == -1) {
        refresh(0x10000, 0);
    } else {
        refresh(0x4004, 0x2);
    }
}

void LogicGameHomeChangeListener::challengeRewardClaimed(int32_t challengeId, int32_t tier)
{
    if (LogicHubScreen* hub = activeHub()) {
        hub->showChallengeReward(challengeId, tier);
    }
}

void LogicGameHomeChangeListener::spellUpgraded(const LogicSpell*)
{
    refresh(0x40C, 0x2);
}

void LogicGameHomeChangeListener::spellPageOpened(int32_t)
{
    refresh(0, 0x2);
}

void LogicGameHomeChangeListener::deckChanged(const LogicSpell*, const LogicSpell*, const LogicSpellDeck*)
{
    if (LogicHubScreen* hub = activeHub()) {
        hub->markHomeChanged();
    }
}

void LogicGameHomeChangeListener::selectedDeckChanged(int32_t, int32_t)
{
    refresh(0xD, 0);
}

void LogicGameHomeChangeListener::spellDonated(int32_t)
{
    refresh(0x404, 0x2);
}

void LogicGameHomeChangeListener::newSpellReceived(int32_t)
{
    if (LogicHubScreen* hub = activeHub()) {
        hub->markHomeChanged();
    }
}

void LogicGameHomeChangeListener::spellsReceived(const String& donorName, int32_t dataId, int32_t count)
{
    LogicHubScreen* hub = activeHub();
    // An open popup drops the whole event, refresh bits included, not just the toast.
    if (hub == nullptr || dataId < 0 || count <= 0 || hub->isPopupOpen()) {
        return;
    }
    hub->addRefresh(0x4, 0x2);
    hub->showSpellsReceived(donorName, dataId, count, LogicStaticData::getUnitRarity(dataId));
}

void LogicGameHomeChangeListener::progressChestCollected(int32_t index)
{
    LogicHubScreen* hub = activeHub();
    if (hub != nullptr && index >= 0 && index <= 63) {
        hub->animateProgressPath(index);
    }
}

void LogicGameHomeChangeListener::challengeChestCollected()
{
    if (LogicHubScreen* hub = activeHub()) {
        hub->setChallengeScreenUpdate();
    }
}

void LogicGameHomeChangeListener::chestPurchased(LogicAvatar* avatar, int32_t type, int32_t level, int32_t gold,
                                                 int32_t gems, int32_t dataId, int32_t source, int32_t boost)
{
    // Tested before the muted state, so a negative type is logged even during a muted simulation.
    if (type < 0) {
        Debugger::warning("LogicClientHome::chestPurchased - chest data is NULL");
        return;
    }
    // Reads the flag directly instead of activeHub, because the receiver is the avatar's listener
    // and a null hub must not stop the call.
    if (m_muted) {
        return;
    }
    if (avatar != nullptr && avatar->getChangeListener() != nullptr) {
        avatar->getChangeListener()->chestPurchased(type, level, gold, gems, dataId, source, boost);
    }
}

void LogicGameHomeChangeListener::setMuted(bool muted)
{
    // The flag has to change before the refresh, which goes through activeHub and would still get
    // null. Unmuting a listener that was not muted refreshes as well.
    m_muted = muted;
    if (!muted) {
        refresh(FULL_REFRESH_FIRST, FULL_REFRESH_SECOND);
    }
}
