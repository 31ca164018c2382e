#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/state/StateI.h"
#include "screens/UICard.h"

class LogicClientAvatar;
class LogicGameHome;
class LogicSpell;

namespace f {
class UIAnimList;
class UINode;
}  // namespace f

namespace kv {

class ChestWorld;
struct ChestReward;
class ProgressRoad;
class RendererProgress;

// The overlay widgets side by side on fixed pages: tooltips on each side of
// their anchors, a content tooltip without its box, cards of every rarity
// and look with their bars, the player's 3-D leader, the trophy road's
// figures on a generated road, the chest opening's scene. The same pages are
// the widgets' golden pictures and a debug state of the application.
class WidgetGallery {
public:
    enum Page {
        TooltipSides = 0,
        TooltipContent = 1,
        CardRarities = 2,
        CardLooks = 3,
        Avatar = 4,
        Road = 5,
        ChestScene = 6,
        PageCount = 7
    };
    // The chest page waits this many frames, then opens: one reward per
    // bounce (a card, 37 gold, 23 gems), the next bounce 1.5 s after a reveal.
    static constexpr int32_t ChestWaitFrames = 60;
    static constexpr float ChestRevealTime = 1.1f;
    static constexpr float ChestNextTime = 2.6f;

    WidgetGallery();
    ~WidgetGallery();
    WidgetGallery(const WidgetGallery&) = delete;
    WidgetGallery& operator=(const WidgetGallery&) = delete;

    // Fills root (a screen root) with the page; false when its layouts or
    // data are missing (reported once). Tooltips go through the manager.
    bool build(int32_t page, f::UINode* root);
    // Empties root of what build put there.
    void clear(f::UINode* root);
    // A frame of the page's own 3-D scene (the chest page's), and its
    // drawing: false when the page has none running.
    void update(float dt);
    bool renderScene();
    ChestWorld* chestScene() const { return m_chest.get(); }
    int32_t chestRewardsShown() const { return m_chestShown; }

    // The gallery's cards (in the order placed) and its own home.
    const std::vector<CardEntry>& cards() const { return m_cards; }
    // The first unit of the table with that rarity (-1: none).
    static int32_t unitOfRarity(int32_t rarity);

private:
    bool buildCards(int32_t page, f::UINode* root);
    CardEntry& place(f::UINode* root, int32_t unit, int32_t column, int32_t row, uint32_t flags);
    LogicSpell* own(int32_t unit, int32_t level, int32_t count, bool isNew, int32_t score);

    void buildRoad(f::UINode* root);
    void buildChestScene();

    f::UINode* m_templates = nullptr;
    std::unique_ptr<ProgressRoad> m_road;
    std::unique_ptr<RendererProgress> m_roadRenderer;
    std::unique_ptr<LogicClientAvatar> m_avatar;
    std::unique_ptr<LogicGameHome> m_home;
    std::vector<CardEntry> m_cards;
    std::unique_ptr<ChestWorld> m_chest;
    std::vector<ChestReward> m_chestRewards;
    int32_t m_chestFrames = 0;
    int32_t m_chestShown = 0;
    bool m_chestRevealed = false;
    bool m_reported = false;
};

// The gallery as a state (debug builds): a tap turns the page.
class StateWidgetGallery : public f::StateI {
public:
    static constexpr int32_t Id = 41;
    StateWidgetGallery();
    ~StateWidgetGallery() override;

    void load() override;
    void unload() override;
    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;
    void render() override;
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void onBack() override;

    int32_t page() const { return m_page; }
    void showPage(int32_t page);

private:
    WidgetGallery m_gallery;
    f::UINode* m_root = nullptr;
    int32_t m_page = 0;
};

}  // namespace kv
