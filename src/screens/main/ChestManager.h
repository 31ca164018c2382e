#pragma once

#include <cstdint>
#include <string>

namespace f {
class UINode;
class Texture;
}

class LogicChest;
class LogicGameHome;

namespace kv {

class UINodeItemChest;

// The chest area of the main screen: the four slots with their timers,
// costs and unlock hints, the free chest panel (two free chests refill on a
// timer) and the crown chest panel. It reads the home and turns taps into
// the client logic's commands, tooltips or the shop confirmation; it never
// changes the home itself.
class ChestManager {
public:
    static constexpr int32_t SlotCount = 4;
    static constexpr int32_t WidgetCount = 7;
    static constexpr int32_t CrownsForChest = 10;
    static constexpr int32_t CrownCooldownSeconds = 86400;
    static constexpr float RefreshSeconds = 0.1f;
    static constexpr uint32_t ChestPanelsFlag = 0x2;
    static constexpr int32_t LockedCost = 999;
    // Widget indexes.
    static constexpr int32_t FreeWidget = 0;
    static constexpr int32_t SecondFreeWidget = 1;
    static constexpr int32_t CrownWidget = 2;
    static constexpr int32_t FirstSlotWidget = 3;

    struct Fill {
        float start = 0.0f;
        float total = 0.0f;
        float elapsed = 0.0f;
        bool restart = false;
    };
    static constexpr const char* ShineTexture = "/gfx/ui/timergradient.png";
    struct Shine {
        f::UINode* background = nullptr;
        float phase = 0.0f;
        bool visible = false;
    };
    struct Slot {
        f::UINode* panel = nullptr;
        f::UINode* button = nullptr;
        f::UINode* level = nullptr;
        f::UINode* timer = nullptr;
        f::UINode* time = nullptr;
        float arrivalDelay = 2.0f;
        float arrivalDuration = 2.0f;
        float arrivalTimer = 0.0f;
        bool readyAnnounced = false;
    };

    ChestManager();
    ~ChestManager();
    ChestManager(const ChestManager&) = delete;
    ChestManager& operator=(const ChestManager&) = delete;

    void load(f::UINode* slotContainer, f::UINode* crownPanel, f::UINode* freePanel);
    void setWidget(int32_t index, UINodeItemChest* widget);
    void enter(bool firstEntry);
    void refreshPanels();
    void update(float dt);
    void refreshSlots();
    bool areSlotsFull() const;
    bool canOfferRewardedVideo() const;
    // The hub's nodes are going: nothing is held any more.
    void release();
    static int32_t getLockedCost() { return LockedCost; }

    void refreshFreeChest();
    void refreshCrownChest();
    void refreshSlotPanels();
    void updateTimerShine(float dt);
    void animateFreeChests(float dt);
    void animateArrival(float dt);

    // A tap as the tap handler gets it (click events act).
    void onTap(f::UINode* sender, int32_t event, void* extra);

    // The elastic arrival curve: 0 at 0, rests at 0.5.
    static float elastic(float t);
    // A lock duration as the slot shows it: "3h", "30min", "59s".
    static std::string unlockDurationText(int32_t seconds);
    // The gem cost text of an unlocking chest (text 1120 for a free one).
    static std::string gemCostText(const LogicChest& chest);
    // Text 1691 as the format of a bonus multiplier.
    static std::string multiplierText(int32_t percent);

    int32_t freeChestState() const { return m_freeState; }
    int32_t arrivalSlot() const { return m_arrivalSlot; }
    bool seen(int32_t slot) const { return slot >= 0 && slot < SlotCount && m_seen[slot]; }
    const Shine& shine(int32_t index) const { return m_shines[index]; }
    UINodeItemChest* widget(int32_t index) const { return index >= 0 && index < WidgetCount ? m_widgets[index] : nullptr; }
    const Slot& slot(int32_t index) const { return m_slots[index]; }
    int32_t lastCrownCount() const { return m_crownsKnown ? m_lastCrowns : -1; }

private:
    static LogicGameHome* home();
    void onSlotTap(int32_t slot);
    void onCrownTap();
    void onFreeTap();
    void setWidgetProgress(int32_t index, bool active, float value);

    f::UINode* m_slotContainer = nullptr;
    f::UINode* m_crownPanel = nullptr;
    f::UINode* m_freePanel = nullptr;
    UINodeItemChest* m_widgets[WidgetCount] = {};
    Shine m_shines[6];
    f::Texture* m_shineTexture = nullptr;
    Fill m_secondFill;
    Fill m_firstFill;
    bool m_freeReadyAnnounced = false;
    bool m_crownReadyAnnounced = false;
    Slot m_slots[SlotCount];
    int32_t m_freeState = 0;
    bool m_seen[SlotCount] = {};
    int32_t m_arrivalSlot = -1;
    float m_refreshAccumulator = 0.0f;
    int32_t m_lastCrowns = 0;
    bool m_crownsKnown = false;
};

// The one chest manager of the process.
ChestManager& chestManager();

}  // namespace kv
