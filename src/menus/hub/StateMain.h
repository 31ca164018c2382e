#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ui/UINode.h"
#include "engine/ui/state/StateI.h"
#include "visual/menu/BgWorld.h"

namespace kv {

class ScreenStateI;
class ResourceBarMain;
class NavBarMain;
class HubFlights;
class UINodeItemProgress;

// The hub's refresh word (the web profile's flags, which the online layer
// and the application raise) and its bits the hub acts on.
namespace hubflags {
constexpr uint32_t ResourceCounters = 0x8;
constexpr uint32_t LevelUp = 0x10;
constexpr uint32_t ArenaRose = 0x20;
constexpr uint32_t ClanChanged = 0x40;
constexpr uint32_t Reminder = 0x80;
constexpr uint32_t BestValue = 0x100;
constexpr uint32_t ScrollRoad = 0x20000;
constexpr uint32_t TutorialArena = 0x40000;
constexpr uint32_t AvatarStream = 0x80000;
constexpr uint32_t ClanLeaderboards = 0x400000;
constexpr uint32_t NewsFeeds = 0x800000;
constexpr uint32_t Donations = 0x2000000;
constexpr uint32_t DonationsShown = 0x4000000;
constexpr uint32_t StreamArrived = 0x8000000;
constexpr uint32_t FriendlyChallenge = 0x10000000;
constexpr uint32_t AlreadyBound = 0x40000000;
// Set by the foreground and the hub's load together.
constexpr uint32_t StartRequests = 0xF80080;
// Popup word.
constexpr uint32_t PopupSeasonEnd = 0x4;
constexpr uint32_t PopupFreeGems = 0x10;

uint32_t refresh();
void raise(uint32_t bits);
void clear(uint32_t bits);
}  // namespace hubflags

// The hub (state 0): six tab pages side by side on a strip that swipes, the
// navigation and resource bars, the arena show, and each frame the flag
// steps that open the next popup and turn a play request into matchmaking.
class StateMain : public f::StateI {
public:
    static constexpr int32_t Id = 0;
    static constexpr int32_t TabCount = 6;
    static constexpr int32_t MainTab = 2;
    static constexpr float BattleDelay = 0.25f;
    static constexpr float SwipeDistance = 50.0f;
    static constexpr float DragDecision = 30.0f;
    static constexpr int32_t LastArena = 21;
    static constexpr int32_t LastShownArena = 20;
    static constexpr int32_t PlaySound = 131;
    static constexpr int32_t TabSound = 164;
    static constexpr int32_t DeckCardsNeeded = 8;

    struct TabEntry {
        f::UINode* page = nullptr;
        ScreenStateI* screen = nullptr;
    };
    // Makes the tab screens (tab order); default: stand-in pages.
    using ScreenFactory = ScreenStateI* (*)(int32_t tab);
    static void setScreenFactory(ScreenFactory factory);

    StateMain();
    ~StateMain() override;
    // The registered hub, or null.
    static StateMain* instance();

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void onBack() override {}
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;
    void buttonInput(int32_t, int32_t) override {}
    void keyInput(int32_t) override {}

    // Operations other code calls.
    void requestBattle(int32_t code);
    void selectTab(int32_t tab);
    void setTabSwitchLocked(bool locked) { m_tabLocked = locked; }
    // A screen that takes the hub's touches (the deck tab's drag) until
    // endDeckDrag, which lets the pager settle on the current tab.
    void setDeckScreen(ScreenStateI* screen) { m_touchOwner = screen; }
    void endDeckDrag();
    ScreenStateI* deckScreen() const { return m_touchOwner; }
    const TabEntry& getTabEntry(int32_t tab) const;
    f::UINode* getNavigationRoot() { return &m_navRoot; }
    ResourceBarMain& resourceBar() { return *m_bar; }
    NavBarMain& navBar() { return *m_nav; }
    HubFlights& flights() { return *m_flights; }
    // Blur eases in on true, out on false; the background steps by dt.
    // Returns UI width / 2 minus the current scroll.
    float updateBackground(bool blur, float dt);
    // The live arena behind the hub (a battle start stops it).
    void renderBackground() { m_background.render(); }
    void unloadBgWorld() { m_background.stop(); }
    // Frees the road's sixteen world textures while a battle runs; the road
    // loads them again when it next draws.
    static void unloadProgressTextures();
    const BgWorld& background() const { return m_background; }
    void onEnterBackground();
    void onEnterForeground();
    void checkAccountCollision();
    void showSocialNameToast(const std::string& name);
    // Cards a clan mate sent: the refresh and popup bits, then the toast.
    void onCardsReceived(const std::string& sender, int32_t card, int32_t count);
    // The toast alone (the home's change listener raised the bits already);
    // rarity 0-3, anything else shows nothing.
    void showCardsToast(const std::string& sender, int32_t card, int32_t count, int32_t rarity);
    // The avatar's arena rose (both clamped to the arenas there are).
    void noteArenaRise(int32_t from, int32_t to);
    void hideChrome(bool atOnce);
    void showChrome(bool atOnce);

    int32_t currentTab() const { return m_tab; }
    int32_t pendingBattle() const { return m_pendingBattle; }
    int32_t arenaPhase() const { return m_arenaPhase; }
    float scrollTarget() const { return m_scrollTarget; }
    float scrollCurrent() const { return m_scrollCurrent; }
    float lockAlpha() const { return m_lockAlpha; }
    float blurAmount() const { return m_blur; }
    int32_t dragMode() const { return m_dragMode; }
    // A finger is turning the pages.
    bool pageDragged() const { return m_touchActive != 0 && m_dragMode == 1; }
    // Where the strip rests with a tab in view.
    float tabScrollPosition(int32_t tab) const;
    f::UINode* stripNode() { return &m_strip; }
    // The trophy road page (null when its place is missing).
    UINodeItemProgress* road() { return m_roadWidget; }
    f::UINode* lockedNode() { return &m_locked; }
    // The main page's top node (its crown chest panel), which stands on the
    // strip and slides between the main and clan pages; null without one.
    f::UINode* mainTopNode() const;
    bool tabLocked(int32_t tab) const;

    // The flag steps of one update (after the show and transitions).
    void runFlagSteps(float dt);
    void updatePendingBattle(float dt);
    int32_t updateArenaSequence(float dt);

private:
    // Only the shop and the replays take the touches no node took.
    bool tabTakesTouches() const;
    void setArenaPhase(int32_t phase);
    void layoutStrip();
    void placeMainTopNode();
    void targetTab(int32_t tab);
    bool tutorialLocksTab() const;

    f::UINode m_root;
    f::UINode m_strip;
    f::UINode m_locked;
    f::UINode m_navRoot;
    f::UINode* m_road = nullptr;
    UINodeItemProgress* m_roadWidget = nullptr;
    f::UINode* m_lockText = nullptr;
    float m_pageWidth = 0.0f;
    float m_scrollDown = 0.0f;
    float m_scrollCurrent = 0.0f;
    float m_scrollTarget = 0.0f;
    float m_down[2] = {0.0f, 0.0f};
    float m_current[2] = {0.0f, 0.0f};
    float m_previous[2] = {0.0f, 0.0f};
    int32_t m_tab = MainTab;
    int32_t m_touchActive = 0;
    int32_t m_dragMode = 1;
    TabEntry m_tabs[TabCount];
    int32_t m_pendingBattle = -1;
    float m_battleTimer = 0.0f;
    int32_t m_arenaPhase = 0;
    float m_arenaTimer = 0.0f;
    int32_t m_previousArena = 0;
    int32_t m_newArena = 0;
    int32_t m_phaseFrames = 0;
    int32_t m_trackedTouch = -1;
    bool m_streamReport = false;
    float m_streamTimer = 0.0f;
    bool m_tabLocked = false;
    ScreenStateI* m_touchOwner = nullptr;
    float m_lockAlpha = 0.0f;
    float m_blur = 0.0f;
    BgWorld m_background;
    std::unique_ptr<ResourceBarMain> m_bar;
    std::unique_ptr<NavBarMain> m_nav;
    std::unique_ptr<HubFlights> m_flights;
};

// Whether the hub keeps its background running under the next state (a
// battle request sets it; the hub's exit clears it).
bool& hubKeepsBackground();

}  // namespace kv
