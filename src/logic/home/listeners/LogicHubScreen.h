#pragma once

#include <cstdint>

class LogicRewardBundle;
class String;

// What the client's home listener drives on the hub screens (they live far
// above the rules). Every operation does nothing here, so this serves as the
// null implementation.
class LogicHubScreen {
public:
    virtual ~LogicHubScreen();

    // Bits for the hub's two refresh masks.
    virtual void addRefresh(uint32_t firstMask, uint32_t secondMask);
    virtual void refreshResourceBar();
    virtual void markHomeChanged();
    // A purchase in the shop: the refresh bits of everything it changes.
    virtual void onShopPurchase();
    virtual void startChestPresentation(int32_t reason, int32_t chestType, int32_t boost);
    virtual void showReward(const LogicRewardBundle* bundle);
    virtual void showChallengeReward(int32_t challengeId, int32_t tier);
    virtual void setChallengeScreenUpdate();
    virtual void animateProgressPath(int32_t index);
    virtual bool isPopupOpen() const;
    // The donor's cards as a toast, tinted by the card's rarity.
    virtual void showSpellsReceived(const String& donorName, int32_t dataId, int32_t count, int32_t rarity);
};
