#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/UIAnim.h"

namespace f {
class Texture;
class UINode;
namespace Ui {
struct ColorDef;
}
}  // namespace f

namespace kv {

// Badge state other parts set for the navigation bar.
struct NavBadges {
    bool shopOpened = false;
    // New clan stream entries and new replays, each capped at 100.
    int32_t socialCount = 0;
    bool seen2v2 = false;
    int32_t replaysCount = 0;
    bool replaysOpened = false;
    int32_t replayFeedVersion = 0;
    int32_t replayFeedSeenVersion = 0;
    bool replayFeedAvailable = false;
    // The special offer and the challenge event last seen (-1 none): each
    // lights its tab's notice until the tab is opened.
    int32_t specialOfferSeen = -1;
    int32_t challengeEventSeen = -1;
};
NavBadges& navBadges();

// The hub's bottom bar: six tabs (shop, deck, main, social, challenges,
// replays) and the play button over the main tab. The selected tab widens
// and rises; leaving or entering the main tab crossfades the play button.
class NavBarMain {
public:
    static constexpr int32_t MainTab = 2;
    static constexpr float Rise = 40.0f;
    static constexpr float AnimSeconds = 0.5f;

    NavBarMain();
    ~NavBarMain();
    NavBarMain(const NavBarMain&) = delete;
    NavBarMain& operator=(const NavBarMain&) = delete;

    // root: the "NAVBAR" node; its tabs "NAV0".. and the play button "FRAXLE".
    void load(f::UINode* root, int32_t count);
    // A tab's tap asks this (default: the services' tab switch).
    void setTabHandler(std::function<void(int32_t)> handler) { m_onTab = std::move(handler); }
    // The centre button's press (the hub's battle request without one).
    void setPlayHandler(std::function<void()> handler) { m_onPlay = std::move(handler); }
    void unload();
    void select(int32_t index);
    void update(float dt);

    void refreshShopBadge(bool onShop);
    void refreshDeckBadge();
    void refreshSocialBadge(bool hideCount, bool hideRequest, bool hide2v2);
    void refreshReplaysBadge(bool hide);
    void refreshChallengesBadge(bool show);
    void onShopOpened();
    void onSocialOpened();
    void onChallengesOpened();
    void onReplaysOpened();

    int32_t tabCount() const { return static_cast<int32_t>(m_tabs.size()); }
    float tabWidth(int32_t tab) const;
    f::UINode* tabNode(int32_t tab) const;
    f::UINode* playButton() const { return m_play; }
    int32_t crossfadeMode() const { return m_mode; }
    bool crossfadeDone() const { return m_crossfadeDone; }
    float glowOffset() const { return m_glowOffset; }

private:
    struct Tab {
        int32_t index = 0;
        f::UINode* node = nullptr;
        f::UINode* tab = nullptr;
        f::UINode* icon = nullptr;
        f::UINode* text = nullptr;
        float width = 0.0f;
        float target = 0.0f;
        float selection = 0.0f;
        float riseTimer = 0.0f;
        std::unique_ptr<UIAnim> rise;
        std::unique_ptr<UIAnim> fall;
        float textY = 0.0f;
        bool selected = false;
    };
    void measure();
    void layout();
    void tabStep(float dt);
    void crossfadeStep(float dt);
    void glowStep(float dt);
    void onTab(f::UINode* sender, int32_t event, void* extra);
    void onPlay(f::UINode* sender, int32_t event, void* extra);
    f::UINode* badge(int32_t tab, const char* name) const;

    f::UINode* m_root = nullptr;
    std::function<void(int32_t)> m_onTab;
    std::function<void()> m_onPlay;
    std::vector<Tab> m_tabs;
    float m_screenW = 0.0f;
    float m_a = 0.0f;
    float m_narrow = 0.0f;
    float m_extra = 0.0f;
    const f::Ui::ColorDef* m_disabled = nullptr;
    float m_restY = 0.0f;
    int32_t m_mode = 3;
    bool m_riseDone = false;
    bool m_crossfadeDone = false;
    f::UINode* m_play = nullptr;
    float m_playW = 0.0f;
    float m_playH = 0.0f;
    float m_crossTarget = 0.0f;
    float m_crossCurrent = 0.0f;
    bool m_mainSelected = false;
    f::Texture* m_glow = nullptr;
    float m_glowOffset = 0.0f;
    float m_glowTime = 0.0f;
    float m_playY = 0.0f;
    float m_tab2Y = 0.0f;
    float m_bottomInset = 0.0f;
    float m_socialTimer = 0.0f;
    float m_replaysTimer = 0.0f;
    float m_challengesTimer = 0.0f;
};

}  // namespace kv
