/*
 * Runs the main menu hub: tab pages side by side on one wide strip, with the trophy road under
 * them and the resource and navigation bars on top. load() builds the node trees and screens,
 * enter() starts the background and any arena show, and unload() frees the screens before the
 * nodes they sit on. Touches set a scroll target, update() eases the strip towards it, and the
 * road, crown panel and background follow that one position. Flags kept in the web profile carry
 * requests between hub visits, such as scrolling the road or showing a new arena.
 */
#include "menus/hub/StateMain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "menus/frame/MenuState.h"
#include "menus/shop/StateMenuPopupGems.h"
#include "online/web/WebProfile.h"
#include "platform/device/DeviceProfile.h"
#include "screens/ScreenServices.h"
#include "screens/StandInScreen.h"
#include "screens/bars/HubFlights.h"
#include "screens/bars/NavBarMain.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/progress/ProgressPath.h"
#include "screens/progress/UINodeItemProgress.h"
#include "visual/render/PostEffectTarget.h"
#include "visual/render/WorldRender.h"
#include "screens/main/ScreenMain.h"
#include "screens/deck/ScreenDeck.h"
#include "screens/social/ScreenSocial.h"
#include "screens/shop/ScreenShop.h"
#include "screens/challenges/ScreenChallenges.h"
#include "screens/replays/ScreenReplays.h"

namespace kv {

namespace hubflags {
// The profile stores the flags as a signed integer, so they are cast to unsigned for the bit work.
// raise() and clear() read the stored value anew, which keeps the bits they don't touch.
uint32_t refresh() { return static_cast<uint32_t>(webProfile().flags); }
void raise(uint32_t bits) { webProfile().flags = static_cast<int32_t>(refresh() | bits); }
void clear(uint32_t bits) { webProfile().flags = static_cast<int32_t>(refresh() & ~bits); }
}  // namespace hubflags

namespace {

// Set by the constructor; the destructor clears it only if it still points to the object being
// destroyed, so a newer hub stays registered.
StateMain* g_hub = nullptr;
// A one-time request: exit() leaves the background running when this is set and resets it there,
// so the following exit stops the background as usual.
bool g_keepBackground = false;
// The trophies the road showed last (-1: none yet): more on the hub's
// return drop the nodes around the player in again.
int32_t g_roadTrophies = -1;

// The main tab is built; the other tabs keep their stand-in pages.
ScreenStateI* makeHubScreen(int32_t tab)
{
    if (tab == StateMain::MainTab) {
        return new ScreenMain();
    }
    if (tab == ScreenDeck::Tab) {
        return new ScreenDeck();
    }
    if (tab == ScreenSocial::Tab) {
        return new ScreenSocial();
    }
    if (tab == ScreenShop::Tab) {
        return new ScreenShop();
    }
    if (tab == ScreenChallenges::Tab) {
        return new ScreenChallenges();
    }
    if (tab == ScreenReplays::Tab) {
        return new ScreenReplays();
    }
    return new StandInScreen(tab);
}
// The hub takes ownership of what the factory returns and frees it with delete, so a replacement
// must return a heap object or null. Null leaves the tab without a screen, which the calls to
// screens check for.
StateMain::ScreenFactory g_screenFactory = makeHubScreen;

const char* const kTabLayouts[] = {"/ui/menu/screen/shop.txt",       "/ui/menu/screen/deck.txt",
                                   "/ui/menu/screen/main.txt",       "/ui/menu/screen/challenges.txt",
                                   "/ui/menu/screen/social.txt"};
// The screens are made in this order (their loads may rely on it).
const int32_t kScreenOrder[StateMain::TabCount] = {0, 2, 1, 3, 5, 4};
// The locked overlay's text by tab.
int32_t lockTextIndex(int32_t tab)
{
    // Tabs 1 and 2 fall to the default as tab 5 does, but the overlay isn't drawn on them because
    // tabLocked() leaves them out.
    switch (tab) {
        case 0: return 896;
        case 3: return 897;
        case 4: return 899;
        default: return 898;
    }
}

void loadLayout(const char* path, f::UINode* parent)
{
    std::string error;
    f::UILayoutLoader::loadFile(path, parent, true, &error);
}

}  // namespace

bool& hubKeepsBackground() { return g_keepBackground; }

void StateMain::setScreenFactory(ScreenFactory factory)
{
    // Null brings the built-in factory back. The factory is used in load(), so a change has no
    // effect on screens already made.
    g_screenFactory = factory != nullptr ? factory : makeHubScreen;
}

StateMain::StateMain()
    : m_bar(std::make_unique<ResourceBarMain>()), m_nav(std::make_unique<NavBarMain>()),
      m_flights(std::make_unique<HubFlights>())
{
    setRootNode(&m_root);
    g_hub = this;
}

StateMain::~StateMain()
{
    // Frees screens still held when unload() has not run. unload() nulls the pointers it deletes,
    // so nothing is deleted twice.
    for (TabEntry& entry : m_tabs) {
        delete entry.screen;
        entry.screen = nullptr;
    }
    if (g_hub == this) {
        g_hub = nullptr;
    }
}

StateMain* StateMain::instance() { return g_hub; }

const StateMain::TabEntry& StateMain::getTabEntry(int32_t tab) const
{
    // An index out of range yields a shared empty entry, so the caller gets a valid reference in
    // either case.
    static const TabEntry none;
    return tab >= 0 && tab < TabCount ? m_tabs[tab] : none;
}

void StateMain::load()
{
    resetScreenRoot(m_root);
    resetScreenRoot(m_navRoot);
    // Makes the first enter() after a load scroll the road to the current node; enter() clears the
    // flag once it has done so.
    hubflags::raise(hubflags::ScrollRoad);
    m_strip.z = 0.0f;
    m_strip.anchorX = 0.0f;
    m_strip.anchorY = 0.0f;
    m_strip.rotation = 0.0f;

    loadLayout("/ui/menu/navigation.txt", &m_navRoot);
    loadLayout("/ui/menu/profiles/top_profile.txt", &m_root);
    loadLayout("/ui/menu/profiles/side_profile.txt", &m_root);
    for (const char* path : kTabLayouts) {
        loadLayout(path, &m_strip);
    }
    if (f::UINode* social = m_strip.findDirectChild("SCREEN3")) {
        loadLayout("/ui/menu/clan/clanNotaMember.txt", social);
    } else {
        m_strip.findChild("SCREEN3", true);
    }
    loadLayout("/ui/menu/screen/replays.txt", &m_strip);
    loadLayout("/ui/menu/screen/progress.txt", &m_strip);
    // The overlay has its own root because render() draws it after the dimming rectangle, above
    // the strip and both bars.
    resetScreenRoot(m_locked);
    loadLayout("/ui/menu/screen/locked.txt", &m_locked);
    m_lockText = m_locked.findChild("TEXT", true);

    // Screens are constructed before the pages are looked up; they get their page later, through
    // loadIntoParent().
    for (int32_t tab : kScreenOrder) {
        m_tabs[tab].screen = g_screenFactory(tab);
    }
    for (int32_t i = 0; i < TabCount; ++i) {
        const std::string name = "SCREEN" + std::to_string(i);
        // Pages are matched to tabs by node name, SCREEN0 for tab 0 and so on, so the order in
        // which the layouts were loaded doesn't decide the tab.
        m_tabs[i].page = m_strip.findChild(name.c_str(), true);
    }
    if (f::UINode* place = m_strip.findChild("PPROGRESS", true)) {
        // The road widget takes the place's geometry (its centre, where the
        // player's node shows, above the chest slots) at the page's full
        // height and is drawn under every page.
        m_roadWidget = UINodeItemProgress::create(*place, progressPath());
        m_roadWidget->h = f::g_screenMetrics.uiHeight;
        // The widget has already been created from the placeholder, so the placeholder can go. It
        // is detached before the delete so that the strip's tree keeps no pointer to it.
        place->parent->removeChild(place);
        delete place;
        m_strip.addChildFirst(m_roadWidget);
        m_road = m_roadWidget;
    }
    // The crown panel draws over the clan page it slides onto.
    if (f::UINode* top = m_strip.findDirectChild("CHESTCROWNNODE")) {
        top->bringToFront();
    }
    // The tab must be set before layoutStrip(), which works out the strip's starting position from
    // it.
    m_tab = MainTab;
    layoutStrip();
    m_nav->load(m_navRoot.findChild("NAVBAR", true), TabCount);
    m_nav->setTabHandler([this](int32_t tab) {
        // Pressing the button of the tab already open does nothing here; otherwise its screen
        // would be hidden and shown again and the tab sound replayed.
        if (tab != m_tab) {
            selectTab(tab);
        }
    });
    // The centre button asks as the main page's play button does (its
    // refusals and warnings first).
    m_nav->setPlayHandler([this] {
        // A custom factory may have supplied a different main screen, in which case the hub makes
        // the request itself.
        if (auto* main = dynamic_cast<ScreenMain*>(m_tabs[MainTab].screen)) {
            main->requestBattle();
        } else {
            requestBattle(0);
        }
    });
    m_nav->select(MainTab);
    m_bar->load(m_root.findChild("RESOURCEBAR", true), m_root.findChild("SIDEBAR", true), m_tabs[MainTab].page,
                m_tabs[3].page);
    m_bar->updateCounters(false);
    m_flights->start();
    // Runs after layoutStrip(), so the screens load into pages that already have their width and
    // position.
    for (int32_t i = 0; i < TabCount; ++i) {
        if (m_tabs[i].screen != nullptr) {
            m_tabs[i].screen->loadIntoParent(m_tabs[i].page, 1.0f);
        }
    }
    // In its place before the first update: a popup pushed over the hub at
    // once keeps the hub's update from running.
    placeMainTopNode();
    hubflags::raise(hubflags::StartRequests);
    m_streamReport = false;
    m_streamTimer = 0.0f;
}

void StateMain::unload()
{
    // The touch owner is dropped first, as no touch may be passed to it once the screens are gone.
    // The screens are then unloaded while their pages still exist, and the node trees go last,
    // after the pointers into them are cleared.
    m_touchOwner = nullptr;
    m_flights->stop();
    m_bar->unload();
    m_nav->unload();
    for (TabEntry& entry : m_tabs) {
        if (entry.screen != nullptr) {
            entry.screen->unload();
            delete entry.screen;
            entry.screen = nullptr;
        }
        entry.page = nullptr;
    }
    m_road = nullptr;
    m_roadWidget = nullptr;
    m_lockText = nullptr;
    m_root.removeAllChildren(true, true);
    m_navRoot.removeAllChildren(true, true);
    m_strip.removeAllChildren(true, true);
    m_locked.removeAllChildren(true, true);
}

void StateMain::enter(bool resumed)
{
    ScreenServices& services = screenServices();
    services.reportActiveState("Main");
    // No touch is tracked on entry, so moves and releases of a finger that went down before are
    // ignored.
    m_trackedTouch = -1;
    // The pages take their places before the chrome may be hidden below: a
    // hidden page comes back to the place it had when it was hidden.
    if (m_pageWidth != f::g_screenMetrics.uiWidth) {
        layoutStrip();
    }
    services.setClearColour(0.0f, 0.0f, 0.0f, 1.0f);
    services.startMenuMusic();
    if (m_roadWidget != nullptr) {
        if (!resumed) m_roadWidget->setLimit(m_roadWidget->path().scrollLimit().first);
        m_roadWidget->refreshPlayers();
        if ((hubflags::refresh() & hubflags::ScrollRoad) != 0) m_roadWidget->scrollToCurrentNode();
        const int32_t trophies = services.hasHome() ? services.trophies() : -1;
        // A reveal needs a known earlier count and a rise: 1000 stored and 1030 now starts it,
        // while -1 stored, as on the first visit, doesn't.
        if (!resumed && g_roadTrophies >= 0 && trophies > g_roadTrophies) {
            m_roadWidget->scrollToCurrentNode();
            m_roadWidget->startReveal();
        }
        // A resume leaves the stored count alone, so trophies gained before it still count as a
        // rise at the next full entry.
        if (!resumed) g_roadTrophies = trophies;
    }
    hubflags::clear(hubflags::ScrollRoad);
    m_bar->updateCounters(false);
    m_bar->setMode(m_tab);
    m_flights->start();
    for (TabEntry& entry : m_tabs) {
        if (entry.screen != nullptr) {
            entry.screen->enter(resumed);
        }
    }
    // Turns the tutorial's arena step into an ordinary arena rise from -1 to 0, which the block
    // below picks up in this same call. Setting the previous arena to -1 also makes this test fail
    // next time.
    if (services.hasHome() && services.tutorialStep() == 2 && m_previousArena != -1 &&
        (hubflags::refresh() & hubflags::TutorialArena) != 0) {
        hubflags::raise(hubflags::ArenaRose);
        m_previousArena = -1;
        m_newArena = 0;
    }
    // The arena behind the hub; while a new arena is shown, the old one
    // until the show swaps the level.
    int32_t backgroundArena = services.hasHome() ? std::max(services.arena(), 0) : 0;
    // Waits while another show is running. The flag is cleared before anything else, so one rise
    // starts one show.
    if (m_arenaPhase == 0 && (hubflags::refresh() & hubflags::ArenaRose) != 0) {
        hubflags::clear(hubflags::ArenaRose);
        if (m_previousArena != m_newArena) {
            services.setReachedArena(m_newArena);
            // Arenas past the last shown one get no show and the chrome stays, but the arena is
            // still recorded as reached and the event reported.
            if (m_newArena <= LastShownArena) {
                setArenaPhase(1);
                hideChrome(true);
            }
            services.reportEvent("Reached Land", std::to_string(m_newArena));
        }
        backgroundArena = m_previousArena;
    }
    m_background.start(0, backgroundArena, "menu");
    // onShow() belongs to a full entry; on a resume the tab was not hidden through onHide(), so it
    // isn't shown again.
    if (!resumed) {
        if (ScreenStateI* screen = m_tabs[m_tab].screen) {
            screen->onShow(0);
        }
    }
}

void StateMain::exit(bool removed)
{
    // With the remembered flag at 1 the background is neither stopped nor is the keep request used
    // up; the screens still get their exit() below.
    if (f::StateMachine::rememberedFlag() != 1) {
        if (g_keepBackground) {
            // The matchmaking state draws the background the request kept.
            g_keepBackground = false;
        } else {
            m_background.stop();
        }
    }
    for (TabEntry& entry : m_tabs) {
        if (entry.screen != nullptr) {
            entry.screen->exit(removed);
        }
    }
}

void StateMain::layoutStrip()
{
    // The screen may get its size after the states loaded (a window laid out
    // later): the strip and its pages follow the UI width.
    const float w = f::g_screenMetrics.uiWidth;
    const float h = f::g_screenMetrics.uiHeight;
    // update() and enter() compare this width with the current UI width to notice a resize and lay
    // out again.
    m_pageWidth = w;
    m_strip.y = h * 0.5f;
    m_strip.w = 12.0f * w;
    m_strip.h = h;
    for (int32_t i = 0; i < TabCount; ++i) {
        if (f::UINode* page = m_tabs[i].page) {
            page->w = w;
            page->x = static_cast<float>(i) * w;
        }
    }
    if (m_road != nullptr) {
        m_road->x = 2.0f * w;
        m_road->w = w;
        m_road->h = h;
    }
    // Page i is centred at i * w on the strip, so this puts the current page's centre in the
    // middle of the screen. With w = 1000 and tab 2, the strip goes to 500 - 2000 = -1500.
    m_strip.x = w * 0.5f - static_cast<float>(m_tab) * w;
    // Setting all three together ends any slide in progress; a target worked out from the old
    // width would leave the strip between pages.
    m_scrollDown = m_scrollCurrent = m_scrollTarget = m_strip.x;
    placeMainTopNode();
}

float StateMain::updateBackground(bool blur, float dt)
{
    if (blur) {
        // The blur stays between 0 and 1 and takes about a third of a second either way: 3 per
        // second, so a 0.1 s frame moves it by 0.3.
        m_blur = std::min(1.0f, m_blur + 3.0f * dt);
    } else {
        m_blur -= 3.0f * dt;
        if (m_blur < 0.0f) {
            m_blur = 0.0f;
        }
    }
    if (m_background.started()) {
        PostEffectTarget& post = *worldPostTarget();
        post.setBlurAmount(m_blur);
        if (blur) {
            // The effect is switched on as soon as a blur is wanted but switched off only when the
            // amount is back to 0, so the fade-out stays visible.
            post.setEffect(3);
        } else if (m_blur <= 0.0f) {
            post.setEffect(0);
        }
    }
    // Gives the distance scrolled from page 0, which is tab * width at rest: 2000 for tab 2 at
    // width 1000.
    const float scroll = f::g_screenMetrics.uiWidth * 0.5f - m_scrollCurrent;
    m_background.update(dt, scroll, 0.0f);
    return scroll;
}

void StateMain::update(float dt)
{
    if (m_pageWidth != f::g_screenMetrics.uiWidth) {
        layoutStrip();
    }
    if (f::UIAnimList* list = screenServices().animList()) {
        list->update(dt);
    }
    // The remaining distance shrinks by a factor of 0.0001^dt, so the easing doesn't depend on the
    // frame rate: after 0.25 s a tenth is left, after 0.5 s a hundredth. The clamp limits one
    // frame to 1000 units.
    const float step = std::clamp((m_scrollTarget - m_scrollCurrent) * (1.0f - std::pow(0.0001f, dt)), -1000.0f,
                                  1000.0f);
    m_scrollCurrent += step;
    m_strip.x = m_scrollCurrent;
    if (ScreenStateI* screen = m_tabs[m_tab].screen) {
        screen->update(dt);
    }
    // Must come after the scroll step, because the panel's place is worked out from the new scroll
    // position.
    placeMainTopNode();
    if (m_roadWidget != nullptr) {
        m_roadWidget->update(dt);
        // Once the road draws it shows through the main page's backdrop.
        if (m_tabs[MainTab].page != nullptr && m_roadWidget->path().drewNodes()) {
            if (f::UINode* backdrop = m_tabs[MainTab].page->findChild("BG", false)) {
                backdrop->flags |= f::UINode::Hidden;
            }
        }
    }
    m_nav->update(dt);
    if (screenServices().takeResourceBarRefresh()) {
        m_bar->updateCounters(false);
    }
    m_bar->update(dt);
    m_flights->update(dt);
    updateBackground(m_tab != MainTab, dt);
    StateMenuPopupGems::updateQueue(dt);
    // Everything above keeps moving during a transition. The arena sequence, the gains and the
    // flag steps wait until it is over.
    if (f::StateMachine::isTransitioning()) {
        return;
    }
    if (updateArenaSequence(dt) != 0) {
        return;
    }
    // Gains launch only once transitions and the arena sequence are done.
    resourceFlyIn().update(dt);
    runFlagSteps(dt);
}

bool StateMain::tutorialLocksTab() const
{
    return tabLocked(m_tab);
}

bool StateMain::tabLocked(int32_t tab) const
{
    ScreenServices& services = screenServices();
    // Until the tutorial is complete, tabs 1 and 2 stay usable and the rest are locked. Without
    // home data nothing is locked.
    return services.hasHome() && !services.tutorialComplete() && (tab == 0 || tab == 3 || tab == 4 || tab == 5);
}

void StateMain::render()
{
    if (screenServices().nextStepIsBattle()) {
        return;
    }
    m_background.render();
    const float w = f::g_screenMetrics.uiWidth;
    const float h = f::g_screenMetrics.uiHeight;
    // The draw order is the layering: strip, current screen, bars, dimming, locked overlay,
    // flights. Whatever is drawn here must stay between begin() and end().
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::UINode::render(&m_strip, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    if (ScreenStateI* screen = m_tabs[m_tab].screen) {
        screen->render();
    }
    f::UINode::render(&m_root, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::UINode::render(&m_navRoot, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    const bool locked = tutorialLocksTab();
    if (locked) {
        // The dimming changes by 0.05 per drawn frame, not by elapsed time. After a move to an
        // unlocked tab it fades out, while the overlay text disappears at once.
        m_lockAlpha = std::min(MenuState::DimmingAlpha, m_lockAlpha + 0.05f);
    } else if (m_lockAlpha > 0.0f) {
        m_lockAlpha = std::max(0.0f, m_lockAlpha - 0.05f);
    }
    if (locked || m_lockAlpha > 0.0f) {
        f::Draw2D::drawRect(f::Vector3{w * 0.5f, h * 0.5f, 0.0f}, f::Size2{w, h},
                            f::Color{0.0f, 0.0f, 0.0f, m_lockAlpha});
    }
    if (locked) {
        f::UINode::render(&m_locked, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    }
    m_flights->draw();
    f::Draw2D::end();
}

void StateMain::selectTab(int32_t tab)
{
    // m_tabLocked refuses the change silently, so callers such as touchUp() must settle the strip
    // on the tab that is still current.
    if (tab < 0 || tab >= TabCount || m_tabLocked) {
        return;
    }
    ScreenServices& services = screenServices();
    // The tab's badges count as seen before it shows.
    switch (tab) {
        case 0: m_nav->onShopOpened(); break;
        case 3: m_nav->onSocialOpened(); break;
        case 4: m_nav->onChallengesOpened(); break;
        case 5: m_nav->onReplaysOpened(); break;
        default: break;
    }
    // The leaving screen's onHide() result is passed to the next screen's onShow(), so the hide
    // must come first; it is 0 if there was no screen to hide. Both calls run while m_tab still
    // names the old tab.
    int32_t handed = 0;
    if (ScreenStateI* screen = m_tabs[m_tab].screen) {
        handed = screen->onHide();
    }
    if (ScreenStateI* screen = m_tabs[tab].screen) {
        screen->onShow(handed);
    }
    services.playSound(TabSound, 1.0f);
    m_tab = tab;
    m_dragMode = 1;
    targetTab(tab);
    m_nav->select(tab);
    m_bar->setMode(tab);
    // The layout's TEXT node may be either of two kinds. If it wasn't found, both casts give null
    // and the text is skipped.
    if (auto* text = dynamic_cast<f::UINodeItemTextArea*>(m_lockText)) {
        text->setText(Localization::getTextByIndex(lockTextIndex(tab)).c_str());
    } else if (auto* label = dynamic_cast<f::UINodeItemText*>(m_lockText)) {
        label->setText(Localization::getTextByIndex(lockTextIndex(tab)).c_str());
    }
}

float StateMain::tabScrollPosition(int32_t tab) const
{
    return f::g_screenMetrics.uiWidth * 0.5f - static_cast<float>(tab) * m_pageWidth;
}

void StateMain::targetTab(int32_t tab)
{
    // Starts the slide from where the strip is drawn now, so a change of tab in the middle of a
    // slide or drag doesn't jump.
    m_scrollCurrent = m_strip.x;
    m_scrollTarget = tabScrollPosition(tab);
}

// Gives touches back to the hub and slides the strip to the current tab, whatever offset the drag
// had left it at.
void StateMain::endDeckDrag()
{
    m_touchOwner = nullptr;
    m_dragMode = 1;
    targetTab(m_tab);
}

void StateMain::touchDown(int32_t id, int32_t x, int32_t y, float pressure)
{
    if (m_touchOwner != nullptr) {
        const float k = f::g_screenMetrics.uiScale;
        // The owner may decline a new touch, which then goes through the hub's normal handling.
        if (m_touchOwner->ownerTouchDown(id, static_cast<float>(x) * k, static_cast<float>(y) * k)) {
            return;
        }
    }
    // A node still holding an earlier touch is cancelled, so the new touch can't complete its
    // press.
    if (f::UINode::capturedNode != nullptr) {
        f::UINode::capturedNode->touchCancel(id, 0.0f, 0.0f);
        f::UINode::capturedNode = nullptr;
    }
    m_trackedTouch = id;
    m_touchActive = 1;
    // 0 means the direction is undecided, 1 that the strip follows the finger, and 2 that it
    // doesn't, because the move is vertical or a bar took the touch.
    m_dragMode = 0;
    const float k = f::g_screenMetrics.uiScale;
    m_down[0] = m_current[0] = m_previous[0] = static_cast<float>(x) * k;
    m_down[1] = m_current[1] = m_previous[1] = static_cast<float>(y) * k;
    // Holds the strip where it is: with the target equal to the current position, update() has
    // nothing left to ease.
    m_scrollDown = m_scrollTarget = m_strip.x;
    if (UIInput::touchDown(&m_navRoot, id, x, y, false, pressure)) {
        m_dragMode = 2;
        return;
    }
    // On a locked tab the resource bar and the pages get no touches. The navigation bar was tried
    // before this, and the mode stays 0, so the player can still leave by button or swipe.
    if (!tutorialLocksTab()) {
        if (UIInput::touchDown(&m_root, id, x, y, false, pressure)) {
            m_dragMode = 2;
            return;
        }
        // The result isn't used: a touch that began on a page's node leaves the mode at 0 and can
        // still turn into a swipe.
        UIInput::touchDown(&m_strip, id, x, y, false, pressure);
    }
}

void StateMain::touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure)
{
    if (m_touchOwner != nullptr) {
        const float k = f::g_screenMetrics.uiScale;
        m_touchOwner->ownerTouchMove(id, static_cast<float>(x) * k, static_cast<float>(y) * k);
        return;
    }
    if (id != m_trackedTouch) {
        return;
    }
    if (m_tabLocked) {
        // While tab changes are blocked, a drag moves the target by at most one pixel per event,
        // so the strip barely gives.
        dx = std::clamp(dx, -1, 1);
    }
    const bool taken = UIInput::touchMove(id, x, y, dx, dy, pressure);
    const float k = f::g_screenMetrics.uiScale;
    m_previous[0] = m_current[0];
    m_previous[1] = m_current[1];
    m_current[0] = static_cast<float>(x) * k;
    m_current[1] = static_cast<float>(y) * k;
    if (m_dragMode == 0) {
        // Sideways movement is tested first, so a diagonal move that passes the limit both ways in
        // one event becomes a swipe. The node under the finger is then cancelled, or lifting the
        // finger would press it.
        if (std::fabs(m_current[0] - m_down[0]) > DragDecision) {
            if (f::UINode::capturedNode != nullptr) {
                f::UINode::capturedNode->touchCancel(id, m_current[0], m_current[1]);
                f::UINode::capturedNode = nullptr;
            }
            m_dragMode = 1;
        } else if (std::fabs(m_current[1] - m_down[1]) > DragDecision) {
            m_dragMode = 2;
        }
    }
    if (m_dragMode == 1) {
        // Moves the target rather than the strip; update() eases the strip after it, so it trails
        // the finger slightly.
        m_scrollTarget += static_cast<float>(dx) * k;
    } else if (m_dragMode == 2 && !taken && tabTakesTouches()) {
        // A settled vertical move no node took is the shop's or the
        // replays' own.
        m_tabs[m_tab].screen->touchMove(id, x, y, dx, dy, pressure);
    }
}

bool StateMain::tabTakesTouches() const
{
    return (m_tab == 0 || m_tab == 5) && m_tabs[m_tab].screen != nullptr;
}

void StateMain::touchUp(int32_t id, int32_t x, int32_t y)
{
    // Cleared before the early returns, so a release passed to the owner or from an untracked
    // finger also ends the active state.
    m_touchActive = 0;
    if (m_touchOwner != nullptr) {
        const float k = f::g_screenMetrics.uiScale;
        m_touchOwner->ownerTouchUp(id, static_cast<float>(x) * k, static_cast<float>(y) * k);
        return;
    }
    if (id != m_trackedTouch) {
        return;
    }
    // Only a plain tap that no node took is the tab's own (the shop's and
    // the battle log's tips change on it), not a button press or a scroll.
    if (!UIInput::touchUp(id, x, y) && m_dragMode == 0 && tabTakesTouches()) {
        m_tabs[m_tab].screen->touchUp(id, x, y);
    }
    if (m_dragMode == 1) {
        int32_t tab = m_tab;
        const float moved = m_down[0] - m_current[0];
        // A swipe needs both the distance and a last movement in the same direction, so pulling
        // back before release cancels it. Down at 600, then 410, then 400 gives moved = 200 still
        // heading left: the next tab, if 200 exceeds SwipeDistance.
        if (moved > SwipeDistance && m_current[0] < m_previous[0]) {
            ++tab;
        } else if (moved < -SwipeDistance && m_current[0] > m_previous[0]) {
            --tab;
        }
        if (tab != m_tab && tab >= 0 && tab < TabCount) {
            selectTab(tab);
        }
        m_dragMode = 1;
        // Also covers a swipe that was too short, went past the first or last tab, or was refused
        // by selectTab(): the strip slides back to the current page.
        targetTab(m_tab);
    }
}

void StateMain::onEnterBackground()
{
    if (ScreenStateI* screen = m_tabs[m_tab].screen) {
        screen->onEnterBackground();
    }
}

void StateMain::onEnterForeground()
{
    if (ScreenStateI* screen = m_tabs[m_tab].screen) {
        screen->onEnterForeground();
    }
}

void StateMain::unloadProgressTextures()
{
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            // Covers the 4 by 4 grid of names from world_0_0 to world_3_3.
            const std::string name = "/gfx/progress/world_" + std::to_string(i) + "_" + std::to_string(j) + ".png";
            f::GfxCache::unloadTextureByName(name.c_str());
        }
    }
}

f::UINode* StateMain::mainTopNode() const
{
    const auto* main = dynamic_cast<const ScreenMain*>(m_tabs[MainTab].screen);
    // Null when the factory made some other kind of main screen; callers then leave the panel out.
    return main != nullptr ? main->crownPanel() : nullptr;
}

// With the strip resting on the main page the panel stands near its right
// edge; it slides to the clan page's left edge as the strip scrolls there.
void StateMain::placeMainTopNode()
{
    f::UINode* top = mainTopNode();
    if (top == nullptr) {
        return;
    }
    const float width = f::g_screenMetrics.uiWidth;
    const float inset = std::max(f::DeviceProfile::safeAreaLeft, f::DeviceProfile::safeAreaRight);
    const float shown = width * 0.5f - m_scrollCurrent;
    // The inset counts twice: once to undo the shift away from the main page's right edge, once to
    // clear the clan page's left edge.
    const float travel = 330.0f + 2.0f * inset;
    float slide = 0.0f;
    if (shown > 3.0f * width) {
        slide = travel;
    } else if (shown >= 2.0f * width) {
        slide = travel * (shown - 2.0f * width) / width;
    }
    const float pageWidth = m_tabs[MainTab].page != nullptr ? m_tabs[MainTab].page->w : width;
    // With width 1000 and no inset, x is 2300 at rest, 200 inside the main page's right edge at
    // 2500. Halfway to tab 3 it is 2465, and from tab 3 on 2630, 130 inside the clan page.
    top->x = 2.0f * width - 200.0f - inset + slide + pageWidth * 0.5f;
}

void StateMain::hideChrome(bool atOnce)
{
    f::UIAnimList* list = screenServices().animList();
    if (list == nullptr) {
        return;
    }
    // showChrome() lists the same nodes, and the two must stay in step, or a part hidden here
    // would not be brought back. The crown panel is left out on tab 3, where it stands on the clan
    // page.
    const struct {
        f::UINode* node;
        int32_t type;
    } chrome[] = {{m_tabs[MainTab].page, f::UIAnimList::SlideBottom},
                  {m_navRoot.findChild("NAVBAR", false), f::UIAnimList::SlideBottom},
                  {m_road, f::UIAnimList::SlideBottom},
                  {m_tab != 3 ? mainTopNode() : nullptr, f::UIAnimList::SlideTop},
                  {m_root.findChild("RESOURCEBAR", false), f::UIAnimList::SlideTop},
                  {m_root.findChild("SIDEBAR", false), f::UIAnimList::SlideTop}};
    for (const auto& part : chrome) {
        if (part.node != nullptr) {
            list->add(part.node, part.type, atOnce, 0.0f);
            list->play(part.node, false, atOnce ? 2.0f : 0.0f);
        }
    }
}

void StateMain::showChrome(bool atOnce)
{
    f::UIAnimList* list = screenServices().animList();
    if (list == nullptr) {
        return;
    }
    f::UINode* chrome[] = {m_tabs[MainTab].page, m_navRoot.findChild("NAVBAR", false), m_road,
                           m_tab != 3 ? mainTopNode() : nullptr, m_root.findChild("RESOURCEBAR", false),
                           m_root.findChild("SIDEBAR", false)};
    for (f::UINode* node : chrome) {
        if (node == nullptr) {
            continue;
        }
        if (atOnce) {
            // At once means dropping the node's animation entry altogether instead of playing it.
            list->remove(node, true);
        } else {
            list->play(node, true, 0.0f);
        }
    }
}

}  // namespace kv
