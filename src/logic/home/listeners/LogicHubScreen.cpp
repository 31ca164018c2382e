/*
 * Gives each hub operation an empty default, so a subclass overrides only what it shows.
 */
#include "logic/home/listeners/LogicHubScreen.h"

LogicHubScreen::~LogicHubScreen() = default;

void LogicHubScreen::addRefresh(uint32_t, uint32_t) {}

void LogicHubScreen::refreshResourceBar() {}

void LogicHubScreen::markHomeChanged() {}
// Goes through the virtual addRefresh, so a subclass that overrides only that still receives bits
// 2, 10 and 31 of the first mask.
void LogicHubScreen::onShopPurchase() { addRefresh(0x80000404u, 0x2); }

void LogicHubScreen::startChestPresentation(int32_t, int32_t, int32_t) {}

void LogicHubScreen::showReward(const LogicRewardBundle*) {}

void LogicHubScreen::showChallengeReward(int32_t, int32_t) {}

void LogicHubScreen::setChallengeScreenUpdate() {}

void LogicHubScreen::animateProgressPath(int32_t) {}

bool LogicHubScreen::isPopupOpen() const
{
    return false;
}

void LogicHubScreen::showSpellsReceived(const String&, int32_t, int32_t, int32_t) {}
