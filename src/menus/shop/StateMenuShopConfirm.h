#pragma once

#include <cstdint>
#include <string>

#include "menus/frame/MenuState.h"
#include "screens/UICard.h"

class LogicChest;
class LogicGameHome;
class LogicShopCycleItem;
class LogicShopItemData;

namespace kv {

class UINodeItemChest;

// The one confirmation of a spend of gold or gems outside the store (26):
// a gold pack, a shop or offer chest, a cycle item, a slot chest's speed-up
// or unlock, and, without a purchase, a chest's contents preview. A caller
// prepares the request, then pushes 26 over what it shows.
class StateMenuShopConfirm : public MenuState {
public:
    static constexpr int32_t Id = 26;
    enum Mode : int32_t {
        GoldPack = 0,
        ShopChest = 2,
        OfferChest = 6,
        SpeedUp = 100,
        Unlock = 101,
        Preview = 102,
        CycleCard = 200,
        CycleEpicDayGift = 201,
        CycleGold = 202,
        CycleGems = 203,
        CycleChest = 204,
    };
    static constexpr int32_t FailureText = 991;
    static constexpr int32_t OpenSound = 167;
    static constexpr int32_t BuySound = 142;
    static constexpr int32_t ChestSound = 9;

    struct Request {
        int32_t mode = -1;
        int32_t arena = 0;
        int32_t boost = 0;
        bool unlocked = true;
        int32_t kind = -1;
        // The shop item's "Id", the slot index (100, 101) or the chest type.
        int32_t typeOrSlot = -1;
        const LogicShopItemData* shopItem = nullptr;
        // A cycle item is found again at confirm by its index on its shop
        // day: new home data may have replaced it meanwhile.
        int32_t cycleIndex = -1;
        int32_t cycleDay = -1;
        int32_t value = -1;
        int32_t offeredCard = -1;
        int32_t bonusLow = 0;
        int32_t bonusHigh = 0;
        std::string header;
        std::string about;
    };

    StateMenuShopConfirm();
    ~StateMenuShopConfirm() override;

    // Each writes the request of the registered state 26 and nothing else.
    static void prepareShopItem(int32_t mode, const LogicShopItemData* item);
    static void prepareOfferChest(int32_t mode, const LogicShopItemData* item, int32_t offer, int32_t card,
                                  int32_t bonusLow, int32_t bonusHigh, const std::string& header);
    static void prepareCycleCard(const LogicShopCycleItem* item);
    static void prepareCycleEpicDayGift(const LogicShopCycleItem* item);
    static void prepareCycleGold(const LogicShopCycleItem* item);
    static void prepareCycleGems(const LogicShopCycleItem* item);
    static void prepareCycleChest(const LogicShopCycleItem* item);
    static void prepareChestSpeedUp(int32_t slot);
    static void prepareChestUnlock(int32_t slot);
    static void prepareChestPreview(int32_t kind, int32_t type, int32_t arena, int32_t boost,
                                    const std::string& about);
    static Request& request();

    // One contents row: text, an icon frame (>= 0) right of it for side 2
    // else left, a subject text (>= 0) in its colour (RGBA).
    static void setInfoRow(f::UINode* row, const std::string& text, int32_t side, int32_t frame, int32_t subject,
                           const float colour[4]);
    // A drop chance in percent as the panel prints it.
    static std::string percentText(float percent);
    // "2h", "5min", "30s".
    static std::string durationText(int32_t seconds);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;
    void onBack() override;
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;

    void speedUpChest(bool enhance, bool openNow);
    void unlockChest();
    // The cycle card view again (the player's cards changed).
    void fillCycleCard();
    // The registered state when it is the top of the stack, else null.
    static StateMenuShopConfirm* onTop();

    // What the built popup shows (tests and the chest view read it).
    float dropChance(int32_t rarity) const { return rarity >= 0 && rarity < 4 ? m_chances[rarity] : 0.0f; }
    bool gemPopupShown() const { return m_gemPopupShown; }
    bool dropRatesShown() const { return m_dropRatesShown; }
    int32_t gemPopupPrice() const { return m_gemPrice; }
    UINodeItemChest* chestNode() const { return m_chest; }

private:
    void build();
    void buildGoldPack();
    void buildCycleCard();
    void buildCycleResource();
    void buildCyclePrice(f::UINode* base, const LogicShopCycleItem* item);
    void buildChestMode();
    void buildChest(int32_t kind, int32_t type, int32_t arena, int32_t value, int32_t boost, int32_t currency);
    void buildUnlockBlock(f::UINode* base, int32_t kind, int32_t type, int32_t seconds, int32_t boost);
    void refreshSpeedUpPrice();
    void fillDropChances(f::UINode* base, int32_t type, int32_t arena, int32_t cards);
    f::UINode* loadLayout(const char* file, const char* panel);

    void onConfirm(f::UINode* sender, int32_t event, void* extra);
    void onUnlockConfirm(f::UINode* sender, int32_t event, void* extra);
    void onEnhance(f::UINode* sender, int32_t event, void* extra);
    void onGemConfirm(f::UINode* sender, int32_t event, void* extra);
    void onDropRates(f::UINode* sender, int32_t event, void* extra);
    void onCardTap(f::UINode* sender, int32_t event, void* extra);
    // The three stacked card layouts under cards, as many shown as the
    // amount (at least one), the first with the card bar.
    void fillCards(f::UINode* cards, int32_t unit, int32_t amount);
    void confirmCycleItem(f::UINode* sender);
    void toggleGemPopup();
    // Closes by the hide animation, or at once when nothing was built.
    void leave();
    void showFailure();
    const LogicChest* slotChest() const;
    const LogicShopCycleItem* cycleItem() const;

    f::UINode* m_popup = nullptr;
    UINodeItemChest* m_chest = nullptr;
    RendererCardProgress m_cardProgress;
    bool m_dropRatesShown = false;
    f::UINode* m_dropRateBase = nullptr;
    f::UINode* m_dropRateButton = nullptr;
    float m_chances[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool m_gemPopupShown = false;
    f::UINode* m_gemPopup = nullptr;
    uint32_t m_gemTaps = 0;
    std::string m_gemHeader;
    uint32_t m_gemPrice = 0;
    bool m_outsideTouch = false;
    bool m_touchTaken = false;
};

}  // namespace kv
