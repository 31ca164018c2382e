/*
 * Drives the replays page: a TV tab and a battle log tab over one list, with a video page or a
 * highlighted replay above the TV list. Records stay in th::ActivityLog, list 0 for the battle log
 * and 1 for the TV, and a single template row is refilled and rendered for each row drawn. Loading
 * caches the layout's nodes; after that onShow picks the tab and asks for lists, and the list
 * callbacks set row count, highlight and empty text. A touch is only recorded when it arrives:
 * drawing the pressed row finds the button under it, and the release acts on that button. The web
 * view is opened over the page by the platform, so the paths that leave the TV area close it.
 */
#include "screens/replays/ScreenReplays.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIText.h"
#include "foundation/localisation/Localization.h"
#include "logic/client/ClientHelpers.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "online/services/ReplayPlayback.h"
#include "online/social/ClanStream.h"
#include "online/web/NewsFeed.h"
#include "online/web/WebProfile.h"
#include "platform/services/Platform.h"
#include "platform/input/ScriptMarks.h"
#include "screens/ScreenNodes.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "screens/bars/NavBarMain.h"
#include "screens/main/MainNodes.h"

namespace kv {

namespace replaysui {

constexpr const char* kItemLayout = "/ui/menu/replay/replayItemTv.txt";
constexpr const char* kVideoLayout = "/ui/menu/replay/replayItemYt.txt";
constexpr float kSpinTurnsPerSecond = 4.0f;
constexpr int32_t kClickSound = 168;
constexpr int32_t kWatchSound = 131;
constexpr int32_t kTvEmptyText = 736;
constexpr int32_t kLogEmptyText = 737;
constexpr int32_t kSharesText = 750;
constexpr int32_t kSharedAlreadyText = 743;
constexpr int32_t kNoClanText = 757;
constexpr int32_t kViewsText = 824;
constexpr int32_t kCannotWatchText = 997;
constexpr int32_t kEmptyCardFrame = 50;
// Seconds taken off a replay's time before it is compared with the last seen one. Times are worked
// out from the replay's age at each receipt, so the same replay may come back slightly later; only
// one more than 120 seconds newer counts as new.
constexpr uint32_t kNewSlack = 120;
// The place in this array is the button's index, shared by m_rowButtons, rowAction and
// openProfile, which takes 2 to 5 for the four player places. Reordering the names changes what a
// tap does.
const char* const kButtons[6] = {"BUTTON_WATCH", "BUTTON_SHARE", "PL_0_FOCUS", "PL_1_FOCUS", "PL_2_FOCUS", "PL_3_FOCUS"};

// The pending seen command of a TV replay that was watched.
struct SeenRequest {
    bool pending = false;
    // Seconds left, counted down by update; the command is sent once it reaches zero.
    float countdown = 0.0f;
    int32_t source = -1;
    int32_t entry = -1;
};
// One slot outside the screen object, so a request made elsewhere waits until the page is updated.
// A second request replaces one that is still waiting.
SeenRequest g_seen;

// Process-wide: the last battle log tip, the highlight's refill after home
// data.
int32_t g_lastTip = 0;
bool g_highlightChanged = false;
uint32_t g_tipSeed = 12345u;

int32_t nextTipNumber()
{
    // Our own generator: a run shows the same tips in the same order.
    g_tipSeed = g_tipSeed * 1103515245u + 12345u;
    // Keeps 15 bits, so the number runs from 0 to 32767. Being never negative, it can go straight
    // into a remainder as a tip index.
    return static_cast<int32_t>((g_tipSeed >> 16) & 0x7FFFu);
}

constexpr const char* kHighlightTip = "TID_VIDLARK_COMMON_0";
constexpr const char* kVideoTip = "TID_VIDLARK_COMMON_VIDEO_0";
constexpr float kHighlightTipOffset = -26.0f;

void toast(int32_t textIndex)
{
    ToastRequest request;
    request.style = 1;
    request.text = screennodes::textByIndex(textIndex);
    request.seconds = 2.0f;
    request.fade = 0.3f;
    screenServices().showToast(request);
}

// A node of another type or an unknown grid name changes nothing, so the node keeps the grid it
// had.
void setGrid(f::UINode* node, const char* grid)
{
    auto* nine = dynamic_cast<f::UINodeItem9Grid*>(node);
    if (f::Ui::Grid9Def* def = nine != nullptr ? f::Ui::findGrid9(grid) : nullptr) {
        nine->grid = def;
    }
}

// A deck place: the unit's card picture and rarity frame; an id outside the
// card table draws the empty card without reading the frame table.
void fillCard(f::UINode* card, int32_t unit)
{
    if (card == nullptr) {
        return;
    }
    f::UINode* picture = card->getChildren().empty() ? nullptr : card->getChildren().front();
    // The range is checked before both lookups. The card's first child is taken as its picture and
    // the card node itself carries the rarity frame, so the layout has to keep that order.
    if (unit >= 0 && unit < UICard::CardFrameCount) {
        screennodes::setFrame(picture, UICard::cardFrame(unit));
        screennodes::setFrame(card, UICard::rarityFrame(UICard::unitRarity(unit)));
    } else {
        screennodes::setFrame(picture, kEmptyCardFrame);
        screennodes::setFrame(card, UICard::rarityFrame(0));
    }
}

void fillPlayer(f::UINode* panel, const th::ActivityLog::BattleReplay::Player& player, bool tournament)
{
    mainnodes::setText(mainnodes::find(panel, "NAME"), player.name);
    mainnodes::setText(mainnodes::find(panel, "TRIBE"),
                       player.clanName.empty() ? screennodes::textByIndex(kNoClanText) : player.clanName);
    // A tournament's players play at its level: their own is not shown,
    // nor the badge it stands on.
    if (f::UINode* badge = panel != nullptr ? panel->findChild("LEVEL_ICON", false) : nullptr) {
        mainnodes::show(badge, !tournament);
    }
    if (f::UINode* level = panel != nullptr ? panel->findChild("LEVEL", false) : nullptr) {
        mainnodes::show(level, !tournament);
        // The battle log keeps levels from 0 (a replay starts its players at
        // them); players count theirs from 1.
        mainnodes::setText(level, std::to_string(std::max(player.expLevel, 0) + 1));
    }
}

// Whose side a row is shown from: the viewed account's, else the player's.
int64_t viewerId()
{
    const ViewedAccount& viewed = viewedAccountId();
    if (viewed.high >= 0 && viewed.low >= 0) {
        // The high half goes into the upper 32 bits: high 2 and low 5 give 8589934597. Passing
        // through uint32_t keeps a half from spreading its sign over the other one.
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(viewed.high)) << 32) |
                                    static_cast<uint32_t>(viewed.low));
    }
    return screenServices().accountId();
}

}  // namespace replaysui

// Gives the record's plainly numbered fields their meaning in one place. The highlight choice, the
// rows, watching and sharing read them through this, so a change of the mapping belongs here.
ScreenReplays::View ScreenReplays::viewOf(const th::ActivityLog::BattleReplay& record)
{
    View view;
    view.shareValue = record.channel;
    view.tvEntry = record.valueJ;
    view.views = record.valueF;
    view.shares = record.valueG;
    return view;
}

ScreenReplays::ScreenReplays() { setVideoFeedListener(this); }

ScreenReplays::~ScreenReplays()
{
    // The feed and the lists hold plain pointers to this screen. They are cleared here because
    // exit drops the list listeners only when the screen is removed, and a later callback would
    // reach a destroyed object.
    setVideoFeedListener(nullptr);
    closeWebView();
    for (int32_t kind : {0, 1}) {
        th::ActivityLog::setListener(kind, nullptr);
    }
    m_templates.removeAllChildren(true, true);
}

// Finds two candidates in one pass: the most viewed replay between 6 and 24 hours old, and the
// most viewed of any age. With 5 views at 2 hours, 3 at 10 hours and 4 at 30 hours, the second
// wins, as it alone lies in the window. If none did, the first would.
int32_t ScreenReplays::pickHighlight(const std::vector<th::ActivityLog::BattleReplay>& records, int64_t now)
{
    // Starting at 1 leaves out replays without views. The comparisons below use >=, so among equal
    // counts the later record in the list wins.
    int32_t best = 1;
    int32_t fallbackViews = 1;
    int32_t highlight = -1;
    int32_t fallback = -1;
    // The window is read on the unsigned clock as the records carry it.
    const uint32_t newest = static_cast<uint32_t>(now - 21600);
    const uint32_t oldest = static_cast<uint32_t>(now - 86400);
    for (size_t i = 0; i < records.size(); ++i) {
        const int32_t views = viewOf(records[i]).views;
        const uint32_t time = static_cast<uint32_t>(records[i].timeStamp);
        if (views >= best && oldest < time && time < newest) {
            highlight = static_cast<int32_t>(i);
            best = views;
        }
        if (views >= fallbackViews) {
            fallback = static_cast<int32_t>(i);
            fallbackViews = views;
        }
    }
    // A replay from outside the window is only taken when the list holds at least three. The
    // result is still -1 if none of them has a view.
    if (highlight < 0 && records.size() >= 3) {
        highlight = fallback;
    }
    return highlight;
}

// Only notes the request; update sends the command when the delay has run out. Negative ids are
// dropped, which covers replays that carry no TV entry.
void ScreenReplays::requestTvReplaySeen(int32_t source, int32_t entry, float delaySeconds)
{
    if (source < 0 || entry < 0) {
        return;
    }
    replaysui::g_seen = replaysui::SeenRequest{true, delaySeconds, source, entry};
}

const std::vector<th::ActivityLog::BattleReplay>& ScreenReplays::currentList() const
{
    return th::ActivityLog::list(listKind());
}

bool ScreenReplays::loadingShown() const { return mainnodes::shown(m_loading); }

// A record needs all three replay ids and the server's own version to be played. Watching, sharing
// and the row's buttons all ask this, so they agree on which replays are out of reach.
bool ScreenReplays::available(const th::ActivityLog::BattleReplay& record) const
{
    if (record.replayHigh < 0 || record.replayLow < 0 || record.replayKey < 0) {
        return false;
    }
    return screenServices().isServerVersion(record.value1, record.value2, record.value3);
}

void ScreenReplays::enter(bool resumed)
{
    // On a resume the bubbles and listeners are still registered, because exit leaves them in
    // place unless the screen is removed.
    if (!resumed) {
        if (f::UIAnimList* list = screenServices().animList()) {
            for (f::UINode* node : {m_highBubble.node, m_logBubble.node}) {
                // layoutBubble may have added the bubble before the screen was entered, so it is
                // looked up first to keep it from being listed twice.
                if (node != nullptr && !list->contains(node)) {
                    list->add(node, f::UIAnimList::Fade, true, 0.0f);
                }
            }
        }
        for (int32_t kind : {0, 1}) {
            th::ActivityLog::setListener(kind, this);
        }
    }
}

void ScreenReplays::exit(bool removed)
{
    // A state opened over the hub does not remove the screen: its listeners stay, and replays
    // arriving meanwhile still reach the list.
    if (removed) {
        if (f::UIAnimList* list = screenServices().animList()) {
            for (f::UINode* node : {m_highBubble.node, m_logBubble.node}) {
                if (node != nullptr) {
                    list->remove(node, true);
                }
            }
        }
        for (int32_t kind : {0, 1}) {
            th::ActivityLog::setListener(kind, nullptr);
        }
        if (m_list != nullptr) {
            m_list->clearSelection();
        }
    }
}

// Caches the nodes the other methods use and adds a second row for the highlight plus the video
// frame to the page. The lookups tolerate missing nodes, so most later code tests its pointers.
// The tab switch near the end needs the list, header and bubbles found before it.
void ScreenReplays::loadIntoParent(f::UINode* page, float)
{
    m_page = page;
    m_templates.removeAllChildren(true, true);
    std::string error;
    f::UILayoutLoader::loadFile(replaysui::kItemLayout, &m_templates, true, &error);
    m_list = dynamic_cast<f::UINodeItemList*>(mainnodes::find(page, "REPLAY_LIST"));
    m_loading = mainnodes::find(m_list, "LOADING");
    m_empty = mainnodes::find(m_list, "REPLAY_EMPTY_TI");
    m_item = m_templates.findChild("ITEM_MEMBER", true);
    for (const char* name : {"ITEM_MEMBER_GLO", "SPARKS", "CARD_ICON_HIGH"}) {
        mainnodes::show(m_templates.findChild(name, true), false);
    }
    for (int32_t i = 0; i < 6; ++i) {
        // Looked up once here, in the order of kButtons, so that drawItem does not search the row
        // by name at each draw.
        m_rowButtons[i] = mainnodes::find(m_item, replaysui::kButtons[i]);
    }
    if (m_item != nullptr) {
        // Drawn alone at each row's place.
        m_item->getParent()->removeChild(m_item);
        m_templates.addChild(m_item);
    }
    m_header = mainnodes::find(page, "HEADER_BG");
    m_tvButton = mainnodes::find(page, "BUT_TUBE_GLOBAL");
    m_logButton = mainnodes::find(page, "BUT_BATTLELOG");
    screennodes::attach(m_tvButton, this, &ScreenReplays::onTvTab);
    screennodes::attach(m_logButton, this, &ScreenReplays::onLogTab);
    m_highAnchor = mainnodes::find(page, "HIGHL_REPLAY");
    m_highBubble.holder = mainnodes::find(page, "HIGHL_BUBBLE");
    m_highBubble.node = mainnodes::find(m_highBubble.holder, "BUBBLE");
    m_highBubble.text = mainnodes::find(m_highBubble.node, "TEXT");
    m_logBubble.holder = mainnodes::find(page, "BATLOG_BUBBLE");
    m_logBubble.node = mainnodes::find(m_logBubble.holder, "TEXT_BASE");
    m_logBubble.text = mainnodes::find(m_logBubble.node, "TEXT");
    for (Bubble* bubble : {&m_highBubble, &m_logBubble}) {
        if (bubble->node != nullptr) {
            // The layout's own place and size are kept, as layoutBubble works from them each time.
            // Working from the current values would push the bubble further with every new tip.
            bubble->rest[0] = bubble->node->x;
            bubble->rest[1] = bubble->node->y;
            bubble->rest[2] = bubble->node->z;
            bubble->size[0] = bubble->node->w;
            bubble->size[1] = bubble->node->h;
        }
    }

    // The highlight: a second copy of the row in the page, at its anchor.
    const size_t before = page != nullptr ? page->getChildren().size() : 0;
    if (page != nullptr) {
        f::UILayoutLoader::loadFile(replaysui::kItemLayout, page, true, &error);
        const std::vector<f::UINode*> added(page->getChildren().begin() + static_cast<std::ptrdiff_t>(before),
                                            page->getChildren().end());
        for (f::UINode* node : added) {
            if (std::string(node->getName()) == "ITEM_MEMBER") {
                m_highItem = node;
            } else if (std::string(node->getName()) == "ITEM_MEMBER_GLO") {
                m_highGlow = node;
            } else {
                // The file's other top nodes are not needed for the highlight and would show up
                // loose on the page.
                mainnodes::show(node, false);
            }
        }
    }
    // Both start hidden; layoutTop shows them once a highlight has been chosen.
    for (f::UINode* node : {m_highItem, m_highGlow}) {
        if (node != nullptr && m_highAnchor != nullptr) {
            node->anchorX = m_highAnchor->anchorX;
            node->anchorY = m_highAnchor->anchorY;
            node->x = m_highAnchor->x;
            node->y = m_highAnchor->y;
            mainnodes::show(node, false);
        }
    }
    replaysui::setGrid(m_highItem, "BgPopup:06");
    mainnodes::show(mainnodes::find(m_highItem, "SPARKS"), true);
    mainnodes::show(mainnodes::find(m_highItem, "CARD_ICON"), false);
    for (int32_t i = 0; i < 6; ++i) {
        screennodes::attach(mainnodes::find(m_highItem, replaysui::kButtons[i]), this, &ScreenReplays::onHighlightButton);
    }

    // The video view's frame, at the highlight's place.
    m_videoAnchor = mainnodes::find(page, "HIGHL_YOUTUBE");
    if (page != nullptr) {
        f::UILayoutLoader::loadFile(replaysui::kVideoLayout, page, true, &error);
    }
    m_videoBase = mainnodes::find(page, "VID_BASE");
    m_videoGlow = mainnodes::find(page, "VID_GLO");
    m_videoNew = mainnodes::find(page, "VID_NEW");
    m_videoLoading = mainnodes::find(page, "VID_LOADING");
    m_videoContent = mainnodes::find(page, "VID_CONTENT");
    mainnodes::show(m_videoNew, false);
    for (f::UINode* node : {m_videoBase, m_videoGlow}) {
        if (node != nullptr && m_videoAnchor != nullptr) {
            node->anchorX = m_videoAnchor->anchorX;
            node->anchorY = m_videoAnchor->anchorY;
            node->x = m_videoAnchor->x;
            node->y = m_videoAnchor->y;
        }
    }
    showVideoView(false);
    switchTab(Tv);
    replaysui::setGrid(m_item, "BgPopup:07");
    // Until the feed answers, the page counts on a video. onFeedInfoReceived then sets the real
    // state.
    m_videoState = VideoOn;
}

void ScreenReplays::unload()
{
    m_templates.removeAllChildren(true, true);
    // drawItem returns on a null row before it touches the cached button pointers, and
    // getItemHeight falls back to the margin.
    m_item = nullptr;
    m_list = nullptr;
}

void ScreenReplays::attachList()
{
    if (m_list != nullptr) {
        // Two more rows than records: row 0 and the last one are margins, so 5 records make 7 rows
        // and record i sits in row i + 1. getItemHeight, drawItem and rowAction count the same
        // way.
        m_list->setProvider(this, static_cast<int32_t>(currentList().size()) + 2, 1, false);
        m_list->scroll = 30.0f;
    }
}

void ScreenReplays::setEmptyText()
{
    mainnodes::setText(m_empty, screennodes::textByIndex(m_tab == Tv ? replaysui::kTvEmptyText : replaysui::kLogEmptyText));
    // Depends on the loading mark's state, so it has to run after that mark has been switched: an
    // empty list still on its way shows no text.
    mainnodes::show(m_empty, !loadingShown() && currentList().empty());
}

void ScreenReplays::fitList()
{
    if (m_list == nullptr || m_page == nullptr) {
        return;
    }
    // The list fills what the tab leaves free: below the battle log's tip
    // or the TV's top area, down to the navigation bar.
    const f::UINode* above = m_tab == Tv ? m_highAnchor : m_logBubble.holder;
    if (above == nullptr) {
        return;
    }
    // A node's y is its centre, so half the height leads to its lower edge. From top 300 to bottom
    // 1000 the list gets y 650 and height 700.
    const float top = above->y + above->getSize().y * 0.5f + ListGap;
    const float bottom = f::g_screenMetrics.uiHeight - NavBarHeight - ListGap;
    // With less room than one margin row the list keeps the geometry it had.
    if (bottom - top < MarginHeight) {
        return;
    }
    m_list->anchorY = 0.0f;
    m_list->y = (top + bottom) * 0.5f;
    m_list->h = bottom - top;
}

void ScreenReplays::switchTab(int32_t tab, bool fromClick)
{
    // Set before the calls below, which all read it; any value other than Tv means the battle log.
    m_tab = tab == Tv ? Tv : BattleLog;
    fitList();
    attachList();
    layoutTop(fromClick);
    if (m_tab == BattleLog) {
        closeWebView();
    }
    replaysui::setGrid(m_tvButton, m_tab == Tv ? "TabBut:Pink" : "TabBut:PinkInA");
    replaysui::setGrid(m_logButton, m_tab == Tv ? "TabBut:BlueInA" : "TabBut:Blue");
    replaysui::setGrid(m_header, m_tab == Tv ? "BgPopup:09" : "BgPopup:08");
    setEmptyText();
}

// Chooses what stands above the list: the video frame, the highlighted replay, or a plain tip.
// fromClick tells a visit or tab change from a list that arrives later, and only the former lays
// the video out again.
void ScreenReplays::layoutTop(bool fromClick)
{
    // The battle log and an unfinished tutorial show neither the video nor
    // the highlight.
    const int32_t video = m_tab == Tv && screenServices().tutorialComplete() ? m_videoState : 0;
    if (video == VideoOn) {
        // The page is laid out once per visit; a list arriving later leaves it.
        if (fromClick) {
            m_highlight = -1;
            for (f::UINode* node : {m_highAnchor, m_highItem, m_highGlow}) {
                mainnodes::show(node, false);
            }
            showVideoView(true);
            hideBubble(m_logBubble);
            layoutBubble(m_highBubble, replaysui::kVideoTip, replaysui::kHighlightTipOffset);
        }
        return;
    }
    // The replays' times are the device's (receive time minus age): the
    // window is counted on the device clock too.
    m_highlight = video == VideoOff ? pickHighlight(th::ActivityLog::list(1), f::uiHost().wallClockSeconds()) : -1;
    const bool shown = m_highlight >= 0;
    if (shown) {
        // Only marked here; update fills the row on its next run. The choice may fall on the same
        // index with another record behind it, so the row is refilled each time.
        m_highlightDirty = true;
    }
    for (f::UINode* node : {m_highAnchor, m_highItem, m_highGlow}) {
        mainnodes::show(node, shown);
    }
    showVideoView(false);
    // One of the two bubbles shows at a time: the other is hidden before the wanted one is laid
    // out.
    if (shown) {
        hideBubble(m_logBubble);
        layoutBubble(m_highBubble, replaysui::kHighlightTip, replaysui::kHighlightTipOffset);
    } else {
        hideBubble(m_highBubble);
        showLogTip();
    }
}

void ScreenReplays::showLogTip()
{
    // The battle log's tip only shows where the top area leaves it room.
    if (m_logBubble.node == nullptr || (m_tab == Tv && mainnodes::shown(m_highBubble.holder))) {
        return;
    }
    int32_t n = replaysui::nextTipNumber() % LogTipCount;
    // Steps on when the draw repeats the last tip: after tip 3 another 3 becomes 4, and the
    // highest number wraps to 0.
    if (n == replaysui::g_lastTip) {
        n = (n + 1) % LogTipCount;
    }
    replaysui::g_lastTip = n;
    layoutBubble(m_logBubble, "TID_SHOP_COMMON_" + std::to_string(n), 0.0f);
}

void ScreenReplays::layoutBubble(Bubble& bubble, const std::string& textId, float offset)
{
    if (bubble.node == nullptr) {
        return;
    }
    mainnodes::show(bubble.holder, true);
    (&bubble == &m_logBubble ? m_logTipId : m_highTipId) = textId;
    auto* text = dynamic_cast<f::UINodeItemText*>(bubble.text);
    // Set before the size is read, since the bubble is fitted to the new text's width.
    mainnodes::setText(bubble.text, f::Ui::parseRichText(Localization::getText(textId.c_str())));
    const float textW = text != nullptr ? text->getTextWidth() : 0.0f;
    const float textH = bubble.text != nullptr ? bubble.text->h : 0.0f;
    // The text gets 75 units of border, with a least size of 190 by 136: a text 200 wide gives a
    // bubble 275 wide, one 80 wide the minimum.
    const float w = std::max(textW + 75.0f, 190.0f);
    const float h = std::max(textH + 75.0f, 136.0f);
    // Nodes are placed by their centre, so half the growth keeps one edge still. From 190 to 275
    // wide the centre moves 42.5 left and the right edge stays; growing taller moves it down and
    // the top edge stays.
    bubble.node->x = (bubble.size[0] - w) * 0.5f + bubble.rest[0];
    bubble.node->y = (h - bubble.size[1]) * 0.5f + bubble.rest[1];
    if (bubble.text != nullptr) {
        bubble.text->x = (bubble.size[0] - w) * 0.5f + offset;
    }
    bubble.node->w = w;
    bubble.node->h = h;
    // A long tip on a narrow window moves left to stay whole on the screen.
    // The page stands in the hub's strip of pages: measured from its centre,
    // which is the screen's centre while it shows.
    const float onScreen = m_page != nullptr ? bubble.node->getWorldPosition().x - m_page->getWorldPosition().x +
                                                   f::g_screenMetrics.uiWidth * 0.5f
                                             : 0.0f;
    // Eight units stay free at the right. On a window 768 wide, a bubble 275 wide centred at 700
    // ends at 837.5 and moves left by 77.5.
    const float overflow = onScreen + w * 0.5f - (f::g_screenMetrics.uiWidth - 8.0f);
    if (m_page != nullptr && overflow > 0.0f && f::g_screenMetrics.uiWidth > 0.0f) {
        bubble.node->x -= overflow;
    }
    if (f::UIAnimList* list = screenServices().animList()) {
        if (!list->contains(bubble.node)) {
            list->add(bubble.node, f::UIAnimList::Fade, true, 0.0f);
        }
        list->play(bubble.node, true, 0.0f);
    }
}

void ScreenReplays::hideBubble(Bubble& bubble)
{
    mainnodes::show(bubble.holder, false);
}

// Both halves have to be set. While another account is viewed neither list is requested, and
// onShow opens the battle log without the tabs.
bool ScreenReplays::viewingAccount()
{
    const ViewedAccount& viewed = viewedAccountId();
    return viewed.high >= 0 && viewed.low >= 0;
}
// Only raises a flag; the page takes it over in its next update and refills the highlight there.
void ScreenReplays::markHighlightChanged() { replaysui::g_highlightChanged = true; }

// Switches the frame's nodes only. The web view drawn over them is opened and closed by
// openWebView and closeWebView.
void ScreenReplays::showVideoView(bool shown)
{
    for (f::UINode* node : {m_videoAnchor, m_videoBase, m_videoGlow, m_videoLoading}) {
        mainnodes::show(node, shown);
    }
}

f::UINode* ScreenReplays::videoNode(const char* name) const { return mainnodes::find(m_page, name); }

void ScreenReplays::onDataReceived(const f::NetworkResult& result)
{
    if (result.info.subTag != kVideoFeedRequestType) {
        return;
    }
    // Never reads past the bytes held: a reported size of 500 with 300 bytes decodes 300, and a
    // negative size decodes none.
    const size_t size = std::min(result.data.size(), static_cast<size_t>(std::max(result.size, 0)));
    onFeedInfoReceived(decodeVideoFeed(result.data.data(), size));
}

void ScreenReplays::onFeedInfoReceived(const VideoFeedInfo& info)
{
    // An answer that could not be read leaves the video state, versions and badges as they were.
    if (!info.read) {
        return;
    }
    ScreenServices& services = screenServices();
    const bool on = info.enabled == 1;
    m_videoState = on ? VideoOn : VideoOff;
    // A page the feed turned off does not stay over the highlight.
    if (!on) {
        closeWebView();
    }
    // The top area is rebuilt only while the TV tab is on screen without a web view; otherwise the
    // next onShow does it. Passing on as fromClick makes the video branch lay itself out.
    if (services.currentTab() == Tab && m_tab == Tv && !m_webOpen) {
        layoutTop(on);
    }
    int32_t received = 0;
    int32_t shown = 0;
    services.replayFeedVersions(received, shown);
    // Two versions are kept, received and shown, and a difference marks a video not yet opened.
    // With 4 and 4, a feed at 5 stores 5 and 4, and openWebView later makes it 5 and 5.
    if (on && info.hasVersion && info.version != received) {
        received = info.version;
        services.setReplayFeedVersions(received, shown);
        services.saveLocalData();
    }
    NavBadges& badges = navBadges();
    badges.replayFeedAvailable = on;
    badges.replayFeedVersion = received;
    badges.replayFeedSeenVersion = shown;
}

// Waits in two steps: m_openDelay runs down first, then m_openWait has to reach VideoOpenWait. If
// openWebView finds no usable frame, m_openWait stays past the limit and the opening is tried
// again at the next update.
void ScreenReplays::updateVideo(float dt)
{
    if (!screenServices().tutorialComplete() || m_videoState != VideoOn || m_tab != Tv || m_webOpen) {
        return;
    }
    m_openDelay -= dt;
    if (m_openDelay <= 0.0f) {
        m_openWait += dt;
        if (m_openWait >= VideoOpenWait) {
            openWebView();
        }
    }
}

void ScreenReplays::openWebView()
{
    const f::ScreenMetrics& metrics = f::g_screenMetrics;
    // The comparisons are written as a negated "greater than zero" so that they stop NaN as well
    // as zero, before the widths and heights are used as divisors.
    if (m_webOpen || m_videoState != VideoOn || m_videoContent == nullptr || m_page == nullptr ||
        !(metrics.uiWidth > 0.0f && metrics.uiHeight > 0.0f && metrics.viewWidthPoints > 0.0f &&
          metrics.viewHeightPoints > 0.0f)) {
        return;
    }
    mainnodes::show(m_videoNew, false);
    ScreenServices& services = screenServices();
    const std::string address = videoPageAddress(newsHost(), services.languageIndex());
    // Where the content lies while its page is the one on screen (the hub
    // slides its pages sideways; a page on screen is centred).
    const f::Vector3 content = m_videoContent->getWorldPosition();
    const f::Vector3 page = m_page->getWorldPosition();
    const float at[2] = {content.x - page.x + metrics.uiWidth * 0.5f, content.y};
    // Turns UI units into the view's points: 384 points over 768 units give 0.5, so content 600
    // units wide becomes 300 points.
    const float scaleX = metrics.viewWidthPoints / metrics.uiWidth;
    const float scaleY = metrics.viewHeightPoints / metrics.uiHeight;
    const float w = m_videoContent->w * scaleX;
    const float h = m_videoContent->h * scaleY;
    // From centre to corner: a centre at 192 points with a width of 300 puts the left edge at 42.
    const float x = at[0] * scaleX - w * 0.5f;
    const float y = at[1] * scaleY - h * 0.5f;
    // A frame not yet known is tried again next frame, without using up
    // the new version's first opening.
    if (!(w > 0.0f && h > 0.0f && x > 0.0f && y > 0.0f) || address.empty()) {
        return;
    }
    int32_t received = 0;
    int32_t shown = 0;
    services.replayFeedVersions(received, shown);
    // The received version becomes the shown one and is saved, so the new mark and its badge
    // appear for one opening only. This has to come after the frame check above.
    const bool fresh = received != shown;
    if (fresh) {
        services.setReplayFeedVersions(received, received);
        services.saveLocalData();
        mainnodes::show(m_videoNew, true);
        navBadges().replayFeedSeenVersion = received;
    }
    f::Platform::showWebView(address, fresh, x, y, w, h);
    m_webOpen = true;
    m_webReload = fresh;
    m_webAddress = address;
    m_openDelay = 0.0f;
    m_openWait = 0.0f;
}

void ScreenReplays::closeWebView()
{
    // Does nothing when no view is open, so the many callers need not ask first.
    if (!m_webOpen) {
        return;
    }
    f::Platform::closeWebViews();
    // A closed page has to wait the full VideoOpenWait again before it reopens.
    m_openWait = 0.0f;
    m_webOpen = false;
}

void ScreenReplays::requestTv()
{
    // Asked once until onShow clears the flag after new home data, so changing tabs does not
    // repeat the request.
    if (m_tvRequested || viewingAccount()) {
        return;
    }
    // Seen marks of another TV version mean nothing now: each goes, copied
    // first since the removals run on the home at once.
    if (const LogicGameHome* home = screennodes::gameHome()) {
        int32_t version[3];
        screenServices().currentTvVersion(version[0], version[1], version[2]);
        if (!home->isTvVersion(version[0], version[1], version[2])) {
            std::vector<int32_t> seen;
            for (int32_t i = 0; i < home->getSeenReplayCount(); ++i) {
                // Collected into a vector first: removing marks while counting through the home's
                // own list would shift the entries and skip some.
                seen.push_back(home->getSeenReplay(i));
            }
            for (int32_t id : seen) {
                th::ActivityLog::unmarkTvReplaySeen(0, id);
            }
        }
    }
    th::ActivityLog::askForTvContent(0);
    m_loadingTime = 0.0f;
    m_tvRequested = true;
    mainnodes::show(m_loading, true);
    mainnodes::show(m_empty, false);
}

void ScreenReplays::requestBattleLog()
{
    if (m_logRequested || viewingAccount()) {
        return;
    }
    const int64_t account = screenServices().accountId();
    if (screenServices().hasHome()) {
        // Splits the account id back into the two halves that viewerId joins: the upper 32 bits,
        // then the lower ones.
        th::ActivityLog::askForBattleReplayStream(static_cast<int32_t>(account >> 32),
                                                  static_cast<int32_t>(account & 0xFFFFFFFF));
    }
    m_loadingTime = 0.0f;
    m_logRequested = true;
    mainnodes::show(m_loading, true);
    mainnodes::show(m_empty, false);
}

void ScreenReplays::update(float dt)
{
    if (loadingShown()) {
        m_loading->rotation += dt * replaysui::kSpinTurnsPerSecond;
        m_loadingTime += dt;
        // Stops the spinner when no answer comes. The empty text only shows if the list has no
        // records, and an answer that arrives later still fills the list through the callbacks.
        if (m_loadingTime >= LoadingGiveUp) {
            m_loadingTime = 0.0f;
            mainnodes::show(m_loading, false);
            mainnodes::show(m_empty, currentList().empty());
        }
    }
    if (replaysui::g_seen.pending) {
        replaysui::g_seen.countdown -= dt;
        if (replaysui::g_seen.countdown <= 0.0f) {
            th::ActivityLog::markTvReplaySeen(replaysui::g_seen.source, replaysui::g_seen.entry);
            // Resets the slot, so the command goes out once per request.
            replaysui::g_seen = replaysui::SeenRequest{};
        }
    }
    // Another state over the hub (a popup) holds the countdown.
    if (screenServices().hubOnTop()) {
        updateVideo(dt);
    }
    if (mainnodes::shown(m_videoLoading)) {
        m_videoLoading->rotation += dt * replaysui::kSpinTurnsPerSecond;
    }
    if (replaysui::g_highlightChanged) {
        // Turns the process-wide flag into the member one, which stays set until there is a
        // highlight to fill.
        replaysui::g_highlightChanged = false;
        m_highlightDirty = true;
    }
    if (m_highlight >= 0 && m_highlightDirty) {
        m_highlightDirty = false;
        // The highlight is a standing node of the page, so it is filled only when marked; the
        // list's shared row has to be filled again at each draw.
        fillRow(m_highItem, HighlightRow, m_highlight);
    }
}

void ScreenReplays::onShow(int32_t)
{
    ScreenServices& services = screenServices();
    // Another account's battle log, as the device menu asked for it.
    if (viewingAccount()) {
        mainnodes::show(m_tvButton, false);
        mainnodes::show(m_logButton, false);
        switchTab(BattleLog);
        replaysui::setGrid(m_item, "BgPopup:01");
        return;
    }
    services.reportScreenShown("Vidlark");
    services.reportEvent("Vidlark opened", "");
    // Opening the page counts as having noticed the new replays, so their badge goes.
    navBadges().replaysCount = 0;
    switchTab(Tv, true);
    replaysui::setGrid(m_item, "BgPopup:07");
    // Home data arrived since the lists were asked for (a battle played, a
    // return to the game): both are asked for again, so a battle just
    // played reaches the battle log.
    WebProfile& profile = webProfile();
    if ((static_cast<uint32_t>(profile.flags) & ListsRefresh) != 0) {
        // Only this bit is cleared, as the same field carries other refresh requests.
        profile.flags = static_cast<int32_t>(static_cast<uint32_t>(profile.flags) & ~ListsRefresh);
        m_loadingTime = 0.0f;
        // Both lists may be asked for again. The TV's request follows below, the battle log's when
        // its tab is opened.
        m_tvRequested = false;
        m_logRequested = false;
    }
    requestTv();
    m_openDelay = 0.0f;
}

void ScreenReplays::onEnterBackground() { closeWebView(); }

int32_t ScreenReplays::onHide()
{
    closeWebView();
    // The last seen time is saved on leaving, not while drawing, so the new marks stay for the
    // whole visit. Zero means no row has been filled, and the stored time is kept.
    if (m_newest != 0) {
        screenServices().setLastSeenReplayTime(m_newest);
        screenServices().saveLocalData();
    }
    return 0;
}

float ScreenReplays::getItemHeight(int32_t row)
{
    const int32_t count = static_cast<int32_t>(currentList().size());
    // The margins at both ends and a missing template get MarginHeight; the test has to match the
    // one in drawItem.
    if (row >= 1 && row <= count && m_item != nullptr) {
        return m_item->h;
    }
    return MarginHeight;
}

// Fills the one shared row with this record, looks for a pressed button, moves the row to the
// given place and renders it at once. Nothing set on the row lasts beyond the next row's draw.
void ScreenReplays::drawItem(int32_t row, const f::Vector3& position, f::Size2, const float*, bool pressed, float scale)
{
    const int32_t count = static_cast<int32_t>(currentList().size());
    if (row < 1 || row > count || m_item == nullptr || loadingShown()) {
        return;
    }
    fillRow(m_item, m_tab == Tv ? TvRow : LogRow, row - 1);
    // The touched row finds the button under the touch and presses it in.
    for (int32_t i = 0; i < 6; ++i) {
        f::UINode* node = m_rowButtons[i];
        if (node == nullptr) {
            continue;
        }
        // A button's place is relative to the row and grows with its scale: with the row at x 300,
        // a button at 100 and 80 wide is hit from 360 to 440.
        const bool under = pressed && std::fabs(m_touch[0] - (position.x + node->x * scale)) <= node->w * 0.5f * scale &&
                           std::fabs(m_touch[1] - (position.y + node->y * scale)) <= node->h * 0.5f * scale;
        if (under) {
            m_buttonScale[i][1] = 0.95f;
            m_pressed = i;
        } else {
            m_buttonScale[i][0] = m_buttonScale[i][1] = 1.0f;
            // Only the pressed row may clear the button. The other rows are drawn through the same
            // code and would otherwise erase what it found.
            if (pressed && m_pressed == i) {
                m_pressed = -1;
            }
        }
        // Each step closes 30% of the gap to the target: from 1.0 towards 0.95 the first gives
        // 0.985.
        m_buttonScale[i][0] += (m_buttonScale[i][1] - m_buttonScale[i][0]) * 0.3f;
        node->scale = pressed ? m_buttonScale[i][0] : 1.0f;
    }
    m_item->x = position.x;
    m_item->y = position.y;
    m_item->scale = scale;
    f::UINode::render(m_item, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

bool ScreenReplays::onTouchDown(int32_t, float x, float y)
{
    m_touch[0] = m_touchStart[0] = x;
    m_touch[1] = m_touchStart[1] = y;
    m_dragged = false;
    // The button is not known yet; the next draw of the pressed row finds it from m_touch.
    m_pressed = -1;
    return false;
}

bool ScreenReplays::onTouchMove(int32_t, float x, float y, float, float)
{
    m_touch[0] = x;
    m_touch[1] = y;
    const float k = f::g_screenMetrics.uiScale > 0.0f ? f::g_screenMetrics.uiScale : 1.0f;
    // Distance from where the touch began, in UI units: at a scale of 2, 20 pixels count as 10.
    // Once over the limit the touch stays a drag, even if the finger comes back.
    if (std::hypot(x - m_touchStart[0], y - m_touchStart[1]) / k > DragLimit) {
        m_dragged = true;
    }
    return false;
}

bool ScreenReplays::onTouchUp(int32_t, float, float)
{
    // Kept before the state is cleared, as rowAction below needs it.
    const int32_t button = m_pressed;
    m_pressed = -1;
    m_touch[0] = m_touch[1] = 0.0f;
    if (m_dragged || m_list == nullptr) {
        return false;
    }
    rowAction(m_list->pressedItem, button);
    return false;
}

void ScreenReplays::rowAction(int32_t row, int32_t button)
{
    const auto& records = currentList();
    const int32_t count = static_cast<int32_t>(records.size());
    // Row 0 and the last row are margins without a record, and a button of -1 means the touch met
    // none.
    if (row < 1 || row > count || button < 0 || !screenServices().tutorialComplete()) {
        return;
    }
    const th::ActivityLog::BattleReplay& record = records[static_cast<size_t>(row - 1)];
    if (button == Watch) {
        if (!watch(record)) {
            replaysui::toast(replaysui::kCannotWatchText);
        }
    } else if (button == Share) {
        shareUnlessShared(record);
    } else {
        openProfile(record, button);
    }
}

void ScreenReplays::openProfile(const th::ActivityLog::BattleReplay& record, int32_t button)
{
    const int32_t mine = record.players[1].homeId == replaysui::viewerId() ? 1 : 0;
    int32_t player = -1;
    switch (button) {
        case 2: player = mine; break;
        case 3: player = 1 - mine; break;
        // Buttons 4 and 5 belong to the second pair of players, so in a one-on-one battle they
        // lead nowhere.
        case 4: player = record.playerCount >= 3 ? mine + 2 : -1; break;
        case 5: player = record.playerCount >= 3 ? 3 - mine : -1; break;
        default: break;
    }
    // A home id of 0 stands for a place without an account to open.
    if (player < 0 || record.players[player].homeId == 0) {
        return;
    }
    screenServices().openPlayerInfo(record.players[player].homeId);
    closeWebView();
}

// False only when no home is loaded, which makes the caller show the toast. A replay that cannot
// be played returns true and passes silently, since its row already says so and hides the button.
bool ScreenReplays::watch(const th::ActivityLog::BattleReplay& record)
{
    ScreenServices& services = screenServices();
    if (!services.hasHome()) {
        return false;
    }
    if (!available(record)) {
        return true;
    }
    services.playSound(replaysui::kWatchSound, 1.0f);
    handOverReplay(record);
    const View view = viewOf(record);
    if (m_tab == Tv) {
        // The TV passes 0 here and its entry with the request; the battle log passes -1 in both
        // places, as its replays have no TV entry to ask for.
        services.setTvReplayEntry(0, view.tvEntry);
        th::ActivityLog::requestBattleReplay(3, record.replayHigh, record.replayLow, record.replayKey, view.tvEntry);
    } else {
        services.setTvReplayEntry(-1, view.tvEntry);
        th::ActivityLog::requestBattleReplay(0, record.replayHigh, record.replayLow, record.replayKey, -1);
    }
    services.startReplayPlayback();
    closeWebView();
    // Keeps updateVideo from opening the web view again at once while playback is starting.
    m_openDelay = VideoWatchDelay;
    return true;
}

void ScreenReplays::shareUnlessShared(const th::ActivityLog::BattleReplay& record)
{
    const int64_t replay = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(record.replayHigh)) << 32) |
                                                static_cast<uint32_t>(record.replayLow));
    // Looked up by the joined id, high half above low half, before the share window opens.
    if (isReplayInClanStream(replay)) {
        replaysui::toast(replaysui::kSharedAlreadyText);
        return;
    }
    share(record);
}

void ScreenReplays::share(const th::ActivityLog::BattleReplay& record)
{
    if (!available(record)) {
        return;
    }
    ScreenServices& services = screenServices();
    services.playSound(replaysui::kClickSound, 1.0f);
    // The battle log shares its own entry id, the TV the replay's id and key with its share value.
    // The choice follows m_tab, which is why onHighlightButton sets it.
    if (m_tab == BattleLog) {
        services.openClanShare(1, record.entryHigh, record.entryLow, 0, -1);
    } else {
        services.openClanShare(2, record.replayHigh, record.replayLow, record.replayKey, viewOf(record).shareValue);
    }
    closeWebView();
}

// Fills a row, or the highlight, from one record; kind selects the list and the wording. Each part
// is set or hidden anew on every call, because the same nodes showed another record before. It
// needs the home for the seen marks and leaves the row untouched without it.
void ScreenReplays::fillRow(f::UINode* item, int32_t kind, int32_t index)
{
    const auto& records = th::ActivityLog::list(kind == LogRow ? 0 : 1);
    LogicGameHome* home = screennodes::gameHome();
    if (item == nullptr || index < 0 || index >= static_cast<int32_t>(records.size()) || kind > 3 || home == nullptr) {
        return;
    }
    const th::ActivityLog::BattleReplay& record = records[static_cast<size_t>(index)];
    // Only one-on-one and two-against-two battles have a row to show.
    mainnodes::show(item, record.playerCount == 2 || record.playerCount == 4);
    if (!mainnodes::shown(item)) {
        return;
    }
    const View view = viewOf(record);
    const bool tv = kind != LogRow;
    const bool seen = home->hasSeenReplay(view.tvEntry);
    // An unseen TV replay shows question marks so that its result is not given away; the player's
    // own battles always show their stars.
    const bool scores = seen || !tv;
    const uint32_t time = static_cast<uint32_t>(record.timeStamp);
    const bool fresh = tv && time - replaysui::kNewSlack > screenServices().lastSeenReplayTime() && !seen;
    // Moves on only for a time more than 120 seconds newer: from 1000, a replay at 1100 leaves it,
    // one at 1200 sets it to 1200. onHide stores the result.
    if (time - replaysui::kNewSlack > m_newest) {
        m_newest = time;
    }
    auto node = [item](const char* name) { return item->findChild(name, true); };
    // Hidden first and shown again where the record calls for it. A part left out of this list
    // would keep what the previous row showed.
    for (const char* name : {"NEW", "CONTENT_TYPE", "VICTORY", "DEFEAT", "DRAW", "TROPHY_ICON", "TROPHY_WIN",
                             "TROPHY_LOSE", "TROPHY_SAME", "TOURNAMENT", "VIEWS", "SHARES", "DATE", "WATCHED", "SCORE0",
                             "SCORE1", "NOT_AVAILABLE", "TWO_VS_TWO"}) {
        mainnodes::show(node(name), false);
    }
    // Shown again for each record, since an unavailable one further up may have hidden them.
    mainnodes::show(node("BUTTON_WATCH"), true);
    mainnodes::show(node("BUTTON_SHARE"), true);
    mainnodes::show(node("NEW"), fresh);
    mainnodes::show(node("TOURNAMENT"), record.tournament != 0);
    if (view.views >= 0) {
        // A replay the player has watched counts his own view on top: 9 from the server shows as
        // 10. Negative counts mean none was sent, and the label stays hidden.
        mainnodes::setText(node("VIEWS"), screennodes::replacedAll(screennodes::textByIndex(replaysui::kViewsText), "<num>",
                                                                 std::to_string(view.views + (seen ? 1 : 0))));
        mainnodes::show(node("VIEWS"), true);
    }
    if (view.shares >= 0) {
        mainnodes::setText(node("SHARES"), screennodes::replacedAll(screennodes::textByIndex(replaysui::kSharesText),
                                                                  "<num>", std::to_string(view.shares)));
        mainnodes::show(node("SHARES"), true);
    }
    mainnodes::setText(node("DATE"), ClientHelpers::formatTimeAgo(static_cast<int32_t>(time)));
    mainnodes::show(node("DATE"), true);
    const int64_t viewer = replaysui::viewerId();
    const bool four = record.playerCount == 4;
    // Places 0 and 2 form one side, 1 and 3 the other. The viewer's side is shown first; if he
    // took part in neither, as on most TV replays, side 0 is.
    const int32_t mine = four ? (record.players[1].homeId == viewer || record.players[3].homeId == viewer ? 1 : 0)
                              : (record.players[1].homeId == viewer ? 1 : 0);
    const int32_t own = record.players[mine].stars;
    const int32_t other = record.players[1 - mine].stars;
    const int32_t trophies = record.players[mine].scoreP;
    mainnodes::show(node("WATCHED"), tv && seen);
    if (tv) {
        const char* part = nullptr;
        // Declared outside the branches because part may point into it and is read after them.
        std::string number;
        if (kind == 3 && record.content < 2) {
            part = "MOST_SHARED";
        } else if (kind == HighlightRow && record.content < 2) {
            part = "MOST_VIEWED";
        } else {
            number = std::to_string(record.content);
            part = number.c_str();
        }
        // Content 5 with variant 1 gives TID_REPLAY_CONTENT_TYPE_5_1; a variant outside 0 to 2 is
        // moved to the nearer end.
        const std::string id = std::string("TID_REPLAY_CONTENT_TYPE_") + part + "_" +
                               std::to_string(std::clamp(record.contentAlt, 0, 2));
        mainnodes::setText(node("CONTENT_TYPE"), Localization::getText(id.c_str()));
        mainnodes::show(node("CONTENT_TYPE"), true);
    } else {
        // Decided by stars alone: 3 against 1 is a victory, equal counts a draw.
        mainnodes::show(node(other < own ? "VICTORY" : (own < other ? "DEFEAT" : "DRAW")), true);
        if (four) {
            mainnodes::show(node("TROPHY_ICON"), false);
            mainnodes::setText(node("TROPHY_WIN"), "2v2");
            mainnodes::show(node("TROPHY_WIN"), true);
        } else if (record.tournament == 0) {
            mainnodes::show(node("TROPHY_ICON"), true);
            const char* which = trophies > 0 ? "TROPHY_WIN" : (trophies == 0 ? "TROPHY_SAME" : "TROPHY_LOSE");
            // Only gains need a sign added: 30 shows as +30, while -29 already carries its own.
            mainnodes::setText(node(which), trophies > 0 ? "+" + std::to_string(trophies) : std::to_string(trophies));
            mainnodes::show(node(which), true);
        }
    }
    mainnodes::setText(node("SCORE0"), scores ? std::to_string(own) : "?");
    mainnodes::setText(node("SCORE1"), scores ? std::to_string(other) : "?");
    mainnodes::show(node("SCORE0"), true);
    mainnodes::show(node("SCORE1"), true);
    if (!available(record)) {
        mainnodes::show(node("NOT_AVAILABLE"), true);
        mainnodes::show(node("BUTTON_WATCH"), false);
        mainnodes::show(node("BUTTON_SHARE"), false);
    }
    const bool tournament = record.tournament != 0;
    replaysui::fillPlayer(node("PLAYER0"), record.players[mine], tournament);
    replaysui::fillPlayer(node("PLAYER1"), record.players[1 - mine], tournament);
    // A battle of four uses the decks' room for the second pair of players, so decks and extra
    // players never show together.
    mainnodes::show(node("PLAYER2"), four);
    mainnodes::show(node("PLAYER3"), four);
    mainnodes::show(node("DECK0"), !four);
    mainnodes::show(node("DECK1"), !four);
    mainnodes::show(node("TWO_VS_TWO"), four);
    if (four) {
        replaysui::fillPlayer(node("PLAYER2"), record.players[mine + 2], tournament);
        // The opponent's partner: with the viewer's side at 1, the panels show players 1, 0, 3 and
        // 2; with side 0, players 0, 1, 2 and 3.
        replaysui::fillPlayer(node("PLAYER3"), record.players[3 - mine], tournament);
    } else {
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t player = side == 0 ? mine : 1 - mine;
            f::UINode* deck = node(side == 0 ? "DECK0" : "DECK1");
            for (int32_t c = 0; c < 8; ++c) {
                const std::string name = "CARD" + std::to_string(c);
                const int32_t value = record.decks[player][c];
                // The unit is in the low 16 bits: 0x0003000A gives unit 10. A negative value marks
                // an empty place and becomes -1, which fillCard draws as the empty card.
                replaysui::fillCard(deck != nullptr ? deck->findChild(name.c_str(), true) : nullptr,
                                    value < 0 ? -1 : (value & 0xFFFF));
            }
        }
    }
}

void ScreenReplays::battleReplayReceived(int32_t listKind, const th::ActivityLog::BattleReplay& record)
{
    // Only TV replays count for the badge; new battle log entries do not.
    if (listKind != 1) {
        return;
    }
    NavBadges& badges = navBadges();
    ScreenServices& services = screenServices();
    if (services.currentTab() == Tab) {
        badges.replaysCount = 0;
        return;
    }
    LogicGameHome* home = screennodes::gameHome();
    const uint32_t time = static_cast<uint32_t>(record.timeStamp);
    // The same test as the row's new mark, so the badge counts what the page would mark. Without a
    // home nothing is known as seen, and the time alone decides.
    if (time - replaysui::kNewSlack > services.lastSeenReplayTime() &&
        (home == nullptr || !home->hasSeenReplay(viewOf(record).tvEntry))) {
        badges.replaysCount = std::min(badges.replaysCount + 1, BadgeCap);
    }
}

void ScreenReplays::battleReplayUpdated(int32_t listKind, const th::ActivityLog::BattleReplay& record)
{
    battleReplayReceived(listKind, record);
}

namespace {

// A scripted run waits for a list before tapping its rows.
void raiseListMark(int32_t listKind) { f::ScriptMarks::raise(listKind == 1 ? "replays tv" : "replays log"); }

}  // namespace

// The codes here are not list numbers: 1 is the battle log and 2 the TV, which is why the mark
// below translates them to 0 and 1.
void ScreenReplays::replayCountReceived(int32_t code, int32_t count, int32_t)
{
    if (count <= 0) {
        mainnodes::show(m_loading, false);
        mainnodes::show(m_empty, true);
        raiseListMark(code == 2 ? 1 : 0);
    }
    if ((code == 1 && m_tab == BattleLog) || (code == 2 && m_tab == Tv)) {
        if (m_list != nullptr) {
            // Rows are reserved before their records arrive. drawItem checks the row against the
            // records held, so a row still without one draws nothing.
            m_list->setProvider(this, std::max(count, 0) + 2, 1, false);
            m_list->scroll = 30.0f;
        }
    }
}

void ScreenReplays::replayListDone(int32_t listKind)
{
    if (listKind == 1 && m_tab == Tv) {
        // The highlight is chosen from the TV list, so it is chosen again now that the list is
        // whole.
        layoutTop(false);
    }
    // Takes the row count from the records that really arrived, in place of the announced one.
    attachList();
    mainnodes::show(m_loading, false);
    mainnodes::show(m_empty, false);
    raiseListMark(listKind);
}

void ScreenReplays::onTvTab(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || !screenServices().tutorialComplete()) {
        return;
    }
    screenServices().playSound(replaysui::kClickSound, 1.0f);
    switchTab(Tv, true);
    replaysui::setGrid(m_item, "BgPopup:07");
    requestTv();
}

void ScreenReplays::onLogTab(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || !screenServices().tutorialComplete()) {
        return;
    }
    screenServices().reportEvent("BatteLog opened", "");
    screenServices().playSound(replaysui::kClickSound, 1.0f);
    switchTab(BattleLog);
    replaysui::setGrid(m_item, "BgPopup:01");
    // Follows the tab switch, which may have shown the empty text; the request hides it again and
    // starts the loading mark.
    requestBattleLog();
}

void ScreenReplays::onHighlightButton(f::UINode* sender, int32_t event, void*)
{
    const auto& records = th::ActivityLog::list(1);
    // The index was chosen earlier and the list may have changed since, so it is checked against
    // the current size.
    if (event != f::UIFunctorBase::Up || sender == nullptr || !screenServices().tutorialComplete() || m_highlight < 0 ||
        m_highlight >= static_cast<int32_t>(records.size())) {
        return;
    }
    const int32_t saved = m_tab;
    // The highlight is a TV record whichever tab is set, and watch and share branch on m_tab. The
    // player's own tab is put back at the end.
    m_tab = Tv;
    const th::ActivityLog::BattleReplay& record = records[static_cast<size_t>(m_highlight)];
    const std::string name = sender->getName();
    for (int32_t i = 0; i < 6; ++i) {
        if (name != replaysui::kButtons[i]) {
            continue;
        }
        if (i == Watch) {
            if (!watch(record)) {
                replaysui::toast(replaysui::kCannotWatchText);
            }
        } else if (i == Share) {
            shareUnlessShared(record);
        } else if (!(i >= 4 && record.playerCount == 2) && record.players[i - 2].homeId != 0) {
            screenServices().openPlayerInfo(record.players[i - 2].homeId);
            closeWebView();
        }
    }
    m_tab = saved;
}

}  // namespace kv
