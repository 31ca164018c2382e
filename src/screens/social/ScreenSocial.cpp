/*
 * Runs the clan tab: a clan page with the message stream, its buttons and the clan chest panel,
 * and a search page with a list of joinable clans. loadIntoParent finds and sizes the layout nodes
 * and must run before the rest has anything to show; enter and exit hold the timer texture, and
 * unload gives back whatever is left. Server answers only store data and raise m_chestRefresh or a
 * shared flag, and update, called per frame, turns these into redraws. Chest records pass through
 * storeClanChest into m_chest, then refreshClanChest derives the level and progress, and
 * updateChestTimer draws the bar and countdown from those. selectedSocialEntry, non-zero while the
 * player's own challenge is open, switches buttons, tab lock and header taps together.
 */
#include "screens/social/ScreenSocial.h"

#include <algorithm>
#include <string>

#include "battle/common/BattleStats.h"
#include "engine/gfx/GfxCache.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UILayoutLoader.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/TimeSpan.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/chests/LogicClientHome.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/social/SocialReceivers.h"
#include "online/web/WebProfile.h"
#include "platform/analytics/Analytics.h"
#include "platform/device/DeviceProfile.h"
#include "platform/input/ScriptMarks.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceFlyIn.h"
#include "screens/bars/BarNodes.h"
#include "screens/main/ChestManager.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"
#include "online/social/ClanData.h"
#include "visual/menu/ChestModels.h"
#include "visual/menu/UINodeItemChest.h"
#include "screens/social/UISocialFriendlyBattle.h"

namespace kv {

namespace {

// Resource id given to resourceFlyIn both when crowns are sent flying and when pending ones are
// counted. The two uses must agree, or points would show before their crowns land.
constexpr int32_t kClanCrowns = 5;
constexpr int32_t kSoundClick = 168;
constexpr int32_t kSoundChestClaim = 138;
constexpr int32_t kSoundTooltip = 73;
// The kText values are indexes passed to textByIndex, so each has to match its row in the text
// table.
constexpr int32_t kTextRequestWait = 995;
constexpr int32_t kTextChestNoLevel = 909;
constexpr int32_t kTextChestNoClan = 1776;
constexpr int32_t kTextChestPreview = 1778;
constexpr int32_t kTextChestClaimed = 1100;
constexpr int32_t kTextChestComplete = 1101;
constexpr int32_t kTextChestPoints = 1684;
constexpr int32_t kTextChestWait = 1685;
constexpr int32_t kTextChestEnds = 851;
constexpr int32_t kTextChestStarts = 852;
constexpr int32_t kClanChestType = 14;
constexpr int32_t kClanChestVariant = 11;
// Node flag bits for the two-player button. The grey bit also acts as a gate: updateGlow leaves
// the button alone while it is set.
constexpr uint32_t kTeamGrey = 0x200;
constexpr uint32_t kGlow = 0x800;
constexpr const char* kTimerGradient = "/gfx/ui/timergradient.png";
constexpr const char* kGlowTexture = "/gfx/button_glow_01.png";
// State ids handed to pushState by the button handlers below.
constexpr int32_t kStateClanInfo = 14;
constexpr int32_t kStateClanSearch = 16;
constexpr int32_t kStateSelectUnit = 25;
constexpr const char* kMarkChallengeOpen = "clan challenge open";
constexpr const char* kMarkChallengeEnded = "clan challenge ended";
constexpr int32_t kStateTeamType = 66;

// Set once a page is loaded and cleared by unload or the destructor, so instance() returns null
// outside that span. Both clear it only if it still points at themselves, which keeps a newer
// screen registered when an older one goes away later.
ScreenSocial* g_social = nullptr;

// The one clock for chest deadlines: storeClanChest adds seconds left to it and updateChestTimer
// subtracts it again, so both must keep using this function.
int64_t socialNow() { return f::uiHost().wallClockSeconds(); }

const LogicClientAvatar* avatar()
{
    LogicGameHome* game = socialnodes::home();
    return game != nullptr ? game->getAvatar() : nullptr;
}

bool tutorialDone() { return screenServices().tutorialComplete(); }

// Skips a null node, so a layout without a given button simply has no handler for it. The handler
// is called with event codes and has to pick out the one it wants, which is why the button methods
// start by testing for Up. Each call creates a new functor.
template <class Owner>
void bindAlways(f::UINode* node, Owner* owner, void (Owner::*method)(f::UINode*, int32_t, void*))
{
    if (node != nullptr) {
        node->flags |= f::UINode::NoPressScale | f::UINode::Touchable;
        node->setListener(new f::UIFunctor<Owner>(owner, method));
    }
}

// Server values kept to what the panel can show.
int32_t clampCount(int32_t value) { return std::clamp(value, 0, 1 << 30); }

}  // namespace

ScreenSocial* ScreenSocial::instance() { return g_social; }

ScreenSocial::ScreenSocial() = default;

ScreenSocial::~ScreenSocial()
{
    m_rowHolder.removeAllChildren(true, true);
    if (g_social == this) {
        g_social = nullptr;
    }
}

void ScreenSocial::loadIntoParent(f::UINode* page, float)
{
    // Registered before the null check, so even a screen without a page receives
    // onClanSettingsChanged until unload clears the listeners.
    addClanSettingsListener(this);
    m_root = page;
    if (page == nullptr) {
        return;
    }
    g_social = this;
    m_timelineNode = mainnodes::find(page, "TIMELINE");
    f::UINode* buttons = mainnodes::find(page, "BUTTONS");
    f::UINode* content = mainnodes::find(m_timelineNode, "CONTENT");
    m_timeline.load(m_timelineNode, this);

    m_header = mainnodes::find(page, "SOCIAL_HEADER");
    bindAlways(m_header, this, &ScreenSocial::onHeader);
    m_inClan = mainnodes::find(m_header, "IN_CLAN");
    m_outClan = mainnodes::find(m_header, "OUT_CLAN");
    m_players = mainnodes::find(m_header, "PLAYERS");
    m_trophies = mainnodes::find(m_header, "TROPHIES");
    m_noClan = mainnodes::find(page, "NO_TRIBE_BASE");

    m_say = mainnodes::find(page, "BUTTON_SAY");
    bindAlways(m_say, this, &ScreenSocial::onSay);
    m_request = mainnodes::find(page, "NODE_REQUEST");
    bindAlways(mainnodes::find(m_request, "BUTTON_REQUEST"), this, &ScreenSocial::onRequest);
    m_friendly = mainnodes::find(page, "BUTTON_FRIENDLY");
    bindAlways(m_friendly, this, &ScreenSocial::onFriendly);
    // The join button shown to players without a clan and the find button of the stream share one
    // handler.
    bindAlways(mainnodes::find(page, "BUTTON_JOIN"), this, &ScreenSocial::onFind);
    bindAlways(mainnodes::find(page, "BUTTON_CREATE"), this, &ScreenSocial::onCreate);
    m_find = mainnodes::find(page, "BUTTON_FIND");
    bindAlways(m_find, this, &ScreenSocial::onFind);
    m_requestTimerBg = mainnodes::find(m_request, "REQUEST_TIMERBG");

    m_list = dynamic_cast<f::UINodeItemList*>(mainnodes::find(page, "CONTENTS"));
    // Emptied first so that a second load leaves a single template row in the holder. drawItem
    // draws every list row with that one template.
    m_rowHolder.removeAllChildren(true, true);
    std::string rowError;
    f::UILayoutLoader::loadFile("/ui/menu/clan/itemClanSearch.txt", &m_rowHolder, true, &rowError);
    setupSearchList();

    // The stream and its buttons take the height the header leaves.
    const float height = f::g_screenMetrics.uiHeight > 0.0f ? f::g_screenMetrics.uiHeight : 750.0f;
    // The part of the screen's top edge to keep free; it is taken off each of the heights set
    // below.
    const float top = f::DeviceProfile::safeAreaTop;
    if (m_timelineNode != nullptr) {
        // With a height of 750 and no safe area the stream gets 602 units. With 40 units of safe
        // area it gets 562.
        m_timelineNode->h = height - 148.0f - top;
        // Position is the node's centre, so a height cut by the safe area would lose half at each
        // end. Moving the centre down by half of it puts the whole loss at the top and leaves the
        // bottom edge in place.
        m_timelineNode->y += top * 0.5f;
    }
    if (content != nullptr) {
        // 32 units shorter than the header leaves: the stream's last rows
        // end above the navigation bar, not under it.
        content->h = height - 270.0f - top;
    }
    if (buttons != nullptr) {
        buttons->h = height - 238.0f - top;
    }
    if (m_list != nullptr) {
        // The joinable clans keep the layout's top and end 10 units above the
        // navigation bar (110 units), whatever the window's height.
        const float listTop = m_list->y - m_list->h * 0.5f;
        const float listBottom = height - 120.0f;
        // Resizes only if more than 100 units remain; otherwise the layout's own size stays. For
        // example, at height 750 the bottom is 630, and a list whose top is at 130 becomes 500
        // high with its centre at 380.
        if (listBottom > listTop + 100.0f) {
            m_list->h = listBottom - listTop;
            m_list->y = (listTop + listBottom) * 0.5f;
        }
    }

    m_team = mainnodes::find(page, "BUT_2V2");
    bindAlways(m_team, this, &ScreenSocial::onTeam);
    if (m_team != nullptr) {
        // As placed while the clan tab shows.
        const f::Vector3 at = m_team->getWorldPosition();
        // The start point for crowns that onClanChestRefresh sends flying. It is worked out once
        // here, because the page may be off to the side when a record arrives later.
        m_flySource[0] = xWhilePageShows(*m_team, *page);
        m_flySource[1] = at.y;
        m_flySource[2] = at.z;
    }

    m_chestBase = mainnodes::find(page, "CHEST_BASE");
    m_chestAnchor = mainnodes::find(m_chestBase, "CHEST");
    m_statusTotal = mainnodes::find(m_chestBase, "STATUS_TOTAL");
    m_statusBase = mainnodes::find(m_chestBase, "STATUS_BASE");
    m_status = mainnodes::find(m_statusBase, "STATUS");
    m_crowns = mainnodes::find(m_chestBase, "CLAN_GEARS");
    m_chestLevel = mainnodes::find(m_crowns, "CHEST_LEVEL");
    m_openBase = mainnodes::find(m_chestBase, "OPEN_BASE");
    m_timerNode = mainnodes::find(m_chestBase, "TIMENODE");
    m_timerText = mainnodes::find(m_timerNode, "TIME");
    m_timerBg = mainnodes::find(m_timerNode, "TIMERBG");
    bindAlways(m_chestBase, this, &ScreenSocial::onChest);
    // Hidden until refreshClanChest knows what there is to show.
    mainnodes::show(m_chestBase, false);
}

void ScreenSocial::unload()
{
    m_rowHolder.removeAllChildren(true, true);
    clearClanSettingsListeners();
    m_timeline.unload();
    if (m_chestWidget != nullptr) {
        // The animation is cleared while the pointer is still at hand. The screen then only drops
        // its pointer and does not delete the widget.
        m_chestWidget->clearAnimation();
        m_chestWidget = nullptr;
    }
    // A node must stop pointing at a texture before that texture is released, so here and in exit
    // setShine with null comes before releaseTexture.
    setShine(m_team, nullptr, 0.0f);
    if (m_glowTexture != nullptr) {
        f::GfxCache::releaseTexture(m_glowTexture);
        m_glowTexture = nullptr;
    }
    // Taken at enter; a screen torn down without its exit gives it back here.
    if (m_timerGradient != nullptr) {
        setShine(m_timerBg, nullptr, 0.0f);
        setShine(m_requestTimerBg, nullptr, 0.0f);
        f::GfxCache::releaseTexture(m_timerGradient);
        m_timerGradient = nullptr;
    }
    if (g_social == this) {
        g_social = nullptr;
    }
    m_root = nullptr;
    m_list = nullptr;
}

void ScreenSocial::setupSearchList()
{
    if (m_list == nullptr) {
        return;
    }
    // This screen is the list's provider and supplies row heights and drawing. The row count is
    // read only at this moment, so setup has to run again whenever a new result list is taken, as
    // update does.
    m_list->setProvider(this, screenServices().clanSearchRowCount(), 1, false);
    m_list->gap = 2.0f;
    bindAlways(m_list, this, &ScreenSocial::onRow);
}

float ScreenSocial::getItemHeight(int32_t) { return 70.0f; }

// Fills, places and renders the shared template row at once for a single index. Nothing is kept
// between calls, so whatever differs per row must be set on every call. An index outside the
// current results draws nothing, which covers results that shrink before the list is set up again.
void ScreenSocial::drawItem(int32_t index, const f::Vector3& position, f::Size2, const float*, bool pressed,
                            float scale)
{
    f::UINode* row = m_rowHolder.findChild("ITEM_SEARCH", true);
    if (row == nullptr || index < 0 || index >= screenServices().clanSearchRowCount()) {
        return;
    }
    // The clan search keeps the list and fills its rows.
    // The own clan stands out wherever it is listed.
    const int64_t own = socialnodes::inClan() ? socialnodes::clanId() : -1;
    // A player without a clan compares with -1 and one whose clan id is still 0 matches no row, so
    // rows with an id of 0 are not marked as the own clan.
    const bool ownRow = own != 0 && screenServices().clanSearchRowClanId(index) == own;
    socialnodes::setGrid(row, ownRow ? "AchievementBG:2" : (index % 2 == 0 ? "AchievementBG:0" : "AchievementBG:1"));
    screenServices().fillClanSearchRow(index, row);
    row->x = position.x;
    row->y = position.y;
    row->scale = scale * (pressed ? 0.98f : 1.0f);
    f::UINode::render(row, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

// A fresh entry starts on the clan page and rebuilds the chest panel. A resumed one keeps the page
// the player was on and refreshes it only if that is the clan page.
void ScreenSocial::enter(bool resumed)
{
    UISocialFriendlyBattle::listen();
    m_labelDirty = true;
    // Acquired only when not already held, since enter can run again after an exit that did not
    // remove the screen. That keeps one release for one acquire.
    if (m_timerGradient == nullptr) {
        m_timerGradient = f::GfxCache::acquireTexture(kTimerGradient, 2, false, true);
    }
    if (!resumed) {
        m_page = PageClan;
        refreshPage();
        refreshClanChest(true);
        m_clanReasked = false;
    } else if (m_page == PageClan) {
        refreshPage();
    }
}

// Being covered by another state changes nothing here; the stream, the textures and the open
// challenge entry are let go only when the screen is really removed.
void ScreenSocial::exit(bool removed)
{
    if (!removed) {
        return;
    }
    m_timeline.clear();
    if (m_requestTimerBg != nullptr) {
        m_requestTimerBg->flags &= ~mainnodes::TimerShine;
    }
    for (f::UINode* node : {m_requestTimerBg, m_timerBg}) {
        setShine(node, nullptr, 0.0f);
    }
    if (m_timerGradient != nullptr) {
        f::GfxCache::releaseTexture(m_timerGradient);
        m_timerGradient = nullptr;
    }
    clearSelectedSocialEntry();
}

void ScreenSocial::onShow(int32_t)
{
    screenServices().reportScreenShown("Social");
    refreshHeader();
    m_clanReasked = false;
    m_labelDirty = true;
    if (!screenServices().hasHome()) {
        return;
    }
    // Asks for joinable clans on the first showing and after that only once more than
    // JoinableSeconds have passed, so flicking between tabs does not send a request each time.
    // onLeftClan and onFind ask without this limit.
    if (!socialnodes::inClan()) {
        const uint32_t now = static_cast<uint32_t>(f::uiHost().milliseconds()) / 1000u;
        if (!m_joinableAsked || now - m_lastJoinableAsk > JoinableSeconds) {
            th::Alliance::askForJoinableAlliances();
            m_lastJoinableAsk = now;
            m_joinableAsked = true;
        }
    }
    refreshRequestButton();
    screenServices().setClanRefresh();
}

int32_t ScreenSocial::onHide()
{
    // Saves the newest message time gathered by countUnread as the last seen one. Zero means no
    // message was recorded, and then the saved value must not be overwritten.
    if (m_newestTime != 0) {
        screenServices().setSocialLastSeen(m_newestTime);
        screenServices().saveLocalData();
    }
    return 0;
}

void ScreenSocial::onClanSettingsChanged(int32_t badge)
{
    // Kept as well as drawn, because refreshClanPanel would otherwise put the avatar's badge back
    // on its next run. While it is not -1, it wins over the avatar's badge.
    m_badgeOverride = badge;
    if (auto* icon = dynamic_cast<f::UINodeItemSprite*>(mainnodes::find(mainnodes::find(m_inClan, "BUTTON"), "ICON"))) {
        icon->frame = badge;
    }
}

// Changes page and redraws what depends on it. Clearing m_clanReasked lets an expired chest timer
// ask the server once more.
void ScreenSocial::setPage(int32_t page)
{
    m_page = page;
    refreshPage();
    refreshClanChest(true);
    m_clanReasked = false;
}

void ScreenSocial::leaveSearchMode(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        setPage(PageClan);
    }
}

// The list shows only on the search page. On any other page than the clan page the stream is
// hidden and the work ends; on the clan page refreshClanPanel decides from membership whether the
// stream shows.
void ScreenSocial::refreshPage()
{
    mainnodes::show(m_list, m_page == PageSearch);
    if (m_page != PageClan) {
        mainnodes::show(m_timelineNode, false);
        return;
    }
    refreshClanPanel();
    refreshHeader();
    updateFriendlyBattleButtons();
}

// Switches between two sets of nodes: the stream, its buttons and the clan's header for members,
// the invitation to join for everyone else. Both branches must set the same nodes, or parts of the
// other view would stay up after joining or leaving.
void ScreenSocial::refreshClanPanel()
{
    const LogicClientAvatar* own = avatar();
    // The stream's buttons go with the stream.
    f::UINode* buttons = mainnodes::find(m_root, "BUTTONS");
    if (own != nullptr && own->isInAlliance()) {
        mainnodes::show(buttons, true);
        mainnodes::show(m_noClan, false);
        mainnodes::show(m_timelineNode, true);
        mainnodes::show(m_inClan, true);
        mainnodes::show(m_players, true);
        mainnodes::show(m_trophies, true);
        mainnodes::show(m_outClan, false);
        mainnodes::setText(mainnodes::find(m_inClan, "CLAN_NAME"), own->getAllianceName().c_str());
        if (auto* icon = dynamic_cast<f::UINodeItemSprite*>(mainnodes::find(mainnodes::find(m_inClan, "BUTTON"), "ICON"))) {
            icon->frame = m_badgeOverride != -1 ? m_badgeOverride : own->getAllianceBadge();
        }
        return;
    }
    // Without a clan the stream is emptied and not just hidden, so messages of the former clan
    // cannot reappear after joining another.
    m_timeline.clear();
    mainnodes::show(buttons, false);
    mainnodes::show(m_noClan, true);
    mainnodes::show(m_timelineNode, false);
    mainnodes::show(m_inClan, false);
    mainnodes::show(m_players, false);
    mainnodes::show(m_trophies, false);
    mainnodes::show(m_outClan, true);
}

void ScreenSocial::refreshHeader()
{
    const ClanData& clan = ownClanData();
    mainnodes::setText(mainnodes::find(m_trophies, "TEXT"), formatGroupedNumber(clan.trophies));
    mainnodes::setText(mainnodes::find(m_players, "TEXT"), std::to_string(clanOnlineCount()) + " / " + std::to_string(clan.memberCount));
}

// Brings the buttons, the stream items and the tab lock in line with whether the player's own
// challenge is open. It sets every one of them in both cases, so it can be called at any time and
// any number of times.
void ScreenSocial::updateFriendlyBattleButtons()
{
    ScreenServices& services = screenServices();
    if (selectedSocialEntry() != 0) {
        // The tab is selected before the lock is set further down, so the lock takes hold with
        // this tab showing.
        if (services.currentTab() != Tab) {
            services.selectTab(Tab);
        }
        socialnodes::setGrid(m_friendly, "But:RedSmall");
        socialnodes::setGrid(m_find, "But:GraySmall");
        socialnodes::setTouchable(m_find, false);
        m_timeline.refreshFriendlyItems();
        services.setTabLock(true);
        return;
    }
    socialnodes::setGrid(m_friendly, "But:YellowSmall");
    socialnodes::setGrid(m_find, "But:BlueSmall");
    socialnodes::setTouchable(m_find, true);
    m_timeline.refreshFriendlyItems();
    services.setTabLock(false);
}

// Sets the look and touch state of the request button from the cooldown, and records the result in
// m_requestAvailable. updateRequestTimer compares against that field each frame and calls back
// here when the cooldown starts or ends.
void ScreenSocial::refreshRequestButton()
{
    LogicGameHome* game = socialnodes::home();
    ClientLogic* logic = screenServices().clientLogic();
    if (game == nullptr || logic == nullptr) {
        return;
    }
    const bool epic = screenServices().barValues().canRequestEpic;
    const int32_t cooldown = logic->getSpellRequestCooldownSeconds();
    f::UINode* button = mainnodes::find(m_request, "BUTTON_REQUEST");
    f::UINode* icon = mainnodes::find(button, "ICON");
    f::UINode* notification = mainnodes::find(button, "NOTIFICATION");
    if (icon != nullptr) {
        // Cleared first so an icon that bounced for an epic request stops when the new state does
        // not call for it.
        icon->flags &= ~f::UINode::AnimatedScale;
    }
    if (cooldown >= 1) {
        if (m_requestTimerBg != nullptr) {
            m_requestTimerBg->flags |= mainnodes::TimerShine;
        }
        socialnodes::setGrid(button, "But:GraySmall");
        socialnodes::setTouchable(button, false);
        mainnodes::show(notification, false);
        m_requestAvailable = false;
        return;
    }
    socialnodes::setTouchable(button, true);
    socialnodes::setGrid(button, "But:GreenSmall");
    mainnodes::show(notification, true);
    if (epic && icon != nullptr) {
        icon->flags |= f::UINode::AnimatedScale;
        icon->startScaleAnimation(2, 13, 1, 0.1f, 0.6f, 1.1f, 1.0f, 0.0f);
    }
    m_requestAvailable = true;
}

void ScreenSocial::updateRequestTimer(float dt)
{
    ClientLogic* logic = screenServices().clientLogic();
    // Without a client logic or a home the cooldown counts as 0 and the timer is hidden.
    const int32_t cooldown = logic != nullptr && socialnodes::home() != nullptr ? logic->getSpellRequestCooldownSeconds() : 0;
    f::UINode* timeNode = mainnodes::find(m_request, "TIME_NODE");
    bool available = true;
    if (cooldown <= 0) {
        mainnodes::show(timeNode, false);
        if (m_requestTimerBg != nullptr) {
            m_requestTimerBg->flags &= ~mainnodes::TimerShine;
        }
    } else {
        mainnodes::show(timeNode, true);
        if (m_requestTimerBg != nullptr) {
            m_requestTimerBg->flags |= mainnodes::TimerShine;
        }
        mainnodes::setText(mainnodes::find(timeNode, "TXT_TIMER"), formatTimeSpan(cooldown, true).c_str());
        // The shine runs from 0 to 1 at half a unit per second, so one sweep takes about two
        // seconds before it starts over.
        if (m_requestShine >= 1.0f) {
            m_requestShine = 0.0f;
        }
        m_requestShine += dt * 0.5f;
        setShine(m_requestTimerBg, m_timerGradient, m_requestShine);
        available = false;
    }
    // Redraws the button only on a change. If refreshRequestButton returns early because the home
    // is not there yet, m_requestAvailable keeps its old value and the call is repeated next
    // frame.
    if (available != m_requestAvailable) {
        refreshRequestButton();
    }
}

void ScreenSocial::countUnread(int32_t messageTime, int32_t event)
{
    if (event == 11) {
        return;
    }
    ScreenServices& services = screenServices();
    // Signed 64-bit seconds: a time near 0 must not wrap past every save.
    const int64_t slackened = static_cast<int64_t>(messageTime) - UnreadSlack;
    // With this tab showing, a message counts as read: the unseen count drops to 0 and only the
    // newest time moves on.
    if (services.currentTab() == Tab) {
        services.setSocialUnseen(0);
        // The time moves on only for a message more than UnreadSlack seconds newer than the one
        // noted. The message's own time is then stored, not the reduced one.
        if (slackened > m_newestTime) {
            m_newestTime = messageTime;
        }
        return;
    }
    // On another tab a message counts as unread only if it is later than the saved last seen time
    // by more than the slack. The count stops at UnreadCap.
    if (slackened > services.socialLastSeen()) {
        services.setSocialUnseen(std::min(services.socialUnseen() + 1, UnreadCap));
        if (slackened > m_newestTime) {
            m_newestTime = messageTime;
        }
        services.updateSocialBadge();
    }
}

// The order matters: membership, challenge and clan changes are handled first, then the timers, so
// the stream and the chest already draw the new state in the same frame. Flags raised by server
// answers are lowered here as they are used.
void ScreenSocial::update(float dt)
{
    // A level of -1 means no number has been set yet. The label text is set on ChestModels and not
    // on one widget, so enter and onShow mark it dirty to have it written again.
    if (m_labelDirty && m_labelLevel >= 0) {
        // The number drawn on the chest's lid and beside the crowns.
        ChestModels::setLabelText(std::to_string(m_labelLevel));
        mainnodes::setText(m_chestLevel, std::to_string(m_labelLevel));
        m_labelDirty = false;
    }
    if (f::UINode* info = mainnodes::find(m_inClan, "INFO")) {
        // Just right of the centred name as drawn, 8 apart; the mark's box
        // is its own text, so a left-aligned mark starts where its box does.
        if (const f::UINode* name = mainnodes::find(m_inClan, "CLAN_NAME")) {
            info->w = mainnodes::drawnTextWidth(info);
            // Half the drawn name reaches its right edge, and half the mark's own width moves from
            // its left edge to its centre. A name at 200 that is 80 wide with a mark 10 wide gives
            // 200 + 40 + 8 + 5 = 253.
            info->x = name->x + mainnodes::drawnTextWidth(name) * 0.5f + 8.0f + info->w * 0.5f;
        }
    }
    // Joining or leaving reaches the home first: the page follows it.
    const int32_t member = socialnodes::home() != nullptr ? (socialnodes::inClan() ? 1 : 0) : -1;
    if (member != m_memberSeen) {
        // The value is -1 while there is no home, so the first membership seen after that is only
        // noted. Without this, logging in as a clan member would be handled as having just joined.
        const bool known = m_memberSeen >= 0;
        m_memberSeen = member;
        if (known && member == 1) {
            onJoinedClan();
        } else if (known && member == 0) {
            onLeftClan();
        }
    }
    // The player's own challenge appeared in the stream or ended.
    if (selectedSocialEntry() != m_ownChallengeSeen) {
        m_ownChallengeSeen = selectedSocialEntry();
        updateFriendlyBattleButtons();
        // Scripts wait on the server's answers to the player's challenge.
        const bool open = m_ownChallengeSeen != 0;
        // The opposite mark is lowered before the new one is raised, so a waiting script never
        // finds both up.
        f::ScriptMarks::lower(open ? kMarkChallengeEnded : kMarkChallengeOpen);
        f::ScriptMarks::raise(open ? kMarkChallengeOpen : kMarkChallengeEnded);
    }
    // The clan changed (joined, left, an event): page, header and chest.
    if ((webProfile().flags & WebProfile::FlagClanChanged) != 0) {
        webProfile().flags &= ~WebProfile::FlagClanChanged;
        refreshPage();
        refreshHeader();
        m_chestRefresh = true;
    }
    if (m_page == PageClan) {
        m_timeline.update(dt);
    }
    updateRequestTimer(dt);
    m_refreshDelay -= dt;
    // The delay keeps falling below 0, so normally a refresh runs in the frame that asks for it.
    // After a collect, onChest sets the delay and requests wait until it has run out, still
    // remembered in m_chestRefresh.
    if (m_refreshDelay <= 0.0f && m_chestRefresh) {
        m_chestRefresh = false;
        refreshClanChest(true);
    }
    // The hub runs only the shown tab: the main page's chest slots keep
    // their timers, sounds and refreshes from here.
    chestManager().update(dt);
    updateChestTimer(dt);
    // While crowns are in flight the panel is refreshed again and again, because the points shown
    // leave out the pending ones and rise as they land.
    if (resourceFlyIn().pendingTotal(kClanCrowns) > 0) {
        m_chestRefresh = true;
    }
    // m_teamArmed records whether the two-player button has its handler, so the handler is removed
    // or bound once per change and not every frame.
    if (selectedSocialEntry() != 0 && m_teamArmed) {
        if (m_team != nullptr) {
            m_team->flags |= kTeamGrey;
            m_team->setListener(nullptr);
        }
        m_teamArmed = false;
    } else if (selectedSocialEntry() == 0 && !m_teamArmed) {
        if (m_team != nullptr) {
            m_team->flags &= ~kTeamGrey;
        }
        bindAlways(m_team, this, &ScreenSocial::onTeam);
        m_teamArmed = true;
    }
    int32_t& flags = socialRefreshFlags();
    if ((flags & 0x4) != 0) {
        flags &= ~0x4;
        // The result list is taken first, since setupSearchList reads the row count from it.
        screenServices().takeClanSearchList();
        setupSearchList();
    }
    updateGlow(dt);
}

// Plays one sweep of light over the two-player button in the first second of a cycle of about six
// seconds. A hidden or grey button pauses the cycle, as the time is not advanced.
void ScreenSocial::updateGlow(float dt)
{
    if (m_team == nullptr || !mainnodes::shown(m_team) || (m_team->flags & kTeamGrey) != 0) {
        return;
    }
    m_team->flags |= kGlow;
    m_glowTime += dt;
    float u = m_glowTime - 0.5f;
    // With u running from -0.5 to 0.5 this is a curve from 0 up to 1 at half a second and back to
    // 0 at one second. At 0.25 seconds u is -0.25 and the value is 0.75.
    float alpha = 1.0f - 4.0f * u * u;
    if (m_glowTime > 1.0f) {
        // For the rest of the cycle the flag set above is taken off again, and the values go to a
        // fixed resting point.
        m_team->flags &= ~kGlow;
        u = -0.5f;
        alpha = 1.0f;
    }
    if (m_glowTime > 6.0f) {
        m_glowTime = 0.0f;
    }
    if (m_glowTexture == nullptr) {
        m_glowTexture = f::GfxCache::acquireTexture(kGlowTexture, 2, false, true);
    }
    m_glowOffset = 1.0f - u;
    setShine(m_team, m_glowTexture, m_glowOffset);
    if (auto* grid = dynamic_cast<f::UINodeItem9Grid*>(m_team)) {
        grid->shineColour[0] = grid->shineColour[1] = grid->shineColour[2] = alpha;
        grid->shineColour[3] = 1.0f;
    }
}

// Only 9-grid nodes carry a shine; null and other node types are ignored, so callers need not
// check. The node gets the plain pointer, and the screen remains the holder of the texture.
void ScreenSocial::setShine(f::UINode* node, f::Texture* texture, float offset)
{
    if (auto* grid = dynamic_cast<f::UINodeItem9Grid*>(node)) {
        grid->shineTexture = texture;
        grid->shineOffset = offset;
    }
}

// ---- Buttons -----------------------------------------------------------------

void ScreenSocial::onHeader(f::UINode*, int32_t event, void*)
{
    // Clan details stay closed while the player's own challenge is open, in step with the locked
    // tab and the untouchable find button.
    if (event != f::UIFunctorBase::Up || !tutorialDone() || selectedSocialEntry() != 0) {
        return;
    }
    const int64_t clan = socialnodes::clanId();
    if (socialnodes::inClan() && clan != 0) {
        th::Alliance::askForAllianceData(th::highWord(clan), th::lowWord(clan));
        screenServices().pushState(kStateClanInfo, 1);
    }
}

void ScreenSocial::onSay(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(kSoundClick, 1.0f);
    m_timeline.openChat();
}

void ScreenSocial::onRequest(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    ClientLogic* logic = screenServices().clientLogic();
    // The cooldown is asked again at the moment of the tap, because the button's look dates from
    // the last refresh.
    if (logic != nullptr && socialnodes::home() != nullptr && logic->getSpellRequestCooldownSeconds() <= 0) {
        screenServices().pushState(kStateSelectUnit, 1);
        return;
    }
    socialnodes::toast(socialnodes::textByIndex(kTextRequestWait));
}

void ScreenSocial::onFriendly(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    // The same button cancels an open challenge or opens the choice of a new one. Its look follows
    // in updateFriendlyBattleButtons once the stream's entry has changed.
    if (selectedSocialEntry() != 0) {
        th::Alliance::cancelChallenge();
        return;
    }
    screenServices().playSound(kSoundClick, 1.0f);
    screenServices().openClanFriendlyBattle();
}

void ScreenSocial::onFind(f::UINode* sender, int32_t event, void* extra)
{
    if (event != f::UIFunctorBase::Up || !tutorialDone()) {
        return;
    }
    if (m_page == PageSearch) {
        leaveSearchMode(sender, event, extra);
    } else {
        m_page = PageSearch;
        refreshPage();
        refreshClanChest(true);
        m_clanReasked = false;
        // Asks at once and without the time limit used in onShow, so a player who opens the search
        // gets a new list.
        th::Alliance::askForJoinableAlliances();
    }
    screenServices().pushState(kStateClanSearch, 1);
}

void ScreenSocial::onCreate(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up && tutorialDone()) {
        screenServices().openClanCreate();
    }
}

void ScreenSocial::onTeam(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up && tutorialDone()) {
        screenServices().playSound(kSoundClick, 1.0f);
        screenServices().pushState(kStateTeamType, 1);
    }
}

void ScreenSocial::onRow(f::UINode*, int32_t event, void*)
{
    const auto& list = clanList();
    // For the list, event carries the tapped row's index, not a press code. It is checked against
    // the current results, since those may be fewer than when the rows were set up.
    if (event < 0 || !tutorialDone() || event >= static_cast<int32_t>(list.size())) {
        return;
    }
    screenServices().pushState(kStateClanInfo, 1);
    const int64_t clan = list[static_cast<size_t>(event)].clanId;
    th::Alliance::askForAllianceData(th::highWord(clan), th::lowWord(clan));
}

// ---- Clan status -------------------------------------------------------------

void ScreenSocial::onClanOnlineCount(int32_t)
{
    // The count itself is not used: refreshHeader reads it from clanOnlineCount. A covered header
    // is left alone, and onShow brings it up to date.
    if (screenServices().hubOnTop()) {
        refreshHeader();
    }
}

void ScreenSocial::onJoinedClan()
{
    m_timeline.clear();
    refreshPage();
    const int64_t clan = socialnodes::clanId();
    if (socialnodes::inClan() && clan != 0) {
        th::Alliance::askForAllianceData(th::highWord(clan), th::lowWord(clan));
    }
    refreshHeader();
}

void ScreenSocial::onLeftClan()
{
    m_timeline.clear();
    refreshPage();
    // Left for update to carry out, so a delay still running after a collect is respected.
    m_chestRefresh = true;
    th::Alliance::askForJoinableAlliances();
}

// ---- The clan chest panel ----------------------------------------------------

void ScreenSocial::reportChest(int32_t state, int32_t level)
{
    m_chestState = state;
    // refreshClanChest runs often, so an event is logged only when the state or the level changes.
    // An inactive chest is logged once whatever its level.
    if (m_reportedState == state && (m_reportedLevel == level || state == Inactive)) {
        return;
    }
    switch (state) {
        case Available: Analytics::logClanChestAvailable(level); break;
        case Inactive: Analytics::logClanChestInactive(); break;
        case Active: Analytics::logClanChestActive(level); break;
        case Completed: Analytics::logClanChestCompleted(level); break;
        default: break;
    }
    m_reportedState = state;
    m_reportedLevel = level;
}

// Rebuilds the chest panel from the home's crown chest, the stored record and the crowns still in
// flight. It first hides the optional parts and then shows those that apply, so no part of an
// earlier state can linger. An unopened chest from the home comes before the record's state. It
// leaves m_progress, m_range and the level fields for updateChestTimer and onChest.
void ScreenSocial::refreshClanChest(bool animate)
{
    LogicGameHome* game = socialnodes::home();
    LogicClientHome* chests = game != nullptr ? game->getClientHome() : nullptr;
    if (chests == nullptr) {
        return;
    }
    // Created once and kept until unload; later refreshes only change its progress and angle.
    if (m_chestWidget == nullptr && m_chestAnchor != nullptr) {
        m_chestWidget = UINodeItemChest::create(m_chestAnchor, kClanChestVariant, kClanChestType, 0, 0.0f);
    }
    mainnodes::show(m_chestBase, false);
    mainnodes::show(m_openBase, false);
    if (m_openBase != nullptr) {
        m_openBase->flags &= ~f::UINode::AnimatedScale;
    }
    mainnodes::show(m_statusBase, false);
    mainnodes::show(m_crowns, false);
    mainnodes::show(m_chestLevel, false);
    mainnodes::show(m_statusTotal, false);
    mainnodes::setText(m_statusTotal, "");
    mainnodes::show(m_timerNode, true);
    m_timerActive = false;

    // Without a clan the bare, empty chest is shown without a timer. The early return leaves the
    // level fields as they were.
    if (!socialnodes::inClan()) {
        mainnodes::show(m_timerNode, false);
        if (m_chestWidget != nullptr) {
            m_chestWidget->setProgress(false, 0.0f);
            resetChestTurn();
        }
        mainnodes::show(m_chestBase, true);
        return;
    }
    int32_t level = 0;
    int32_t number = 0;
    if (const LogicChest* crown = chests->getClanCrownChest()) {
        level = crown->getLevel();
        // A collected crown chest leaves the home: one that is there is unopened.
        m_collectable = crown->isValid();
        // The level counts from 0 and the number shown to the player from 1, so a crown chest of
        // level 2 reads 3.
        number = level + 1;
    }
    if (m_collectable) {
        mainnodes::show(m_openBase, true);
        if (m_openBase != nullptr) {
            m_openBase->flags |= f::UINode::AnimatedScale;
            m_openBase->startScaleAnimation(2, 13, 1, 0.3f, 0.8f, 1.2f, 1.0f, 0.0f);
        }
        mainnodes::show(m_statusBase, false);
        mainnodes::show(m_timerNode, false);
        mainnodes::show(m_chestBase, true);
        reportChest(Available, number);
        m_progress = 1;
        m_range = 1;
    } else if (!m_chest.valid) {
        m_progress = 0;
        m_range = 10;
    } else {
        // Crowns on their way are not counted yet: with 46 points on record and 6 crowns in flight
        // the panel still shows 40. The floor of 0 covers more crowns in flight than points.
        const int32_t points = std::max(m_chest.record.points - resourceFlyIn().pendingTotal(kClanCrowns), 0);
        if (m_chest.record.state == 0) {
            reportChest(Inactive, number);
            m_progress = 0;
            m_range = 10;
        } else if (m_chest.record.state == 1 || m_chest.record.state == 2) {
            level = LogicStaticData::getClanChestLevel(points);
            int32_t previous = 0;
            int32_t next = 0;
            LogicStaticData::getClanChestLevelRange(points, &previous, &next);
            const int32_t divisor = std::max(m_chest.record.divisor, 1);
            // Each threshold is divided before subtracting, so the counts are whole steps within
            // the current level. With thresholds 10 and 30, divisor 5 and 25 points, the range is
            // 6 - 2 = 4 and the progress 5 - 2 = 3, shown as 3/4.
            int32_t range = next / divisor - previous / divisor;
            int32_t progress = points / divisor - previous / divisor;
            // A flat or missing threshold range counts as full.
            if (range <= 0) {
                // Integer division can flatten a range: thresholds 12 and 14 with divisor 5 both
                // give 2. Setting 1 of 1 reads as full and keeps the range above 0 for the
                // division in updateChestTimer.
                range = 1;
                progress = 1;
            }
            const int32_t shownValue = std::min(range, progress);
            mainnodes::setText(m_status, std::to_string(shownValue) + "/" + std::to_string(range));
            // A filled range replaces the count with a text, which depends on whether the last
            // chest was already claimed.
            if (range <= progress && shownValue > 0) {
                mainnodes::setText(m_status, socialnodes::textByIndex(chests->isLastClanChestClaimed() ? kTextChestClaimed
                                                                              : kTextChestComplete));
            }
            // A positive value is the player's own waiting time in seconds. The progress is then
            // kept off the panel, while updateChestTimer shows the wait instead.
            if (m_chest.record.ownMemberValue <= 0) {
                mainnodes::show(m_statusBase, true);
                mainnodes::show(m_crowns, true);
                // The level the chest stands at, beside the crowns.
                mainnodes::show(m_chestLevel, true);
            }
            number = level + 1;
            reportChest(m_chest.record.state == 2 ? Completed : Active, number);
            m_progress = shownValue;
            m_range = range;
        } else {
            m_progress = 0;
            m_range = 10;
        }
        mainnodes::show(m_chestBase, true);
    }
    if (mainnodes::shown(m_chestBase)) {
        // Only a changed number marks the label, as this runs every frame while crowns fly in.
        if (m_chestWidget != nullptr && number != m_labelLevel) {
            m_labelDirty = true;
            m_labelLevel = number;
        }
        if (m_progress > 0 && animate) {
            resetChestTurn();
        }
        if (m_progress > 0 && animate && m_status != nullptr) {
            m_status->flags |= f::UINode::AnimatedScale;
            m_status->startScaleAnimation(2, 13, 0, 0.1f, 0.5f, 2.0f, 1.0f, 0.0f);
        }
    }
    // The index counts from 0 and goes to the chest preview; the number is the one shown and
    // logged. An inactive chest without a crown chest leaves both at 0.
    m_levelIndex = level;
    m_levelNumber = number;
}

// Brings the chest back to face front when it was held at an angle; one already at 0 is not
// touched.
void ScreenSocial::resetChestTurn()
{
    if (m_chestWidget != nullptr && m_chestWidget->renderer().fixedAngle() != 0.0f) {
        m_chestWidget->renderer().setFixedAngle(0.0f);
        m_chestWidget->renderer().setAngle(0.0f);
    }
}

// Runs every frame and picks the caption, the deadline and the bar's fill by state. An unopened
// chest comes first, then an inactive one, then the player's own wait, and last a chest that is
// active or completed.
void ScreenSocial::updateChestTimer(float dt)
{
    if (!m_chest.valid || !socialnodes::inClan()) {
        return;
    }
    m_timerActive = true;
    const int64_t now = socialNow();
    int64_t remaining = m_chest.chestEnd - now;
    std::string text;
    if (m_collectable) {
        if (m_chestWidget != nullptr) {
            m_chestWidget->setProgress(false, 1.0f);
        }
    } else if (m_chest.record.state == 0) {
        text = socialnodes::textByIndex(kTextChestStarts);
        if (m_chestWidget != nullptr) {
            m_chestWidget->setProgress(false, 0.0f);
        }
    } else if (m_chest.record.ownMemberValue > 0 && m_chest.waitEnd != 0) {
        text = socialnodes::textByIndex(kTextChestWait);
        // The player's own deadline takes the place of the chest's end for both the countdown and
        // the request on expiry.
        remaining = m_chest.waitEnd - now;
        if (m_chestWidget != nullptr) {
            m_chestWidget->setProgress(false, 0.0f);
        }
    } else if (m_chest.record.state == 1 || m_chest.record.state == 2) {
        text = socialnodes::textByIndex(kTextChestEnds);
        float fill = 1.0f;
        // The share is worked out only while no level number has been reached; from 1 upwards the
        // bar stays full.
        if (m_levelNumber <= 0) {
            fill = m_range > 0 ? static_cast<float>(m_progress) / static_cast<float>(m_range) : 1.0f;
            // A nearly full bar is held at three quarters so that it does not look complete: 9 of
            // 10 gives 0.9 and draws as 0.75, while 10 of 10 draws full.
            if (fill >= 0.75f && fill < 0.99f) {
                fill = 0.75f;
            }
            fill = std::clamp(fill, 0.0f, 1.0f);
        }
        if (m_chestWidget != nullptr) {
            m_chestWidget->setProgress(true, fill);
        }
    }
    if (remaining < 0) {
        // An expired deadline asks for new clan data once and not every frame. storeClanChest
        // clears the mark when a record arrives, so the next expiry can ask again.
        if (!m_clanReasked) {
            m_clanReasked = true;
            const int64_t clan = socialnodes::clanId();
            if (clan != 0) {
                th::Alliance::askForAllianceData(th::highWord(clan), th::lowWord(clan));
            }
        }
        remaining = 0;
    }
    // The limit is applied in 64 bits before the cast, so a distant deadline cannot overflow the
    // 32-bit seconds.
    const int32_t seconds = static_cast<int32_t>(std::min<int64_t>(remaining, 1 << 30));
    mainnodes::setText(m_timerText, text + " " + formatTimeSpan(seconds, true).c_str());
    if (m_timerBg != nullptr) {
        m_timerBg->flags |= mainnodes::TimerShine;
    }
    if (m_timerShine >= 1.0f) {
        m_timerShine = 0.0f;
    }
    m_timerShine += dt * 0.5f;
    setShine(m_timerBg, m_timerGradient, m_timerShine);
}

// A tap first tries to collect, and the logic's answer decides, not m_collectable. If nothing was
// collected, a clan member gets the chest preview and anyone else a tooltip.
void ScreenSocial::onChest(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    ClientLogic* logic = screenServices().clientLogic();
    // 1: the collect was accepted and sent.
    if (logic != nullptr && logic->collectClanChest() != 0) {
        // Cleared by hand, because refreshClanChest only updates it when a crown chest is there,
        // and a collected one is gone.
        m_collectable = false;
        // Holds back the refreshes that update would run, so the panel is not rebuilt right after
        // the collect.
        m_refreshDelay = CollectDelay;
        screenServices().playSound(kSoundChestClaim, 1.0f);
        m_chestState = Claimed;
        Analytics::logClanChestClaimed(m_levelNumber);
        // Noted as reported, so the next state counts as a change and is logged even if it equals
        // the one before the claim.
        m_reportedState = Claimed;
        return;
    }
    if (m_chestWidget == nullptr) {
        return;
    }
    // An inactive chest or none on record (level index 0) still previews
    // the first level's chest.
    if (socialnodes::inClan() && m_levelIndex >= 0) {
        ChestConfirmRequest request;
        request.mode = 102;
        // The preview reads kind word, chest type, arena (the level) and boost.
        request.values[0] = LogicStaticData::getClanChestId();
        request.values[1] = kClanChestType;
        request.values[2] = m_levelIndex;
        request.values[3] = 0;
        // A completed chest opens the preview without the explaining text.
        request.text = m_chest.record.state == 2 ? std::string() : socialnodes::textByIndex(kTextChestPreview);
        screenServices().openChestConfirm(request);
        return;
    }
    TooltipRequest tip;
    // On the widget's own node: the tip is drawn even while the chest shows
    // nothing (progress 0).
    tip.at = m_chestAnchor != nullptr ? m_chestAnchor : m_chestWidget;
    tip.text = socialnodes::textByIndex(socialnodes::inClan() ? kTextChestNoLevel : kTextChestNoClan);
    tip.side = 3;
    tip.offset[0] = 0.0f;
    tip.offset[1] = 60.0f;
    tip.closing = 0;
    tip.minSeconds = 1.0f;
    screenServices().showTooltip(tip);
    screenServices().playSound(kSoundTooltip, 1.0f);
}

void ScreenSocial::onOwnClanChest(const th::Alliance::ChestRecord& record)
{
    // A record for another clan is dropped. An id of 0 is ruled out first, or a player without a
    // clan would match a record that names none.
    if (socialnodes::home() == nullptr || !(socialnodes::clanId() != 0 && socialnodes::clanId() == th::joinWords(record.clanHigh, record.clanLow))) {
        return;
    }
    storeClanChest(record, true);
    m_chestRefresh = true;
}

// Takes a chest update sent while the player is in the clan and chooses how to show the gain:
// flying crowns if the player's own total grew, otherwise a banner if the clan's points grew. The
// record is stored in every case.
void ScreenSocial::onClanChestRefresh(const th::Alliance::ChestRecord& record)
{
    if (socialnodes::home() == nullptr) {
        return;
    }
    const int32_t gained = clampCount(record.ownClanCrowns);
    // -1 means the former total is unknown. If the member list cannot supply one either, no crowns
    // fly, since the gain cannot be told.
    int32_t stored = m_chest.valid ? m_chest.record.ownClanCrowns : -1;
    // Without crowns of its own on record, the member list says how many
    // the player had.
    if (gained >= 1 && stored <= 0) {
        const int64_t own = screenServices().accountId();
        if (const ClanMemberData* member = own != 0 ? shownClanData().findMember(own) : nullptr) {
            stored = member->gears;
        }
    }
    if (gained >= 1 && stored >= 0 && stored < gained) {
        // The number flying is the gain, limited to the clan mate bonus plus 3. With 2 stored, 12
        // now and a bonus of 0, three crowns fly and not ten.
        const int32_t flying =
            std::min(gained - stored, std::max(LogicStaticData::getClanChestBonusWithClanMate(), 0) + 3);
        // Added before the refresh is asked for, so the panel already leaves these crowns out when
        // it is next drawn.
        resourceFlyIn().add(kClanCrowns, flying, m_flySource);
        storeClanChest(record, false);
        m_chestRefresh = true;
        return;
    }
    const int32_t points = clampCount(record.points);
    // The banner needs points on both sides, so a first record or a chest starting from 0 does not
    // announce its whole total as a gain. Going from 40 to 46 announces 6.
    if (m_chest.valid && points > m_chest.record.points && points >= 1 && m_chest.record.points >= 1 &&
        screenServices().hubOnTop()) {
        ToastRequest banner;
        banner.style = 7;
        banner.text = socialnodes::replaced(socialnodes::textByIndex(kTextChestPoints), "<count>", std::to_string(points - m_chest.record.points));
        banner.seconds = 4.0f;
        banner.fade = 0.3f;
        screenServices().showToast(banner);
    }
    storeClanChest(record, false);
    m_chestRefresh = true;
}

// The single place where a server record becomes m_chest. withWait says whether the record carries
// the player's own waiting time; if not, the stored wait and its deadline are kept. Counts are
// clamped and seconds left become deadlines on the wall clock.
void ScreenSocial::storeClanChest(const th::Alliance::ChestRecord& record, bool withWait)
{
    const int32_t points = clampCount(record.points);
    // Compared with the stored record before that is overwritten below. The home's logic is told
    // only when the chest, its state or its points differ.
    if (record.present != 0 &&
        (record.chestId != m_chest.record.chestId || record.state != m_chest.record.state ||
         points != m_chest.record.points)) {
        if (ClientLogic* logic = screenServices().clientLogic()) {
            LogicClanChest chest;
            chest.setState(record.state);
            chest.setTl(clampCount(record.timeLeft));
            chest.setNextEventTime(record.nextEventTime);
            chest.setPoints(points);
            chest.setId(record.chestId);
            chest.setStartTime(record.startTime);
            chest.setEndTime(record.endTime);
            chest.setEventTime(record.eventTime);
            // A stored id below 0 means there was no earlier chest, so the first one to arrive
            // does not count as a change of chest.
            const bool newChest = m_chest.record.chestId >= 0 && m_chest.record.chestId != record.chestId;
            logic->updateLastSeenClanCrownChest(chest, newChest);
        }
    }
    const int64_t now = socialNow();
    // A refresh carries no wait: the stored one stays.
    const int32_t wait = m_chest.record.ownMemberValue;
    m_chest.valid = record.present != 0;
    m_chest.record = record;
    m_chest.record.timeLeft = clampCount(record.timeLeft);
    m_chest.record.points = points;
    // Kept at 1 or more, since the progress is worked out by dividing by it.
    m_chest.record.divisor = record.divisor > 0 ? record.divisor : 1;
    m_chest.record.ownClanCrowns = clampCount(record.ownClanCrowns);
    m_chest.record.ownMemberValue = withWait ? std::max(record.ownMemberValue, -1) : wait;
    // Stored as a point in time, so the countdown needs no per-frame bookkeeping: 60 seconds left
    // at 1000 gives 1060, whatever the frame rate.
    m_chest.chestEnd = now + m_chest.record.timeLeft;
    if (withWait) {
        m_chest.waitEnd = m_chest.record.ownMemberValue > 0 ? now + m_chest.record.ownMemberValue : 0;
    }
    m_clanReasked = false;
}

}  // namespace kv
