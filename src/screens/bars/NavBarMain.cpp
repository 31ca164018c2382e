/*
 * Runs the hub's tab bar: it shares the screen width among the tab nodes, moves and tints them as
 * the selection changes, and swaps the main tab for the battle button. After load, select sets
 * targets, rewinds tracks and picks a mode, and update carries these out frame by frame. Badges
 * draw on the services' bar values and the shared navBadges state; they refresh on timers, on
 * popup flags and when a section is opened. Taps go to a callback if one is set, otherwise to the
 * services.
 */
#include "screens/bars/NavBarMain.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "platform/device/DeviceProfile.h"
#include "screens/ScreenServices.h"
#include "screens/bars/BarNodes.h"
#include "screens/bars/ResourceBarMain.h"

namespace kv {

namespace {

// A challenge event runs (for a player above level 3) that was not opened.
bool challengeIsNew(const BarValues& values)
{
    // A negative id means no event runs. Only the id last opened is kept, so the next event with a
    // different id counts as new again.
    return values.runningChallengeEvent >= 0 && values.runningChallengeEvent != navBadges().challengeEventSeen;
}

using bars::setHidden;
using bars::setText;

// Negative because the badge timers count up: a timer set to -10 reaches zero, and refreshes its
// badge, ten seconds later.
constexpr float kBadgeRefreshSeconds = -10.0f;
constexpr uint32_t kShopBadgeRequest = 0x1;
constexpr uint32_t kDeckBadgeRequest = 0x2;

void setColour(f::UINode* node, const f::Ui::ColorDef* colour)
{
    if (node != nullptr && colour != nullptr) {
        node->r = colour->r;
        node->g = colour->g;
        node->b = colour->b;
    }
}

// A null node, or one that is not a sprite, fails the cast and is left alone.
void setSpriteFrame(f::UINode* node, int32_t frame)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        sprite->frame = frame;
    }
}

// A count badge: the number (decimal, "99+" from 100) and the icon frame.
void showCount(f::UINode* badge, int32_t count, int32_t frame)
{
    if (badge == nullptr) {
        return;
    }
    // Zero and negative counts hide the whole badge; its old number stays in the node until a
    // positive count replaces it.
    if (count <= 0) {
        setHidden(badge, true);
        return;
    }
    setHidden(badge, false);
    setText(badge->findChild("NUMBER", false), ResourceBarMain::badgeText(count));
    // Callers pass -1 to keep the icon as it is.
    if (frame >= 0) {
        setSpriteFrame(badge->findChild("ICON", false), frame);
    }
}

}  // namespace

// One state for the whole process, created on first use. It outlives the bar, so what was already
// opened is still known after an unload and a new load.
NavBadges& navBadges()
{
    static NavBadges badges;
    return badges;
}

NavBarMain::NavBarMain() = default;
NavBarMain::~NavBarMain() { unload(); }

float NavBarMain::tabWidth(int32_t tab) const
{
    return tab >= 0 && tab < tabCount() ? m_tabs[static_cast<size_t>(tab)].width : 0.0f;
}

// Null both for an index outside the bar and for a tab whose node the layout did not have.
f::UINode* NavBarMain::tabNode(int32_t tab) const
{
    return tab >= 0 && tab < tabCount() ? m_tabs[static_cast<size_t>(tab)].node : nullptr;
}

f::UINode* NavBarMain::badge(int32_t tab, const char* name) const
{
    f::UINode* node = tabNode(tab);
    return node != nullptr ? node->findChild(name, false) : nullptr;
}

// Starts from a clean bar by unloading first. A null root or fewer than three tabs leaves the bar
// empty, and update then does nothing; measure divides by the tab count less two, so it needs at
// least three.
void NavBarMain::load(f::UINode* root, int32_t count)
{
    unload();
    m_root = root;
    if (root == nullptr || count < 3) {
        return;
    }
    m_tabs.resize(static_cast<size_t>(count));
    m_disabled = f::Ui::findColor("NavBarDisabled");
    m_play = root->findChild("FRAXLE", true);
    if (m_play != nullptr) {
        m_playW = m_play->w;
        m_playH = m_play->h;
        m_play->setListener(new f::UIFunctor<NavBarMain>(this, &NavBarMain::onPlay));
        setHidden(m_play, false);
        m_playY = m_play->y;
    }
    m_mainSelected = true;
    // Needs both the resized tab list and the play button's width, and must run before the loop
    // below hands out widths.
    measure();
    m_bottomInset = f::DeviceProfile::safeAreaBottom;
    for (int32_t i = 0; i < count; ++i) {
        Tab& tab = m_tabs[static_cast<size_t>(i)];
        tab.index = i;
        tab.node = root->findChild(("NAV" + std::to_string(i)).c_str(), true);
        if (tab.node == nullptr) {
            continue;
        }
        tab.tab = tab.node->findChild("TAB", true);
        tab.icon = tab.node->findChild("ICON", true);
        tab.text = tab.node->findChild("TEXT", true);
        if (i == 0 || i == 1 || i == 3 || i == 5) {
            for (const char* name : {"NOTIFICATION", "NOTIFICATION2", "NOTIFICATION_UP"}) {
                setHidden(tab.node->findChild(name, false), true);
            }
        }
        tab.node->setListener(new f::UIFunctor<NavBarMain>(this, &NavBarMain::onTab));
        tab.node->flags |= f::UINode::NoPressScale;
        tab.width = i <= 2 ? m_a : m_narrow;
        // The tab is lifted by the bottom inset while its text is pushed down by the same amount,
        // so the two shifts cancel for the text. tabStep drops the text's shift while the tab is
        // selected.
        tab.node->y -= m_bottomInset;
        if (tab.text != nullptr) {
            tab.textY = tab.text->y;
            tab.text->y += m_bottomInset;
        }
    }
    Tab& main = m_tabs[MainTab];
    main.width += m_extra;
    main.target = main.selection = 1.0f;
    setHidden(main.node, false);
    main.selected = true;
    // The resting height of every tab but the main one comes from tab 0, read after the inset was
    // applied; it is 0 if that node is missing.
    m_restY = m_tabs[0].node != nullptr ? m_tabs[0].node->y : 0.0f;
    m_tab2Y = main.node != nullptr ? main.node->y : 0.0f;
    for (Tab& tab : m_tabs) {
        if (tab.node == nullptr) {
            continue;
        }
        const bool isMain = tab.index == MainTab;
        const float down = isMain ? m_tab2Y : m_restY;
        // Smaller y is higher on screen. The main tab rises to the play button's own height, so
        // the two overlap during the crossfade; the others rise by Rise.
        const float up = isMain ? m_playY : m_restY - Rise;
        tab.rise = std::make_unique<UIAnim>();
        // The tweens write straight into the node's y, so the nodes have to stay alive until
        // unload clears these tracks.
        tab.rise->addTween(new UITweenBasic(0.0f, AnimSeconds, 0, down, up, &tab.node->y));
        tab.fall = std::make_unique<UIAnim>();
        tab.fall->addTween(new UITweenBasic(0.0f, AnimSeconds, 0, up, down, &tab.node->y));
    }
    if (main.node != nullptr) {
        main.node->y = m_playY;
    }
    layout();
    // The tabs start at rest in their resting colours (the selected one
    // white): every track ends at once, so no tab hops on its first frame.
    for (Tab& tab : m_tabs) {
        UIAnim* done = tab.selected ? tab.rise.get() : tab.fall.get();
        if (done != nullptr) {
            done->update(AnimSeconds * 2.0f);
        }
        // A full timer marks the track as finished, so tabStep will not advance it until select
        // sets the timer back to zero.
        tab.riseTimer = AnimSeconds;
    }
    // With a zero step the selection values do not move; the call only writes the colours and text
    // positions that follow from them.
    tabStep(0.0f);
    if (m_play != nullptr && main.node != nullptr) {
        m_play->x = main.node->x;
    }
    m_glow = f::GfxCache::acquireTexture("/gfx/button_glow_01.png", 2, false, true);
    const struct {
        int32_t tab;
        const char* name;
    } hiddenBadges[] = {{0, "SHOP_NOTI_BG"}, {1, "MYPARTY_NOTI_BG"}, {3, "GM_2V2_NOTI_BG"}, {4, "TRIALS_NOTI_BG"}};
    for (const auto& hidden : hiddenBadges) {
        setHidden(badge(hidden.tab, hidden.name), true);
    }
    // Timers at zero are due at once, so the first update fills these badges.
    m_socialTimer = m_replaysTimer = m_challengesTimer = 0.0f;
}

// Clears the tracks before the tabs go, because they point into the nodes. It also drops the tab
// callback, and load calls this, so that callback must be set after load. Mode 3 keeps update from
// moving anything until a selection changes the mode.
void NavBarMain::unload()
{
    for (Tab& tab : m_tabs) {
        for (auto* anim : {tab.rise.get(), tab.fall.get()}) {
            if (anim != nullptr) {
                anim->clear();
            }
        }
    }
    m_tabs.clear();
    if (m_glow != nullptr) {
        f::GfxCache::releaseTexture(m_glow);
        m_glow = nullptr;
    }
    m_root = nullptr;
    m_play = nullptr;
    m_onTab = nullptr;
    m_mode = 3;
}

void NavBarMain::measure()
{
    m_screenW = f::g_screenMetrics.uiWidth;
    // With six tabs the widths fill the screen exactly. For a screen of 1000 and a play button of
    // 280, a wide tab gets 720 / 4 = 180, a narrow one 120 and the selected one 100 extra: 3 * 180
    // + 3 * 120 + 100 = 1000.
    m_a = std::max((m_screenW - m_playW) / static_cast<float>(tabCount() - 2), 0.0f);
    m_narrow = m_a * 0.6666667f;
    m_extra = m_playW - m_a;
}

void NavBarMain::layout()
{
    float x = 0.0f;
    for (Tab& tab : m_tabs) {
        if (tab.node != nullptr) {
            // Nodes are placed by their centre: widths of 180 and 280 put the first two at 90 and
            // 320.
            tab.node->x = x + tab.width * 0.5f;
            tab.node->w = tab.width;
            if (tab.tab != nullptr) {
                // Two units wider than the tab's share, so neighbouring backgrounds overlap
                // slightly.
                tab.tab->w = tab.width + 2.0f;
            }
        }
        // A tab without a node still takes up its width, which keeps the others in their places.
        x += tab.width;
    }
}

// Only prepares the change; update performs it. An index outside the bar is ignored, and choosing
// the selected tab again does not rewind its rise.
void NavBarMain::select(int32_t index)
{
    if (index < 0 || index >= tabCount()) {
        return;
    }
    const bool wasSelected = m_tabs[static_cast<size_t>(index)].selected;
    for (Tab& tab : m_tabs) {
        tab.target = 0.0f;
        tab.riseTimer = 0.0f;
        // Temporary: tabStep, or the resize branch in update, works the width out again from the
        // selection before layout runs.
        tab.width = m_a;
        if (tab.selected && !wasSelected) {
            tab.selected = false;
            if (tab.fall != nullptr) {
                tab.fall->setTime(true, 0.0f);
            }
        }
    }
    Tab& chosen = m_tabs[static_cast<size_t>(index)];
    chosen.target = 1.0f;
    chosen.selected = true;
    if (!wasSelected && chosen.rise != nullptr) {
        chosen.rise->setTime(true, 0.0f);
    }
    const bool toMain = index == MainTab;
    // Entering or leaving the main tab restarts the crossfade from 0, in mode 0 or 1. Moving
    // between two other tabs is mode 2 and swaps no button. Choosing the main tab while it is
    // selected leaves the mode alone.
    if (toMain != m_mainSelected) {
        m_mode = toMain ? 0 : 1;
        m_riseDone = false;
        m_crossfadeDone = false;
        m_crossTarget = 1.0f;
        m_crossCurrent = 0.0f;
    } else if (!toMain) {
        m_mode = 2;
    }
    m_mainSelected = toMain;
}

void NavBarMain::tabStep(float dt)
{
    // The share of the remaining distance kept after dt seconds. It is 0.1 after a quarter of a
    // second at any frame rate, since two short steps multiply to the same factor as one long
    // step.
    const float keep = std::pow(0.0001f, dt);
    for (Tab& tab : m_tabs) {
        tab.selection += (tab.target - tab.selection) * (1.0f - keep);
        // The old tab's selection falls as fast as the new one's grows, so the selections keep
        // adding up to 1 and the total width stays constant during the change.
        tab.width = tab.selection * m_extra + (tab.index <= 2 ? m_a : m_narrow);
        if (tab.tab != nullptr) {
            const float s = tab.selection;
            const f::Ui::ColorDef* off = m_disabled;
            // Blends from the disabled colour to white: a channel of 0.4 at half selection gives
            // 0.5 + 0.5 * 0.4 = 0.7. Without a disabled colour the tab stays white.
            tab.tab->r = s + (1.0f - s) * (off != nullptr ? off->r : 1.0f);
            tab.tab->g = s + (1.0f - s) * (off != nullptr ? off->g : 1.0f);
            tab.tab->b = s + (1.0f - s) * (off != nullptr ? off->b : 1.0f);
        }
        if (tab.selected) {
            if (tab.riseTimer >= AnimSeconds) {
                // Mode 0 waits for this flag before it starts to fade the play button in.
                m_riseDone = true;
            } else {
                // The main tab's clock runs four times as fast, which shortens that wait.
                tab.riseTimer += tab.index == MainTab ? 4.0f * dt : dt;
                if (tab.rise != nullptr) {
                    tab.rise->update(tab.riseTimer);
                }
            }
            if (tab.text != nullptr) {
                tab.text->y = tab.textY;
            }
        } else {
            if (tab.riseTimer < AnimSeconds) {
                tab.riseTimer += dt;
                if (tab.fall != nullptr) {
                    tab.fall->update(tab.riseTimer);
                }
            }
            if (tab.text != nullptr) {
                tab.text->y = tab.textY + m_bottomInset;
            }
        }
    }
}

void NavBarMain::crossfadeStep(float dt)
{
    m_crossCurrent += (m_crossTarget - m_crossCurrent) * (1.0f - std::pow(0.0005f, dt));
    Tab& main = m_tabs[MainTab];
    if (m_mode == 1) {
        setHidden(main.node, false);
        if (m_play != nullptr) {
            // The play button fades at double speed and is hidden once the progress passes 0.45.
            // At 0.46 its alpha is 0.08 and the tab's is 0.92.
            m_play->a = 1.0f - 2.0f * m_crossCurrent;
        }
        if (main.tab != nullptr) {
            main.tab->a = std::min(2.0f * m_crossCurrent, 1.0f);
        }
        if (m_play == nullptr || m_play->a < 0.1f) {
            setHidden(m_play, true);
            m_crossfadeDone = true;
        }
    } else {
        setHidden(m_play, false);
        if (m_play != nullptr) {
            m_play->a = m_crossCurrent;
        }
        const float tabAlpha = 1.0f - m_crossCurrent;
        if (main.tab != nullptr) {
            main.tab->a = tabAlpha;
        }
        // In this direction both fade at single speed, so the main tab is hidden only when the
        // progress passes 0.9.
        if (tabAlpha < 0.1f) {
            setHidden(main.node, true);
            m_crossfadeDone = true;
        }
    }
}

// Sweeps a shine over the play button for the first second of a cycle of about six seconds.
// Leaving the main tab resets the clock, so the sweep starts from its beginning on return.
void NavBarMain::glowStep(float dt)
{
    if (m_play == nullptr || (m_play->flags & f::UINode::Hidden) != 0) {
        return;
    }
    constexpr uint32_t kShine = 0x800;
    float u = -0.5f;
    float brightness = 1.0f;
    if (!m_mainSelected) {
        m_glowTime = 0.0f;
        m_play->flags &= ~kShine;
    } else {
        m_play->flags |= kShine;
        m_glowTime += dt;
        if (m_glowTime <= 1.0f) {
            u = m_glowTime - 0.5f;
            // A parabola that is 0 at both ends of the sweep and 1 in its middle: at 0.25 s u is
            // -0.25 and the brightness 0.75.
            brightness = 1.0f - 4.0f * u * u;
        } else {
            m_play->flags &= ~kShine;
            if (m_glowTime > 6.0f) {
                m_glowTime = 0.0f;
            }
        }
    }
    // The offset runs from 1.5 down to 0.5 during the sweep and rests at 1.5 in between.
    m_glowOffset = 1.0f - u;
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(m_play)) {
        sprite->maskTexture = m_glow;
        sprite->effectVector[0] = m_glowOffset;
        sprite->effectColour[0] = sprite->effectColour[1] = sprite->effectColour[2] = brightness;
        sprite->effectColour[3] = 1.0f;
    }
}

void NavBarMain::update(float dt)
{
    if (m_tabs.empty()) {
        return;
    }
    // measure stores the new width, so this branch runs once for each change of size.
    if (m_screenW != f::g_screenMetrics.uiWidth) {
        // The screen got its size after the hub loaded: the widths follow.
        measure();
        for (Tab& tab : m_tabs) {
            tab.width = tab.selection * m_extra + (tab.index <= 2 ? m_a : m_narrow);
        }
        layout();
        if (m_play != nullptr && m_tabs[MainTab].node != nullptr && m_mainSelected) {
            m_play->x = m_tabs[MainTab].node->x;
        }
    }
    ScreenServices& services = screenServices();
    // The flags are one-shot requests, cleared as they are served so that a badge is not refreshed
    // again on the next frame.
    const uint32_t requests = services.popupFlags();
    if ((requests & kShopBadgeRequest) != 0) {
        services.clearPopupFlags(kShopBadgeRequest);
        refreshShopBadge(false);
    }
    if ((requests & kDeckBadgeRequest) != 0) {
        services.clearPopupFlags(kDeckBadgeRequest);
        refreshDeckBadge();
    }
    m_socialTimer += dt;
    if (m_socialTimer >= 0.0f) {
        refreshSocialBadge(false, false, false);
        m_socialTimer = kBadgeRefreshSeconds;
    }
    m_replaysTimer += dt;
    if (m_replaysTimer >= 0.0f) {
        if (navBadges().replayFeedAvailable) {
            refreshReplaysBadge(false);
            m_replaysTimer = kBadgeRefreshSeconds;
        } else {
            // Without a replay feed the check is repeated after one second instead of ten.
            m_replaysTimer = -1.0f;
        }
    }
    m_challengesTimer += dt;
    if (m_challengesTimer >= 0.0f) {
        const BarValues values = services.barValues();
        refreshChallengesBadge(!values.present || challengeIsNew(values));
        m_challengesTimer = kBadgeRefreshSeconds;
    }
    // Mode 1 fades the play button out first and holds the tabs still until it is gone. Mode 0
    // goes the other way: the main tab rises, then the play button replaces it. In both, layout
    // comes after tabStep because it places the nodes by the new widths.
    switch (m_mode) {
        case 2:
            if (!m_crossfadeDone) {
                crossfadeStep(dt);
            }
            tabStep(dt);
            layout();
            break;
        case 1:
            // Keeps running after the play button is hidden, which takes the main tab's alpha from
            // about 0.9 to full.
            crossfadeStep(dt);
            if (m_crossfadeDone) {
                tabStep(dt);
                layout();
            }
            break;
        case 0:
            tabStep(dt);
            if (m_riseDone) {
                crossfadeStep(dt);
            }
            layout();
            break;
        default:
            break;
    }
    glowStep(dt);
}

void NavBarMain::onTab(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) {
        return;
    }
    const char* name = sender->getName();
    // Checks the characters in order, so a short name is never read past its end. Only one digit
    // is used, NAV4 giving tab 4, so the names must stay within NAV0 to NAV9.
    if (name[0] == '\0' || name[1] == '\0' || name[2] == '\0' || name[3] < '0' || name[3] > '9') {
        return;
    }
    ScreenServices& services = screenServices();
    services.playSound(bars::ClickSound, 1.0f);
    if (m_onTab) {
        m_onTab(name[3] - '0');
    } else {
        services.selectTab(name[3] - '0');
    }
}

void NavBarMain::onPlay(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    if (m_onPlay) {
        m_onPlay();
    } else {
        screenServices().requestBattle(0);
    }
}

void NavBarMain::refreshShopBadge(bool onShop)
{
    ScreenServices& services = screenServices();
    const BarValues values = services.barValues();
    if (!values.present || tabNode(0) == nullptr) {
        return;
    }
    if (!onShop) {
        // The caller can state that the shop is open; otherwise the current tab decides. Either
        // way, both shop badges stay hidden there.
        onShop = services.currentTab() == 0;
    }
    const bool complete = services.tutorialComplete();
    f::UINode* note = badge(0, "NOTIFICATION");
    // The note goes away only when the shop was both seen today and opened according to navBadges;
    // one of the two is not enough.
    if (complete && !onShop && !(values.shopSeenToday && navBadges().shopOpened)) {
        setHidden(note, false);
        if (note != nullptr) {
            setText(note->findChild("NUMBER", false), "1");
        }
    } else {
        setHidden(note, true);
    }
    f::UINode* offer = badge(0, "SHOP_NOTI_BG");
    // Hidden first, then shown again only for an offer whose id is valid and differs from the one
    // last seen.
    setHidden(offer, true);
    if (complete && !onShop && values.specialOfferId >= 0 && values.specialOfferId != navBadges().specialOfferSeen &&
        offer != nullptr) {
        setHidden(offer, false);
        setText(badge(0, "SHOP_NOTI_TEXT"), Localization::getTextByIndex(672).c_str());
        const f::Ui::ColorDef* purple = f::Ui::findColor("Purple");
        setColour(offer, purple);
        setColour(badge(0, "SHOP_NOTI_ARROW"), purple);
        setHidden(badge(0, "SHOP_NOTI_GOLD"), false);
        setHidden(badge(0, "SHOP_NOTI_GEM"), false);
        setHidden(badge(0, "SHOP_NOTI_CARD"), true);
    }
}

void NavBarMain::onShopOpened()
{
    ScreenServices& services = screenServices();
    services.sendShopOpened();
    // Before the tutorial is complete nothing is marked as seen, so the badges can still appear
    // once it is.
    if (services.tutorialComplete()) {
        navBadges().shopOpened = true;
        // Opening the shop shows its offer.
        navBadges().specialOfferSeen = services.barValues().specialOfferId;
    }
    refreshShopBadge(true);
}

void NavBarMain::refreshDeckBadge()
{
    const BarValues values = screenServices().barValues();
    // New cards show a banner without a number; the other two badges show counts.
    setHidden(badge(1, "MYPARTY_NOTI_BG"), values.deckNew <= 0);
    showCount(badge(1, "NOTIFICATION_UP"), values.deckUpgradable, 342);
    showCount(badge(1, "NOTIFICATION2"), values.deckAchieving, -1);
}

// Each argument suppresses one badge regardless of the values; the clan's own badge depends only
// on membership and a valid frame.
void NavBarMain::refreshSocialBadge(bool hideCount, bool hideRequest, bool hide2v2)
{
    ScreenServices& services = screenServices();
    const BarValues values = services.barValues();
    const bool complete = services.tutorialComplete();
    f::UINode* request = badge(3, "NOTIFICATION2");
    if (values.cardRequestReady && complete && values.inClan && !hideRequest) {
        setHidden(request, false);
        if (request != nullptr) {
            setSpriteFrame(request->findChild("ICON", false), values.canRequestEpic ? 217 : 218);
        }
    } else {
        setHidden(request, true);
    }
    // Capping at 100 loses nothing, since the badge reads \"99+\" from there on. Outside a clan or
    // before the tutorial's end the count is 0, which hides it.
    const int32_t count = complete && values.inClan ? std::min(navBadges().socialCount, 100) : 0;
    showCount(badge(3, "NOTIFICATION"), hideCount ? 0 : count, 312);
    setHidden(badge(3, "GM_2V2_NOTI_BG"), navBadges().seen2v2 || hide2v2 || !complete);
    f::UINode* clan = badge(3, "BADGE");
    setHidden(clan, !values.inClan || values.clanBadgeFrame < 0);
    if (values.inClan && values.clanBadgeFrame >= 0) {
        setSpriteFrame(clan, values.clanBadgeFrame);
    }
}

void NavBarMain::onSocialOpened()
{
    NavBadges& state = navBadges();
    state.socialCount = 0;
    if (screenServices().tutorialComplete()) {
        state.seen2v2 = true;
    }
    // The card request badge is not suppressed here, as opening the section does not use up the
    // request.
    refreshSocialBadge(true, false, true);
}

void NavBarMain::refreshReplaysBadge(bool hide)
{
    const NavBadges& state = navBadges();
    int32_t count = std::min(state.replaysCount, 100);
    if (count == 0) {
        // With no counted replays the badge still shows 1 if the section was never opened or the
        // feed's version differs from the one seen, for example 5 against 4.
        count = !state.replaysOpened || state.replayFeedVersion != state.replayFeedSeenVersion ? 1 : 0;
    }
    if (!screenServices().tutorialComplete()) {
        count = 0;
    }
    showCount(badge(5, "NOTIFICATION"), hide ? 0 : count, -1);
}

void NavBarMain::onReplaysOpened()
{
    // The count is cleared in every case, but the section is remembered as opened only after the
    // tutorial.
    NavBadges& state = navBadges();
    state.replaysCount = 0;
    if (screenServices().tutorialComplete()) {
        state.replaysOpened = true;
    }
    refreshReplaysBadge(true);
}

void NavBarMain::refreshChallengesBadge(bool show)
{
    ScreenServices& services = screenServices();
    if (!services.barValues().present) {
        return;
    }
    // The open challenges tab overrides the caller's wish to show the badge.
    if (services.currentTab() == 4) {
        show = false;
    }
    f::UINode* note = badge(4, "TRIALS_NOTI_BG");
    setHidden(note, true);
    if (show && services.tutorialComplete() && note != nullptr) {
        setHidden(note, false);
        const f::Ui::ColorDef* blue = f::Ui::findColor("Blue");
        setColour(note, blue);
        setColour(badge(4, "TRIALS_NOTI_ARR"), blue);
        setHidden(badge(4, "TRIALS_NOTI_ICO"), false);
    }
}

void NavBarMain::onChallengesOpened()
{
    ScreenServices& services = screenServices();
    const BarValues values = services.barValues();
    // Stores and saves only for an event not yet seen, so opening the tab again does not save each
    // time.
    if (values.present && services.tutorialComplete() && challengeIsNew(values)) {
        navBadges().challengeEventSeen = values.runningChallengeEvent;
        services.saveLocalData();
    }
    refreshChallengesBadge(false);
}

}  // namespace kv
