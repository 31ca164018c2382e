#pragma once

#include <cstdint>
#include <string>

#include "screens/UICard.h"

namespace f {
class UINode;
}

class LogicShopItemData;
class LogicShopItemInfo;

namespace kv {

class UINodeItemChest;

// The special-offer panel: which offer the shop (or the special-offer popup)
// shows and its nodes. Its owner binds the six layout nodes when it loads the
// panel and its own buttons; a reset keeps those six.
struct ShopItemView {
    // Bound by the owner.
    f::UINode* base = nullptr;        // "SPECIAL_BASE"
    f::UINode* bigBase = nullptr;     // "BASE_SPEC_BIG": its click buys
    f::UINode* buyNode = nullptr;     // "FOCU_SPEC_BIG": its click shows the contents
    f::UINode* bubbleText = nullptr;  // "BUBBLE_TEXT"
    f::UINode* infoButton = nullptr;  // "OFFER_INFO"
    f::UINode* infoIcon = nullptr;    // "INFO_ICON"
    // Found by the fill.
    f::UINode* cardNode = nullptr;
    f::UINode* goldIcon = nullptr;
    f::UINode* gemIcon = nullptr;
    UINodeItemChest* chest = nullptr;
    int32_t words[2] = {1, 1};
    f::UINode* amountText = nullptr;  // "LIMIT"
    f::UINode* timeText = nullptr;    // "ENDS_IN"
    int32_t extraSeconds = 0;
    std::string productName;
    const LogicShopItemData* entry = nullptr;
    int32_t shopItemId = -1;  // the offer's global id; negative: none
    int32_t itemId = -1;
    int32_t infoKind = -1;    // the chest kind word (4 with a chest)
    int32_t infoValues[2] = {0, 0};  // chest type, arena
    int32_t unitId = -1;      // the offered card
    int32_t purchaseValues[2] = {0, 0};  // card counts low and high
    std::string caption;
    int32_t amountShown = 0;    // purchases left
    int32_t amountMaximum = 0;  // the entry's limit
    int32_t boost = 0;
    int32_t chestType = -1;
    RendererCardProgress progress;

    ShopItemView();
    ShopItemView(const ShopItemView&) = delete;
    ShopItemView& operator=(const ShopItemView&) = delete;

    // Forgets the offer; the six owner nodes stay bound.
    void reset();
    // Decides whether the shop's current offer is shown and fills the panel;
    // true when shown (and reported). fromPopup: the source is the popup.
    bool setupSpecialOffer(bool fromPopup);
    // Fills the panel for the offer (product: its store product, or empty).
    bool fill(const LogicShopItemInfo* offer, const std::string& product);
    // "LIMIT": the purchases left of the maximum.
    void updateAmountText();
    // "ENDS_IN": the shop's remaining time (plus a day when the offer
    // stays one more day).
    void updateTimeText();
    // The buy button: a store purchase or the confirmation popup; true when
    // one started. A sold-out offer plays 166 and toasts 990.
    bool buy();
    // The info button: the chest's contents in the confirmation popup.
    bool showInfo();
};

}  // namespace kv
