#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UINode.h"

namespace f {
class UIAnimList;
}

namespace kv {

// Badge requests other parts raise and the bar clears after its refresh.
struct BarRequests {
    bool news = false;
    bool story = false;
    bool options = false;
    bool inbox = false;
    // Local inbox messages (capped at 100) and the server's unread count.
    int32_t inboxLocal = 0;
    int32_t inboxServer = 0;
    bool newsReloadPending = false;
    bool newsOpenedAutomatically = false;
};
BarRequests& barRequests();

// The hub's top bar (trophies, gold, gems, experience with the level) and
// its side bar of buttons with badges. The counters show the fly-in's shown
// values: losses ease down at once, gains wait for their flight.
class ResourceBarMain {
public:
    static constexpr int32_t MaxLevel = 25;

    ResourceBarMain();
    ~ResourceBarMain();
    ResourceBarMain(const ResourceBarMain&) = delete;
    ResourceBarMain& operator=(const ResourceBarMain&) = delete;

    // The bar takes its nodes (missing ones go to the layout error report)
    // and binds the fly-in to the main and social pages.
    void load(f::UINode* barRoot, f::UINode* sideBar, f::UINode* mainPage, f::UINode* socialPage);
    void unload();
    void update(float dt);
    // Moves (animate) or snaps the shown values and rewrites the texts; the
    // number of counters still moving.
    int32_t updateCounters(bool animate);
    // Raises each counter's best shown value (what a pulse is measured
    // from) to the value shown now: a catch-up after the home was replayed
    // shows no pulses for what was already there.
    void raiseShownBest();
    // The parts shown on hub tab 0-5.
    void setMode(int32_t mode);
    void setModeForCurrentTab();
    // A flight starts: the bar's counters come into view.
    void showForFlight();

    void setBadge(bool hide);
    void refreshInboxBadge(bool hide);
    void refreshStoryBadge();
    void refreshNewsBadge(bool opening);
    void refreshAchievementBadge();

    // One step of a shown value toward a lower target (3 % of the gap, at
    // once under 0.01); true while it still moves. A higher target waits.
    static bool approach(float& shown, float target);
    // The same step toward a target on either side (counts that rise).
    static bool approachEitherWay(float& shown, float target);
    // The decimal form of value as the text of a text node.
    static void setTextInt(f::UINode* textNode, int32_t value);
    // A badge count: decimal, "99+" from 100 on.
    static std::string badgeText(int32_t count);
    // The experience bar's fill at a level needing the given points: full
    // outside levels 1-24 and for a table entry of 0 or less.
    static float experienceFraction(float points, int32_t level, int32_t needed);

    float xpBarWidth() const { return m_xpBar != nullptr ? m_xpBar->w : 0.0f; }
    f::UINode* node(const char* name) const;

private:
    struct SideButton {
        f::UINode* button = nullptr;
        f::UINode* badge = nullptr;
        f::UINode* number = nullptr;
    };
    void bindSide(SideButton& side, const char* button, const char* badge, const char* number);
    void showBadge(SideButton& side, const std::string& text, bool pulse);
    void onClick(f::UINode* sender, int32_t event, void* extra);
    void showCounterTooltip(f::UINode* sender);
    void playPart(f::UINode* node, bool show, float delay);
    void fitScreen();

    f::UINode* m_root = nullptr;
    f::UINode* m_base1 = nullptr;
    f::UINode* m_base2 = nullptr;
    f::UINode* m_side = nullptr;
    f::UINode* m_mainPage = nullptr;
    f::UINode* m_socialPage = nullptr;
    float m_screenW = -1.0f;
    float m_screenH = -1.0f;
    f::UINode* m_xpBar = nullptr;
    float m_xpFullWidth = 0.0f;
    float m_xpX = 0.0f;
    f::UINode* m_trophies = nullptr;
    f::UINode* m_coins = nullptr;
    f::UINode* m_gems = nullptr;
    f::UINode* m_xp = nullptr;
    f::UINode* m_level = nullptr;
    f::UINode* m_pulse[4] = {};  // gold, gems, trophies, experience
    float m_lastShown[4] = {};
    bool m_lastSet = false;
    // The server's unread inbox count last taken over.
    int32_t m_serverUnreadSeen = 0;
    SideButton m_options;
    SideButton m_story;
    SideButton m_achievements;
    SideButton m_news;
    SideButton m_inbox;
};

}  // namespace kv
