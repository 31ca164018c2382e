/*
 * Supplies the empty bodies that make the listener a concrete class. A subclass overrides just the
 * events it shows, and an event it leaves out is dropped silently. No body reads its arguments or
 * keeps state, so null pointers pass harmlessly, calls may come in any order, and the header's
 * forward declarations are enough here.
 */
#include "logic/home/LogicHomeChangeListener.h"

// Virtual, so deleting through a base pointer also runs the subclass destructor.
LogicHomeChangeListener::~LogicHomeChangeListener() = default;

// The base class has no fields, so nothing needs releasing here.
void LogicHomeChangeListener::destruct() {}

void LogicHomeChangeListener::chestChanged(LogicChest*, int32_t) {}

void LogicHomeChangeListener::rewardClaimed(const LogicRewardBundle*) {}

void LogicHomeChangeListener::shopItemPurchased(int32_t) {}

void LogicHomeChangeListener::spellsBought(int32_t, int32_t) {}

void LogicHomeChangeListener::achievementProgressChanged(int32_t, int32_t) {}

void LogicHomeChangeListener::achievementRewardClaimed(int32_t, int32_t, int32_t) {}

void LogicHomeChangeListener::challengeRewardClaimed(int32_t, int32_t) {}

void LogicHomeChangeListener::spellUpgraded(const LogicSpell*) {}

void LogicHomeChangeListener::spellPageOpened(int32_t) {}

void LogicHomeChangeListener::deckChanged(const LogicSpell*, const LogicSpell*, const LogicSpellDeck*) {}

void LogicHomeChangeListener::selectedDeckChanged(int32_t, int32_t) {}

void LogicHomeChangeListener::spellDonated(int32_t) {}

void LogicHomeChangeListener::newSpellReceived(int32_t) {}

void LogicHomeChangeListener::spellsReceived(const String&, int32_t, int32_t) {}

void LogicHomeChangeListener::progressChestCollected(int32_t) {}

void LogicHomeChangeListener::seasonChestCollected(int32_t) {}

void LogicHomeChangeListener::challengeChestCollected() {}

void LogicHomeChangeListener::chestPurchased(LogicAvatar*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                             int32_t)
{
}

void LogicHomeChangeListener::setMuted(bool) {}
