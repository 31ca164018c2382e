#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/UIWidgets.h"
#include "screens/ScreenStateI.h"
#include "screens/UICard.h"
#include "screens/shop/ShopItemView.h"

class LogicShopCycleItem;
class LogicShopItemData;

namespace kv {

class UINodeItemChest;

// One cell of the shop's list (three to a visual row).
struct ShopListRow {
    enum Kind : int32_t { Blank = 0, Countdown = 1, Header = 2, Cycle = 3, GemPack = 4, GoldPack = 5, Chest = 6, Footer = 7 };
    int32_t position = -1;  // headers: the section; items: the cell's index
    int32_t kind = Blank;
    int32_t itemIndex = -1;
    float height = 0;
    float targetScale = 1;
    float scale = 1;
    f::UINode* cell = nullptr;
    f::UINode* icon = nullptr;
    std::string productId;
    f::UINode* info = nullptr;
    int32_t requiredLevel = -1;
};

// The hub's shop tab: the day's cycle items and locked slots, the shop
// chests, the store's gem packs and the gold packs in one list of three
// columns, under the special offer or the shopkeeper's tip.
class ScreenShop : public ScreenStateI, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Tab = 0;
    static constexpr uint32_t RebuildAndReport = 0x200;
    static constexpr uint32_t Rebuild = 0x400;
    static constexpr uint32_t CardCells = 0x1000;
    static constexpr int32_t FixedRows = 42;
    static constexpr int32_t CommonTips = 83;
    static constexpr float TipSeconds = 7.5f;
    static constexpr float GemsScroll = 1200.0f;
    static constexpr float GoldScroll = 1800.0f;
    static constexpr float TapDistance = 40.0f;
    static constexpr int32_t CycleChests = 12;
    static constexpr int32_t ShopChests = 3;
    static constexpr uint32_t ProductSeed = 179424691u;
    // The most of a store title and price text a cell shows.
    static constexpr size_t StoreTitleBytes = 40;
    static constexpr size_t StorePriceBytes = 20;

    ScreenShop();
    ~ScreenShop() override;
    // The hub's shop screen (null: none).
    static ScreenShop* instance();

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void loadIntoParent(f::UINode* page, float scale) override;
    void unload() override;
    void update(float dt) override;
    void render() override {}
    void onBack() override {}
    void touchDown(int32_t, int32_t, int32_t, float) override {}
    void touchUp(int32_t, int32_t, int32_t) override;
    void touchMove(int32_t, int32_t, int32_t, int32_t, int32_t, float) override;
    void onShow(int32_t value) override;

    // The list's provider.
    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;
    bool onTouchDown(int32_t id, float x, float y) override;
    bool onTouchMove(int32_t id, float x, float y, float dx, float dy) override;

    void clearList();
    void buildList(bool report);
    void onItemTapped(f::UINode* sender, int32_t event, void* extra);
    // Whether the web shop's list holds a running entry for this chest.
    static bool webShopChestRunning(int32_t chest);
    bool buyStoreProduct(const std::string& productId);
    void refreshCardCells();
    void refreshSpecialOffer();
    void hideSpecialOffer();
    void enableSpecialOffer(bool on);
    void showRandomTip();
    void scrollToGems();
    void scrollToGold();
    // The shop's offers changed (the hub's screen, when there is one).
    static void onShopChanged();
    // A locked daily-deal slot's text: the refresh countdown once the player
    // has its level (level 0 is everyone's), else text 1861 with the level.
    static std::string lockedSlotText(int32_t requiredLevel, int32_t playerLevel, int32_t remainingSeconds);

    // The sprite shows "shop_item_<a>_<b>.png" of "UI:Menu" (frame 0 when
    // absent); fit: half the frame's size.
    static void setItemIcon(f::UINode* sprite, int32_t a, int32_t b, bool fit);
    // Days until the next starter pack, offer chest, offer pack and any of
    // them (-1 none; starter -2 when no starter pack was ever bought);
    // false without a home.
    struct Schedule {
        int32_t starter = -1;
        int32_t chest = -1;
        int32_t pack = -1;
        int32_t any = -1;
    };
    static bool getSpecialOfferSchedule(Schedule& out);
    // The gem amount a pack shows before its bonus (the amount itself when
    // it has none).
    static int32_t gemPackBase(int32_t gems);
    // The tips' random numbers (tests give their own).
    void setRandom(std::function<uint32_t()> random) { m_random = std::move(random); }

    const std::vector<ShopListRow>& rows() const { return m_rows; }
    f::UINode* list() const { return m_list; }
    f::UINode* page() const { return m_page; }
    ShopItemView& offerView() { return m_offer; }
    float contentHeight() const { return m_contentHeight; }
    bool scripted() const { return m_scripted; }
    float scriptedTarget() const { return m_scrollTarget; }
    f::UINode* tipText() const { return m_tipText; }
    static int32_t& lastCommonTip();
    static int32_t& lastUnitTip();

private:
    void addRow(int32_t kind, int32_t position, int32_t itemIndex, float height);
    void addSpacer();
    void addHeader(int32_t section, bool countdown);
    void addFooter();
    f::UINode* cloneTemplate(ShopListRow& row, f::UINode* templ);
    void fillCycleCell(ShopListRow& row, const LogicShopCycleItem* item);
    void fillCardCell(ShopListRow& row, const LogicShopCycleItem* item);
    void fillGoldCell(ShopListRow& row, const LogicShopCycleItem* item);
    void fillGemsCell(ShopListRow& row, const LogicShopCycleItem* item);
    // Gold or gems of the day: the name text, the amount, the icon group.
    void fillResourceCell(ShopListRow& row, const LogicShopCycleItem* item, f::UINode* templ, int32_t nameText,
                          int32_t iconGroup);
    void fillChestCell(ShopListRow& row, const LogicShopCycleItem* item);
    void fillPriceBlock(ShopListRow& row, const LogicShopCycleItem* item);
    void fillLockedCell(ShopListRow& row, int32_t level);
    void fillShopChestCell(ShopListRow& row, const LogicShopItemData* entry, int32_t chestIndex);
    void addGemPackCell(ShopListRow& row, int32_t pack);
    void fillGemPackCell(ShopListRow& row);
    void fillGoldPackCell(ShopListRow& row, const LogicShopItemData* entry);
    void placeIcon(ShopListRow& row, f::UINode* icon, int32_t a, int32_t b);
    void reportCycleItem(const LogicShopCycleItem* item);
    void drawCell(ShopListRow& row, const f::Vector3& position, bool pressed);
    void drawBar(const f::Vector3& position, f::Size2 size, int32_t piece);
    void showTip(const std::string& textId);
    void onOfferBuy(f::UINode* sender, int32_t event, void* extra);
    void onOfferInfo(f::UINode* sender, int32_t event, void* extra);
    uint32_t random();

    f::UINode* m_page = nullptr;
    f::UINode m_templates;
    f::UINodeItemList* m_list = nullptr;
    std::vector<ShopListRow> m_rows;
    f::UINode* m_templ[9] = {};
    float m_itemWidth = 0;
    float m_itemHeight = 0;
    ShopItemView m_offer;
    f::UINode* m_tipBase = nullptr;
    f::UINode* m_tipKing = nullptr;
    f::UINode* m_tipBubble = nullptr;
    f::UINode* m_tipText = nullptr;
    float m_bubbleX = 0, m_bubbleY = 0, m_bubbleZ = 0, m_bubbleW = 0, m_bubbleH = 0;
    float m_contentHeight = 0;
    float m_scrollTarget = 0;
    bool m_scripted = false;
    float m_down[2] = {0, 0};
    float m_current[2] = {0, 0};
    float m_tipTimer = 0;
    RendererCardProgress m_progress;
    UINodeItemChest* m_cycleChests[CycleChests] = {};
    UINodeItemChest* m_shopChests[ShopChests] = {};
    std::function<uint32_t()> m_random;
    uint32_t m_seed = 0x2545F491u;
    // The shop day (day of the year) the list shows: the server's next day
    // arrives without a refresh of its own.
    int32_t m_listedDay = -1;
};

}  // namespace kv
