/*
 * Lists received messages, newest first, and keeps the unread counters of the side bar in step.
 * load registers the state as the inbox listener, so messages are counted whether or not the popup
 * is on top. onInboxMessage updates the counters, drops repeats and passes the rest to addRow,
 * which builds a row and has placeRows work out target positions; update then glides the rows
 * there. Removing the popup ends in seen, which stores the newest time and clears the counters.
 */
#include "menus/progress/StateMenuInbox.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "logic/client/ClientHelpers.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/main/MainNodes.h"

namespace kv {

namespace {

constexpr int32_t kTextSystemName = 838;
constexpr int32_t kTextKickOut = 808;
constexpr int32_t kTextClanMail = 1129;
constexpr int32_t kTextSystemTitle = 1130;
// How old a row's age text may get, in seconds, before update writes it anew.
constexpr int32_t kRefreshSeconds = 61;

// Newest message time taken in so far, 0 until there is one. It lives outside the object, so it
// outlasts a reload of the popup.
int32_t g_latest = 0;

int64_t nowSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

// Accepts null, so optional nodes can be passed unchecked, and also makes the node fully opaque.
void colour(f::UINode* node, float r, float g, float b)
{
    if (node == nullptr) return;
    node->r = r;
    node->g = g;
    node->b = b;
    node->a = 1.0f;
}

std::string inboxText(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

}  // namespace

StateMenuInbox::StateMenuInbox() : MenuState(Id, "Inbox", "/ui/menu/inbox/inbox.txt")
{
    m_closeOnOutsideTap = true;
}

StateMenuInbox::~StateMenuInbox()
{
    // The listener is a raw pointer to this object, so it must be withdrawn before the object
    // goes.
    setInboxListener(nullptr);
    m_templates.removeAllChildren(true, true);
}

// Hands out a reference, so a caller can set the value as well as read it.
int32_t& StateMenuInbox::latestTime() { return g_latest; }
int32_t StateMenuInbox::newCount() { return barRequests().inboxLocal; }

// A message counts as newer only when its time passes seen by more than NewMargin.
bool StateMenuInbox::newer(int32_t time, int32_t seen)
{
    // Signed and wide: a time near 0 must not wrap round to a huge one.
    return static_cast<int64_t>(time) - NewMargin > static_cast<int64_t>(seen);
}

void StateMenuInbox::load()
{
    MenuState::load();
    setInboxListener(this);
}

void StateMenuInbox::bindNodes()
{
    m_list = bind("INBOXLIST", panel());
    m_welcome = bind("WELCOME_TEXT", panel());
    if (auto* scroll = dynamic_cast<f::UINodeItemScrolling*>(m_list)) scroll->contentLength = 0.0f;
    m_templates.removeAllChildren(true, true);
    std::string error;
    f::UILayoutLoader::loadFile("/ui/menu/inbox/inbox_message.txt", &m_templates, true, &error);
    m_template = m_templates.findChild("MESSAGE_NODE", true);
}

// The rows hold raw pointers to nodes in the list, so they are cleared before the nodes are
// removed. The listener stays registered; a message arriving now is still counted, but with
// m_template null buildRow returns null and no row is added.
void StateMenuInbox::unload()
{
    m_rows.clear();
    if (m_list != nullptr) m_list->removeAllChildren(true, true);
    m_list = nullptr;
    m_welcome = nullptr;
    m_template = nullptr;
    m_templates.removeAllChildren(true, true);
    MenuState::unload();
}

void StateMenuInbox::onInboxMessage(InboxMessage* message, int32_t)
{
    if (message == nullptr) return;
    const int32_t t = message->time;
    BarRequests& bar = barRequests();
    // With the inbox on top a message is read as it arrives, so the counter goes to 0. Otherwise
    // it counts when it is newer than the stored seen time, up to MaxNew.
    if (f::StateMachine::topStateId() == Id) {
        bar.inboxLocal = 0;
        if (newer(t, g_latest)) g_latest = t;
    } else if (newer(t, screenServices().inboxSeenTime())) {
        bar.inboxLocal = std::min(bar.inboxLocal + 1, MaxNew);
        if (newer(t, g_latest)) g_latest = t;
        bar.inbox = true;
    }
    // Messages with localId 0 are matched by messageId, so one that is already listed gets no
    // second row. Those with another localId are added without this test.
    if (message->localId == 0) {
        for (const Row& row : m_rows) {
            if (row.messageId == message->messageId) return;
        }
    }
    addRow(*message);
}

namespace {

// Places a child by its centre's distance from its parent's left edge,
// whatever the child's anchor.
void placeFromLeft(f::UINode* node, float parentW, float centreFromLeft)
{
    // In a parent 200 wide with anchorX 0.5, a centre 150 from the left gives x = 150 - 100 = 50.
    node->x = centreFromLeft - node->anchorX * parentW;
}

// Drops the text's last characters for "..." until it is drawn within
// width (whole UTF-8 characters).
void shortenToFit(f::UINodeItemText* label, float width)
{
    if (mainnodes::drawnTextWidth(label) <= width) return;
    std::string text = label->text;
    while (!text.empty()) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the character's first byte, so a
        // two-byte letter is erased whole. The dots are added to the label and not to text, so
        // they don't pile up; if nothing fits, \"...\" remains.
        size_t end = text.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.erase(end);
        label->setText(text + "...");
        if (mainnodes::drawnTextWidth(label) <= width) return;
    }
}

// Sets the message text and grows its box (and so the row) by the text's
// height change: the header and sender stay at the top, the age at the
// bottom. A message past the line cap is cut there.
void growWithText(f::UINode* row, f::UINode* body, const std::string& text)
{
    auto* area = dynamic_cast<f::UINodeItemTextArea*>(body != nullptr ? body->findChild("TEXT", false) : nullptr);
    if (area == nullptr) {
        mainnodes::setText(body != nullptr ? body->findChild("TEXT", false) : nullptr, text);
        return;
    }
    const float before = area->h;
    area->setText(text);
    if (area->lines.size() > static_cast<size_t>(StateMenuInbox::MaxTextLines)) {
        // Taken before the lines are cut, while height and line count still match: 240 over 12
        // lines is 20 per line.
        const float lineH = area->h / static_cast<float>(area->lines.size());
        area->lines.resize(static_cast<size_t>(StateMenuInbox::MaxTextLines));
        area->lines.back().text += "...";
        area->h = lineH * static_cast<float>(area->lines.size());
    }
    // Text shorter than the layout's box gives 0 here, and the box keeps its original height.
    const float grow = std::max(area->h - before, 0.0f);
    if (grow <= 0.0f) {
        area->h = std::max(area->h, before);
        return;
    }
    body->h += grow;
    for (const char* top : {"HEADER", "HEADER_BAND"}) {
        // The body grows around its centre, so each edge moves by half: a growth of 40 shifts the
        // header up 20 and the date down 20.
        if (f::UINode* node = body->findChild(top, false)) node->y -= grow * 0.5f;
    }
    for (const char* bottom : {"DATE", "FLAG_NEW"}) {
        if (f::UINode* node = body->findChild(bottom, false)) node->y += grow * 0.5f;
    }
    // The sender box is a child of the row and not of the body, so it is moved separately.
    if (f::UINode* sender = row->findChild("SENDER_BASE", false)) sender->y -= grow * 0.5f;
    row->h = body->h;
}

}  // namespace

// Returns a detached row, or null without a template; addRow puts it into the list.
f::UINode* StateMenuInbox::buildRow(const InboxMessage& message) const
{
    if (m_template == nullptr) return nullptr;
    f::UINode* row = m_template->clone();
    f::UINode* sender = mainnodes::find(row, "SENDER_BASE");
    f::UINode* name = mainnodes::find(sender, "NAME");
    f::UINode* clan = mainnodes::find(sender, "CLAN");
    f::UINode* body = mainnodes::find(row, "MESSAGE_BASE");
    // Kinds past the known ones show as system messages.
    const bool system = message.kind != 0 && message.kind != 1;
    if (system) {
        mainnodes::setText(name, inboxText(kTextSystemName));
        mainnodes::setText(clan, "");
        colour(name, 173.0f / 255.0f, 1.0f, 47.0f / 255.0f);
        colour(body, 173.0f / 255.0f, 1.0f, 47.0f / 255.0f);
    } else {
        mainnodes::setText(name, message.senderName);
        mainnodes::setText(clan, message.detail);
        colour(name, 1.0f, 1.0f, 1.0f);
        colour(body, 1.0f, 1.0f, 1.0f);
    }
    // The name hugs the right edge of the sender box, its mark just left of
    // it; its box is the text as drawn (the readable floor grows small
    // texts), and a name past the room there ends in "..." instead of running
    // out of the row.
    const float senderW = sender != nullptr ? sender->w : 0.0f;
    float nameW = 0.0f;
    if (auto* label = dynamic_cast<f::UINodeItemText*>(name); label != nullptr && sender != nullptr) {
        const float room = std::max(senderW - 2.0f * MarkGap - MarkRoom, 0.0f);
        shortenToFit(label, room);
        nameW = std::min(mainnodes::drawnTextWidth(label), room);
        label->w = nameW;
        placeFromLeft(label, senderW, senderW - NameInset - nameW * 0.5f);
    }
    f::UINode* supportIcon = mainnodes::find(sender, "SUPPORT_ICON");
    f::UINode* flag = mainnodes::find(sender, "FLAG");
    mainnodes::show(supportIcon, false);
    mainnodes::show(flag, false);
    f::UINode* mark = nullptr;
    // A player's message shows the flag when its value is 0 or more, and a system message shows
    // the support icon. With neither, both marks stay hidden.
    if (!system && message.value >= 0 && flag != nullptr) {
        if (auto* icon = dynamic_cast<f::UINodeItemSprite*>(flag->findChild("ICON", false))) icon->frame = message.value;
        mark = flag;
    } else if (system) {
        mark = supportIcon;
    }
    if (mark != nullptr) {
        mainnodes::show(mark, true);
        // Depends on nameW, so the name must be shortened and measured first.
        placeFromLeft(mark, senderW, senderW - MarkGap - nameW - mark->w * 0.5f);
    }
    mainnodes::setText(mainnodes::find(body, "DATE"), ClientHelpers::formatTimeAgo(message.time));
    mainnodes::show(mainnodes::find(body, "FLAG_NEW"), false);
    growWithText(row, body, message.text);
    f::UINode* header = mainnodes::find(body, "HEADER");
    if (message.kind == 0) {
        mainnodes::setText(header, Localization::getText(inboxText(kTextKickOut).c_str()));
        colour(header, 1.0f, 0.0f, 0.0f);
    } else if (message.kind == 1) {
        mainnodes::setText(header, Localization::getText(inboxText(kTextClanMail).c_str()));
        colour(header, 61.0f / 255.0f, 148.0f / 255.0f, 245.0f / 255.0f);
    } else {
        // A system message may bring its own title in extra; an empty one falls back to the
        // standard title.
        const std::string title = message.extra.empty() ? inboxText(kTextSystemTitle) : message.extra;
        mainnodes::setText(header, Localization::getText(title.c_str()));
        colour(header, 0.0f, 0.0f, 0.0f);
    }
    // placeRows stacks by the row's height, so it has to follow the body even when the text didn't
    // grow.
    if (body != nullptr) row->h = body->h;
    return row;
}

void StateMenuInbox::addRow(const InboxMessage& message)
{
    f::UINode* node = buildRow(message);
    if (node == nullptr || m_list == nullptr) return;
    // The oldest row goes once the list is full.
    if (static_cast<int32_t>(m_rows.size()) >= MaxRows) {
        Row& oldest = m_rows.back();
        // Taken out of the list before it is deleted, so the list keeps no pointer to a freed
        // node.
        m_list->removeChild(oldest.node);
        f::UINode::deleteTree(oldest.node);
        m_rows.pop_back();
    }
    m_list->addChild(node);
    Row row;
    row.node = node;
    row.kind = message.kind;
    row.messageId = message.messageId;
    row.refreshed = nowSeconds();
    row.time = message.time;
    m_rows.insert(m_rows.begin(), row);
    // Must come before the line below, which derives the new row's starting point from its fresh
    // targetY.
    placeRows();
    // It slides in from above its place.
    node->y = m_rows.front().targetY - node->h;
}

// Sets targets and the scroll length but moves no node. Each row takes its height plus RowGap: in
// a list 400 high with two slots of 100, the top is -200, the targets are -150 and -50, and the
// content length is 200.
void StateMenuInbox::placeRows()
{
    const float top = m_list != nullptr ? -m_list->h * 0.5f : 0.0f;
    float pen = 0.0f;
    for (Row& row : m_rows) {
        const float b = row.node->h + RowGap;
        row.targetY = top + pen + b * 0.5f;
        pen += b;
    }
    if (auto* scroll = dynamic_cast<f::UINodeItemScrolling*>(m_list)) scroll->contentLength = pen;
}

void StateMenuInbox::enter(bool resumed)
{
    MenuState::enter(resumed);
    if (resumed) return;
    const int32_t fresh = barRequests().inboxLocal;
    // The side bar's tap told the server, which sends the notices.
    m_askedServer = barRequests().inboxServer != 0;
    // The welcome text is for an inbox with no rows and nothing unread, either local or on the
    // server.
    mainnodes::show(m_welcome, fresh == 0 && barRequests().inboxServer == 0 && m_rows.empty());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        f::UINode* body = mainnodes::find(m_rows[i].node, "MESSAGE_BASE");
        // Rows are newest first, so the unread ones are the first few: with fresh = 2, rows 0 and
        // 1 show the new flag in place of the date.
        const bool isNew = static_cast<int32_t>(i) < fresh;
        mainnodes::show(mainnodes::find(body, "DATE"), !isNew);
        mainnodes::show(mainnodes::find(body, "FLAG_NEW"), isNew);
    }
    screenServices().playSound(OpenSound, 1.0f);
}

void StateMenuInbox::exit(bool removed)
{
    MenuState::exit(removed);
    // Closed (back or a tap beside it): what was listed counts as seen.
    if (removed) seen();
}

void StateMenuInbox::update(float dt)
{
    MenuState::update(dt);
    const int64_t now = nowSeconds();
    // Makes the glide independent of the frame rate: a step of 0.5 s leaves 1% of the distance,
    // and two of them leave 0.01%, the same as one step of 1 s.
    const float k = 1.0f - std::pow(0.0001f, dt);
    for (Row& row : m_rows) {
        if (now - row.refreshed >= kRefreshSeconds) {
            mainnodes::setText(mainnodes::find(mainnodes::find(row.node, "MESSAGE_BASE"), "DATE"),
                               ClientHelpers::formatTimeAgo(row.time));
            row.refreshed = now;
        }
        if (std::fabs(row.node->y - row.targetY) > 0.001f) row.node->y += (row.targetY - row.node->y) * k;
    }
}

// True while the server's notices are still expected or a row is more than half a unit from its
// place.
bool StateMenuInbox::filling() const
{
    if (m_askedServer && screenServices().inboxServerUnread() != 0) return true;
    for (const Row& row : m_rows) {
        if (std::fabs(row.node->y - row.targetY) > 0.5f) return true;
    }
    return false;
}

void StateMenuInbox::seen()
{
    // A g_latest of 0 means no message time was taken in, and the stored seen time must not be set
    // back to 0.
    if (g_latest != 0) screenServices().setInboxSeenTime(g_latest);
    BarRequests& bar = barRequests();
    bar.inboxLocal = 0;
    bar.inboxServer = 0;
    bar.inbox = true;
}

}  // namespace kv
