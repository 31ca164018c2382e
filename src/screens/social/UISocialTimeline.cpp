/*
 * Shows the clan stream as a scrolling column of items, newest on top, and sends the taps on them
 * to the clan, replay and battle services. load() reads the item templates and registers for the
 * stream's callbacks; each message shown is then a filled clone of a template, with a record in
 * m_items that holds its node and resting place. New messages are put on top at once, while larger
 * changes only set a shared refresh flag that update() works off in the next frame. Buttons carry
 * an id instead of a message pointer, so message handlers look the message up again when tapped.
 */
#include "screens/social/UISocialTimeline.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientHelpers.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/services/ReplayPlayback.h"
#include "online/social/SocialReceivers.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "screens/bars/BarNodes.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"
#include "screens/social/ScreenSocial.h"
#include "screens/social/UISocialFriendlyBattle.h"

namespace kv {

namespace {

constexpr int32_t kSoundDonate = 160;
constexpr int32_t kSoundClose = 166;
constexpr int32_t kTextFriendly = 11;
constexpr int32_t kTextTeamFriendly = 1875;
constexpr int32_t kTextAcceptedBy = 1123;
constexpr int32_t kTextDeclinedBy = 1122;
constexpr int32_t kTextNotAllowed = 1137;
constexpr int32_t kTextNoClan = 757;
constexpr int32_t kTextViews = 824;
constexpr int32_t kTextShares = 750;
constexpr int32_t kTextViewsUpdated = 744;
constexpr int32_t kTextChallengeWaits = 1003;
constexpr int32_t kSoundReplay = 131;
// Donation statuses 1-6 and their toasts.
constexpr int32_t kDonateToasts[7] = {0, 1008, 1004, 1006, 1005, 1009, 1007};

// load() reads these into one holder; templateFor() picks an item by its node name, not by its
// position here.
const char* const kTemplateFiles[] = {
    "/ui/menu/timeline/itemChatOthers.txt",     "/ui/menu/timeline/itemChatOwn.txt",
    "/ui/menu/timeline/itemInfoNeutral.txt",    "/ui/menu/timeline/itemInfoPositive.txt",
    "/ui/menu/timeline/itemInfoNegative.txt",   "/ui/menu/timeline/itemFriendly.txt",
    "/ui/menu/timeline/itemFriendlyResults.txt", "/ui/menu/timeline/itemJoinRequest.txt",
    "/ui/menu/timeline/itemJoinDecision.txt",   "/ui/menu/timeline/itemDonateSpells.txt",
    "/ui/menu/timeline/itemReplay.txt",         "/ui/menu/timeline/itemReplay2v2.txt"};

int32_t timelineNow() { return static_cast<int32_t>(f::uiHost().wallClockSeconds()); }

// Makes the node touchable and stores the id in its userValue, where the handler reads it back
// with messageIdOf(). Each call creates a new functor, so the update paths of fillJoinRequest()
// and fillCardRequest() do not bind again.
template <class Owner>
void bindWithId(f::UINode* node, Owner* owner, void (Owner::*method)(f::UINode*, int32_t, void*), int64_t id)
{
    if (node == nullptr) {
        return;
    }
    node->flags |= f::UINode::Touchable;
    node->setListener(new f::UIFunctor<Owner>(owner, method));
    node->userValue = static_cast<uint64_t>(id);
}

// The text's height grows the item by what the text grew.
float setGrowingText(f::UINode* node, const std::string& value)
{
    // Only a text area reports growth: one that goes from a height of 20 to 60 returns 40, which
    // the caller adds to the item. Other nodes just take the text and return 0.
    if (auto* area = dynamic_cast<f::UINodeItemTextArea*>(node)) {
        const float before = area->h;
        area->setText(value);
        return area->h - before;
    }
    mainnodes::setText(node, value);
    return 0.0f;
}

// Groups of three digits (the shared buffer copied at once).
std::string grouped(int32_t value) { return formatGroupedNumber(value); }

// Reads whatever id bindWithId() stored, which is a message id on buttons but a player's account
// id on names. A null node gives 0.
int64_t messageIdOf(const f::UINode* node) { return node != nullptr ? static_cast<int64_t>(node->userValue) : 0; }

// A tap whose finger moved far enough was a drag of the list.
// Texts in one line from the parent's left edge, each box its text as
// drawn (the readable floor may grow it): left aligned, each starts where
// its box does. A word gap of 6 goes between two texts unless the first
// already ends in a space or the second starts with a slash ("14/16").
void placeSideBySide(f::UINode* parent, std::initializer_list<const char*> names)
{
    if (parent == nullptr) return;
    const f::UINode* first = nullptr;
    std::string previous;
    float pen = 0.0f;
    for (const char* name : names) {
        f::UINode* node = parent->findChild(name, false);
        // A missing node is skipped and takes neither width nor gap.
        if (node == nullptr) continue;
        const std::string text = mainnodes::textOf(node);
        if (first == nullptr) {
            first = node;
        } else {
            // With drawn widths of 40, 20 and 25 for "You have", "14" and "/16", the texts start
            // at 0, 46 and 66: a gap of 6 before the number, none before the slash.
            const bool joined = (!previous.empty() && previous.back() == ' ') || (!text.empty() && text.front() == '/');
            pen += joined ? 0.0f : 6.0f;
            node->h = first->h;
        }
        node->w = mainnodes::drawnTextWidth(node);
        // x is the box's centre measured from its anchor, so the anchor's own offset is taken off.
        // In a parent 100 wide with anchorX 0.5, a first text 30 wide gets 15 - 50 = -35, which
        // puts its left edge on the parent's.
        node->x = pen + node->w * 0.5f - node->anchorX * parent->w;
        pen += node->w;
        previous = text;
    }
}

// A null node counts as dragged too, so handlers that ask this first leave before they use the
// sender.
bool dragged(const f::UINode* node) { return node == nullptr || f::uiHost().firstTouchMoved(); }

}  // namespace

UISocialTimeline::UISocialTimeline() = default;

// unload() sets the holder to null after deleting it, so the templates are not deleted twice when
// both run.
UISocialTimeline::~UISocialTimeline()
{
    closeChat();
    if (m_holder != nullptr) {
        f::UINode::deleteTree(m_holder);
        m_holder = nullptr;
    }
}

// Prepares the timeline but builds no items; those come with the next rebuild or added message. If
// the page has no scrolling CONTENT node, m_content stays null and the methods that build items
// return early.
void UISocialTimeline::load(f::UINode* timeline, ScreenSocial* screen)
{
    m_screen = screen;
    m_timeline = timeline;
    m_content = dynamic_cast<f::UINodeItemScrolling*>(timeline != nullptr ? timeline->findChild("CONTENT", true)
                                                                            : nullptr);
    // Templates are loaded once and kept until unload(), so a repeated load() only points the
    // timeline at the new page nodes.
    if (m_holder == nullptr) {
        m_holder = new f::UINode();
        for (const char* file : kTemplateFiles) {
            std::string error;
            f::UILayoutLoader::loadFile(file, m_holder, true, &error);
        }
        for (const char* name : {"ITEM_CHAT_OTHER", "ITEM_CHAT_OWN", "ITEM_INFO_NEU", "ITEM_INFO_POS", "ITEM_INFO_NEG",
                                 "ITEM_FRIENDLY", "ITEM_RESULTS", "REPLAY_NODE", "REPLAY_NODE_2V2", "ITEM_JOINREQ",
                                 "ITEM_JOINDEC", "ITEM_DONATE"}) {
            m_holder->findChild(name, true);
        }
    }
    // From here on the onSocialMessage callbacks can arrive, so the content and templates must be
    // set up before this; unload() takes the registration back.
    setClanListener(this);
    setExtent(0.0f);
}

// Deletes the holder, which this object created, but only forgets the content and timeline nodes,
// which came from the page. The records go as well, because they hold raw pointers to item nodes.
void UISocialTimeline::unload()
{
    closeChat();
    m_items.clear();
    if (m_holder != nullptr) {
        f::UINode::deleteTree(m_holder);
        m_holder = nullptr;
    }
    setClanListener(nullptr);
    m_content = nullptr;
    m_timeline = nullptr;
}

// Nodes and records are emptied together: a record left behind would point to a removed node, and
// update() would still move it.
void UISocialTimeline::clear()
{
    if (m_content != nullptr) {
        m_content->removeAllChildren(true, true);
    }
    m_items.clear();
    setExtent(0.0f);
}

float UISocialTimeline::contentExtent() const { return m_extent; }

// Keeps m_extent and the scroller's contentLength equal. Change the length through here, since
// onMessageAdded() adds to m_extent and would otherwise continue from an old value.
void UISocialTimeline::setExtent(float extent)
{
    m_extent = extent;
    if (m_content != nullptr) {
        m_content->contentLength = extent;
    }
}

// Only sets a flag, so several requests before the next update() cost one rebuild, and a tap
// handler does not have its own item removed while it is still running.
void UISocialTimeline::requestRebuild() { socialRefreshFlags() |= FlagRebuild; }

// Builds the whole list again, with each item already at its resting place, so nothing slides
// afterwards. The extent is the sum of the item heights plus one Gap per item.
void UISocialTimeline::rebuild()
{
    if (m_content == nullptr) {
        return;
    }
    m_content->removeAllChildren(true, true);
    m_items.clear();
    // y grows downwards here: the content's top edge is at -height/2.
    float top = -m_content->h * 0.5f;
    float total = 0.0f;
    const auto& messages = socialMessages();
    // The messages are walked from the back, which puts the last one on top. This matches
    // onMessageAdded(), which inserts new items at the front of m_items.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        // Half a Gap is kept above each item and half below. With a content height of 400, a Gap
        // of 10 and an item 60 high, y is -195 + 30 = -165, the same as targetY = -200 + 35, and
        // the next item starts at -130.
        f::UINode* node = buildItem(**it, top + Gap * 0.5f);
        // A message that yields no item takes no room, so the next one moves up to this top.
        if (node == nullptr) {
            continue;
        }
        m_content->addChild(node);
        Item item;
        item.node = node;
        item.targetY = top + (node->h + Gap) * 0.5f;
        item.kind = (*it)->kind;
        item.messageId = (*it)->messageId;
        item.stamp = timelineNow();
        item.messageTime = (*it)->time;
        m_items.push_back(item);
        top += node->h + Gap;
        total += node->h + Gap;
    }
    setExtent(total);
}

// Returns the pattern itself, which belongs to the holder; clone it before filling. Null means the
// message gets no item, as with a kind not listed here.
f::UINode* UISocialTimeline::templateFor(const SocialMessage& message) const
{
    if (m_holder == nullptr) {
        return nullptr;
    }
    const char* name = nullptr;
    switch (message.kind) {
        case 0: {
            // Own lines by account id: a name can be taken by anyone.
            const int64_t own = screenServices().accountId();
            // While the own account id is 0, each chat line counts as someone else's.
            name = own != 0 && message.senderId == own ? "ITEM_CHAT_OWN" : "ITEM_CHAT_OTHER";
            break;
        }
        case 1: name = "ITEM_INFO_NEU"; break;
        case 2: name = "ITEM_INFO_POS"; break;
        case 3: name = "ITEM_INFO_NEG"; break;
        case SocialMessage::KIND_REPLAY:
            // More than two players means a 2v2 battle, which needs the pattern with partner
            // names.
            name = static_cast<const SocialMessageReplay&>(message).battle.playerCount > 2 ? "REPLAY_NODE_2V2"
                                                                                           : "REPLAY_NODE";
            break;
        case SocialMessage::KIND_FRIENDLY_BATTLE: name = "ITEM_FRIENDLY"; break;
        case SocialMessage::KIND_FRIENDLY_RESULT: name = "ITEM_RESULTS"; break;
        case SocialMessage::KIND_JOIN_REQUEST: name = "ITEM_JOINREQ"; break;
        case SocialMessage::KIND_REQUEST_SPELL: name = "ITEM_DONATE"; break;
        default: return nullptr;
    }
    return m_holder->findChild(name, true);
}

// Clones the pattern, fills it for its kind and places its upper edge at top. The caller gets a
// node that is in no tree yet and must add it to the content; null means the message is not shown,
// for instance while there is no home.
f::UINode* UISocialTimeline::buildItem(const SocialMessage& message, float top)
{
    if (socialnodes::home() == nullptr) {
        return nullptr;
    }
    const f::UINode* pattern = templateFor(message);
    if (pattern == nullptr) {
        return nullptr;
    }
    f::UINode* item = pattern->clone();
    // Replay items return early because fillReplay() fills their chat bubble through fillCommon()
    // and sets their height, position and id itself.
    if (message.kind == SocialMessage::KIND_REPLAY) {
        fillReplay(item, static_cast<const SocialMessageReplay&>(message), top);
        return item;
    }
    bool keep = true;
    if (message.kind == SocialMessage::KIND_FRIENDLY_BATTLE) {
        keep = fillFriendly(item, message);
    } else if (message.kind == SocialMessage::KIND_JOIN_REQUEST) {
        fillJoinRequest(item, message, false);
    } else if (message.kind == SocialMessage::KIND_REQUEST_SPELL) {
        keep = fillCardRequest(item, message, true);
    } else if (message.kind == SocialMessage::KIND_FRIENDLY_RESULT) {
        fillResult(item, static_cast<const SocialMessageReplay&>(message));
    }
    // The clone has no parent yet, so nobody else would delete it.
    if (!keep) {
        f::UINode::deleteTree(item);
        return nullptr;
    }
    // fillCommon() can make the item taller, so y is derived from the height only after it.
    fillCommon(item, message);
    item->y = top + item->h * 0.5f;
    item->userValue = static_cast<uint64_t>(message.messageId);
    return item;
}

std::string UISocialTimeline::clanNameText(const std::string& name)
{
    return name.empty() ? socialnodes::textByIndex(kTextNoClan) : name;
}

// A replay plays only if it was recorded and its three version numbers match the server's;
// otherwise NO_REPLAY takes the button's place. The handler depends on the kind because
// startReplay() refuses a message of a different kind than it was called for.
void UISocialTimeline::fillReplayButton(f::UINode* item, const SocialMessageReplay& replay)
{
    f::UINode* button = mainnodes::find(item, "BUTTON_REPLAY");
    const bool plays = replay.hasReplay &&
                       screenServices().isServerVersion(replay.versions[0], replay.versions[1], replay.versions[2]);
    mainnodes::show(button, plays);
    mainnodes::show(mainnodes::find(item, "NO_REPLAY"), !plays);
    if (plays) {
        bindWithId(button, this,
                   replay.kind == SocialMessage::KIND_REPLAY ? &UISocialTimeline::onReplay
                                                             : &UISocialTimeline::onResultReplay,
                   replay.messageId);
    }
}

// Fills a shared battle made of two parts, the sender's chat line and the battle panel below it,
// and sizes the item to hold both.
void UISocialTimeline::fillReplay(f::UINode* item, const SocialMessageReplay& replay, float top)
{
    const th::ActivityLog::BattleReplay& battle = replay.battle;
    const bool team = battle.playerCount > 2;
    // The viewer always stands on the left.
    int32_t left = 0;
    int32_t right = 1;
    const int64_t own = screenServices().accountId();
    // If the viewer is players[1], left becomes 1 and right 0. Names, clans and scores below go
    // through these two indexes, so the sides change places as a whole.
    if (own != 0 && battle.players[1].homeId == own) {
        std::swap(left, right);
    }
    f::UINode* text = mainnodes::find(item, "ITEM_TEXT");
    const bool ownLine = own != 0 && replay.senderId == own;
    f::UINode* bubble = mainnodes::find(text, ownLine ? "ITEM_CHAT_OWN" : "ITEM_CHAT_OTHER");
    mainnodes::show(mainnodes::find(text, ownLine ? "ITEM_CHAT_OTHER" : "ITEM_CHAT_OWN"), false);
    f::UINode* panel = mainnodes::find(item, "ITEM_REPLAY");
    // player picks the name and clan shown, shownId the account that a tap on the name opens. With
    // the viewer at index 1 in a 2v2, PLAYER2 shows players[3] and opens the id of players[1].
    const auto fillSide = [this, &battle](f::UINode* owner, const char* nameNode, const char* clanNode, int32_t player,
                                          int32_t shownId) {
        f::UINode* name = mainnodes::find(owner, nameNode);
        mainnodes::setText(name, battle.players[player].name);
        bindWithId(name, this, &UISocialTimeline::onNameTap, battle.players[shownId].homeId);
        mainnodes::setText(mainnodes::find(owner, clanNode), clanNameText(battle.players[player].clanName));
    };
    fillSide(panel, "PLAYER", "CLAN", left, left);
    fillSide(panel, "OPPONENT", "OPPONENT_CLAN", right, right);
    if (team) {
        // Partners stand beside their side (players 2 and 3) with its id.
        fillSide(panel, "PLAYER2", "CLAN2", left + 2, left);
        fillSide(panel, "OPPONENT2", "OPPONENT_CLAN2", right + 2, right);
    }
    const std::string views = grouped(replay.views);
    mainnodes::setText(mainnodes::find(panel, "VIEWS"),
                       socialnodes::replaced(socialnodes::textByIndex(kTextViews), "<num>", views));
    f::UINode* shares = mainnodes::find(panel, "SHARES");
    mainnodes::setText(shares, socialnodes::replaced(socialnodes::textByIndex(kTextShares), "<num>",
                                                     grouped(replay.shares)));
    mainnodes::show(shares, false);
    mainnodes::setText(mainnodes::find(panel, "SCORE0"), grouped(battle.players[left].stars));
    mainnodes::setText(mainnodes::find(panel, "SCORE1"), grouped(battle.players[right].stars));
    fillReplayButton(panel, replay);
    // The bubble grows with its text, and the surrounding text node takes over that height so that
    // the sums below count it.
    if (bubble != nullptr) {
        fillCommon(bubble, replay);
        if (text != nullptr && bubble->findChild("TEXT", false) != nullptr) {
            text->h = bubble->h;
        }
    }
    const float bubbleHeight = bubble != nullptr ? bubble->h : 0.0f;
    const float textHeight = text != nullptr ? text->h : 0.0f;
    const float panelHeight = panel != nullptr ? panel->h : 0.0f;
    item->h = textHeight + Gap + panelHeight;
    // y grows downwards: the line on top, the battle below it.
    if (text != nullptr) {
        text->y = -item->h * 0.5f + textHeight * 0.5f;
    }
    if (panel != nullptr) {
        panel->y = -item->h * 0.5f + bubbleHeight + Gap + panelHeight * 0.5f;
    }
    item->y = top + item->h * 0.5f;
    item->userValue = static_cast<uint64_t>(replay.messageId);
}

// Shows the two sides in the order the message holds them, without the swap fillReplay() makes.
// The sender's name, text and date follow from fillCommon(), which buildItem() calls next.
void UISocialTimeline::fillResult(f::UINode* item, const SocialMessageReplay& result)
{
    const th::ActivityLog::BattleReplay& battle = result.battle;
    f::UINode* opponent = mainnodes::find(item, "OPPONENT");
    mainnodes::setText(opponent, battle.players[1].name);
    bindWithId(opponent, this, &UISocialTimeline::onNameTap, battle.players[1].homeId);
    mainnodes::setText(mainnodes::find(item, "SCORE0"), std::to_string(battle.players[0].stars));
    mainnodes::setText(mainnodes::find(item, "SCORE1"), std::to_string(battle.players[1].stars));
    mainnodes::setText(mainnodes::find(item, "VIEWS"), grouped(result.views) + " views");
    mainnodes::setText(mainnodes::find(item, "CLAN"), clanNameText(battle.players[0].clanName));
    mainnodes::setText(mainnodes::find(item, "OPPONENT_CLAN"), clanNameText(battle.players[1].clanName));
    fillReplayButton(item, result);
}

// Fills the parts that several templates share. Each one is optional, so a template without a date
// or role simply goes without it. The item's height grows by what its text grew, so positions must
// be worked out after this call.
void UISocialTimeline::fillCommon(f::UINode* item, const SocialMessage& message)
{
    if (f::UINode* text = item->findChild("TEXT", false)) {
        item->h += setGrowingText(text, message.text);
    }
    if (f::UINode* name = item->findChild("NAME", false)) {
        mainnodes::setText(name, message.senderName);
        bindWithId(name, this, &UISocialTimeline::onNameTap, message.senderId);
    }
    if (f::UINode* date = item->findChild("DATE", false)) {
        mainnodes::setText(date, ClientHelpers::formatTimeAgo(message.time));
    }
    // senderValue is read as the sender's clan role here.
    if (auto* role = dynamic_cast<f::UINodeItemSprite*>(item->findChild("ROLE", false))) {
        role->frame = getClanRoleIcon(message.senderValue);
    }
}

// Returns false for a challenge whose flag is set, and buildItem() then drops the item. An update
// of a challenge therefore goes through a rebuild, which can leave it out.
bool UISocialTimeline::fillFriendly(f::UINode* item, const SocialMessage& message)
{
    const auto& battle = static_cast<const SocialMessageFriendlyBattle&>(message);
    if (battle.flag != 0) {
        return false;
    }
    f::UINode* accept = mainnodes::find(item, "ACCEPT");
    f::UINode* cancel = mainnodes::find(item, "CANCEL");
    // This is about the player's own waiting challenge, not about this message: while there is
    // one, all friendly items built offer the cancel button instead of the accept button.
    const bool waiting = selectedSocialEntry() != 0;
    mainnodes::show(accept, !waiting);
    mainnodes::show(cancel, waiting);
    if (waiting) {
        bars::pulse(cancel);
    }
    // Both buttons are bound whichever is visible, so switching between them later needs no new
    // binding.
    bindWithId(mainnodes::find(item, "BUTTON_OK"), this, &UISocialTimeline::onFriendlyAccept, message.messageId);
    bindWithId(mainnodes::find(item, "BUTTON_CANCEL"), this, &UISocialTimeline::onFriendlyCancel, message.messageId);
    mainnodes::setText(mainnodes::find(item, "BU_FRAXLE_TXT"),
                       socialnodes::textByIndex(battle.challengeFlag != 0 ? kTextTeamFriendly : kTextFriendly));
    return true;
}

// Used both for a new item and, with update set, for one already on show; the buttons are bound
// only the first time. State 1 is still open, 2 declined and 3 accepted; any other state leaves
// the item as it is.
void UISocialTimeline::fillJoinRequest(f::UINode* item, const SocialMessage& message, bool update)
{
    const auto& request = static_cast<const SocialMessageJoinRequest&>(message);
    f::UINode* buttons = mainnodes::find(item, "BUTTON_NODE");
    f::UINode* ok = mainnodes::find(buttons, "BUTTON_OK");
    f::UINode* no = mainnodes::find(buttons, "BUTTON_CANCEL");
    f::UINode* info = mainnodes::find(item, "INFO");
    if (!update) {
        bindWithId(ok, this, &UISocialTimeline::onMemberAccept, message.messageId);
        bindWithId(no, this, &UISocialTimeline::onMemberDecline, message.messageId);
    }
    if (request.requestState == 2 || request.requestState == 3) {
        if (update) {
            mainnodes::show(buttons, false);
        } else {
            mainnodes::show(ok, false);
            mainnodes::show(no, false);
        }
        mainnodes::show(info, true);
        // An answered request reads as the decision followed by responseText; state 3 takes text
        // 1123, state 2 text 1122.
        mainnodes::setText(info, socialnodes::textByIndex(request.requestState == 3 ? kTextAcceptedBy : kTextDeclinedBy) + " " +
                                     request.responseText);
    } else if (request.requestState == 1) {
        mainnodes::show(info, false);
    }
}

// Amounts in the message are in capacity, and dividing by the capacity of one card gives cards:
// with 10 per card, 20 donated of 40 requested shows "2/4". When building, a full request returns
// false and gets no item. An update does not drop it, so an item that fills up stays until the
// next rebuild.
bool UISocialTimeline::fillCardRequest(f::UINode* item, const SocialMessage& message, bool build)
{
    const auto& request = static_cast<const SocialMessageRequestSpell&>(message);
    const int32_t unit = request.requestedCard;
    // A unit the rules do not know has no capacity: no item.
    const int32_t capacity = LogicStaticData::getUnit(unit) != nullptr ? LogicStaticData::getUnitDonateCapacity(unit) : 0;
    const int32_t received = capacity > 0 ? request.donatedCapacity / capacity : 0;
    const int32_t requested = capacity > 0 ? request.requestValue / capacity : 0;
    if (build && (capacity <= 0 || received == requested)) {
        return false;
    }
    mainnodes::setText(mainnodes::find(item, "BAR_VALUE"), std::to_string(received) + "/" + std::to_string(requested));
    f::UINode* mine = mainnodes::find(item, "MY_DONATES");
    mainnodes::show(mine, request.ownDonationCount != 0);
    if (request.ownDonationCount != 0) {
        mainnodes::setText(mine, "x" + std::to_string(request.ownDonationCount));
    }
    int32_t owned = 0;
    int32_t needed = 0;
    int32_t status = ClientLogic::DONATE_NO_HOME;
    if (ClientLogic* logic = screenServices().clientLogic()) {
        // donation.cards packs two numbers, the owned cards in the low 32 bits and the needed ones
        // in the high 32. 0x0000000A00000003 is therefore 3 owned and 10 needed, shown as "3/10".
        const ClientLogic::DonationStatus donation =
            logic->getDonationStatus(message.senderId, unit, request.ownDonationCount);
        owned = static_cast<int32_t>(donation.cards & 0xffffffff);
        needed = static_cast<int32_t>(donation.cards >> 32);
        status = donation.status;
    }
    mainnodes::setText(mainnodes::find(item, "MY_UNITS"), std::to_string(owned));
    mainnodes::setText(mainnodes::find(item, "MY_UNITS_NEXT"), "/" + std::to_string(needed));
    // Must follow the setText calls above, since the positions come from the drawn widths of the
    // current texts.
    placeSideBySide(mainnodes::find(item, "UNITSNODE"), {"YOUHAVE", "MY_UNITS", "MY_UNITS_NEXT"});
    f::UINode* button = mainnodes::find(item, "BUTTON_OK");
    // A gray button still takes taps; onDonate() then tells the player why the donation is
    // refused.
    socialnodes::setGrid(button, status == 0 ? "But:GreenSmall" : "But:GraySmall");
    if (build) {
        bindWithId(button, this, &UISocialTimeline::onDonate, message.messageId);
    }
    if (auto* bar = dynamic_cast<f::UINodeItemProgressBar*>(mainnodes::find(item, "BAR"))) {
        // Building counts the bar in cards, updating in capacity. Value and maximum always change
        // unit together, so 2 of 4 and 20 of 40 fill it equally.
        bar->value = static_cast<float>(build ? received : request.donatedCapacity);
        // At least 1, so the bar never gets a maximum of zero.
        bar->maximum = static_cast<float>(std::max(1, build ? requested : request.requestValue));
    }
    const int32_t rarity = screenServices().cardRarity(unit);
    // At most one background shows; a rarity outside 0 to 2 hides all three.
    mainnodes::show(mainnodes::find(item, "BG_PRIMAL"), rarity == 0);
    mainnodes::show(mainnodes::find(item, "BG_EVOLVED"), rarity == 1);
    mainnodes::show(mainnodes::find(item, "BG_MYTHICAL"), rarity == 2);
    UICard::setCardPicture(mainnodes::find(item, "UNIT"), unit);
    if (auto* frame = dynamic_cast<f::UINodeItemSprite*>(mainnodes::find(item, "FRAME"))) {
        frame->frame = UICard::rarityFrame(rarity);
    }
    return true;
}

// A negative kind matches any kind. The result points into m_items, so use it before the list
// changes again.
UISocialTimeline::Item* UISocialTimeline::findItem(int64_t messageId, int32_t kind)
{
    for (Item& item : m_items) {
        if (item.messageId == messageId && (kind < 0 || item.kind == kind)) {
            return &item;
        }
    }
    return nullptr;
}

void UISocialTimeline::onSocialMessageAdded(SocialMessage* message, int32_t event)
{
    onMessageAdded(message, event);
}
void UISocialTimeline::onSocialMessageUpdated(SocialMessage* message, int32_t event)
{
    onMessageUpdated(message, event);
}
// The change is not described any closer, so the whole list is built again in the next update().
void UISocialTimeline::onSocialMessagesChanged(SocialMessage*) { requestRebuild(); }

// Puts a new message on top and lets the older items slide down to make room. A message that is
// already shown is either updated in place or ignored, so an id does not appear twice.
void UISocialTimeline::onMessageAdded(SocialMessage* message, int32_t event)
{
    if (message == nullptr) {
        return;
    }
    // Unread counting comes before the checks below, so it also covers messages that get no item
    // or are already on show.
    if (m_screen != nullptr) {
        m_screen->countUnread(message->time, event);
    }
    // With events 4 and 8 a known message may come again with new contents, so its item is
    // refreshed instead.
    if ((event == 4 || event == 8) && findItem(message->messageId, message->kind) != nullptr) {
        onMessageUpdated(message, event);
        return;
    }
    if (m_content == nullptr || findItem(message->messageId, -1) != nullptr) {
        return;
    }
    const float top = -m_content->h * 0.5f;
    f::UINode* node = buildItem(*message, top);
    if (node == nullptr) {
        return;
    }
    m_content->addChild(node);
    const float shift = node->h + Gap;
    // Only the targets move here; update() carries the nodes after them. With an item 60 high and
    // a Gap of 10, each older item ends up 70 lower.
    for (Item& item : m_items) {
        item.targetY += shift;
    }
    Item added;
    added.node = node;
    // The same resting place a rebuild would give the top item: with a content height of 400 and a
    // shift of 70 it is (-400 + 70) / 2 = -165.
    added.targetY = (-m_content->h + shift) * 0.5f;
    added.kind = message->kind;
    added.messageId = message->messageId;
    added.stamp = timelineNow();
    added.messageTime = message->time;
    // It slides down from above its place.
    node->y -= node->h;
    // The front of m_items is the top of the list, as rebuild() leaves it.
    m_items.insert(m_items.begin(), added);
    setExtent(m_extent + shift);
}

// Refreshes the item of a changed message. Challenges ask for a rebuild, other kinds are changed
// in place so that the list does not jump, and a message without an item is ignored. The event
// matters only for challenges.
void UISocialTimeline::onMessageUpdated(SocialMessage* message, int32_t event)
{
    if (message == nullptr) {
        return;
    }
    if (message->kind == SocialMessage::KIND_FRIENDLY_BATTLE) {
        const int64_t own = selectedSocialEntry();
        // Only the player's own team challenge was waiting in matchmaking.
        if (event == 7 && own != 0 && own == message->messageId) {
            if (static_cast<SocialMessageFriendlyBattle*>(message)->challengeFlag != 0) {
                screenServices().cancelMatchmaking();
            }
        }
        requestRebuild();
        return;
    }
    Item* item = findItem(message->messageId, message->kind);
    if (item == nullptr) {
        return;
    }
    if (message->kind == SocialMessage::KIND_REPLAY || message->kind == SocialMessage::KIND_FRIENDLY_RESULT) {
        mainnodes::setText(mainnodes::find(item->node, "VIEWS"),
                           grouped(static_cast<const SocialMessageReplay*>(message)->views) + " " +
                               socialnodes::textByIndex(kTextViewsUpdated));
    } else if (message->kind == SocialMessage::KIND_JOIN_REQUEST) {
        fillJoinRequest(item->node, *message, true);
    } else if (message->kind == SocialMessage::KIND_REQUEST_SPELL) {
        fillCardRequest(item->node, *message, false);
    }
}

// Runs once a frame: first the pending refresh flags, then the scroller, the dates and the slides.
// Nothing requested through the flags shows up until this is called.
void UISocialTimeline::update(float dt)
{
    int32_t& flags = socialRefreshFlags();
    if ((flags & FlagRebuild) != 0) {
        // The flag is cleared before the work, so a request raised during the rebuild is kept for
        // the next frame.
        flags &= ~FlagRebuild;
        rebuild();
    }
    if ((flags & FlagCardRequests) != 0) {
        flags &= ~FlagCardRequests;
        // Runs through the messages, not the items; onMessageUpdated() skips requests that have no
        // item.
        for (const auto& message : socialMessages()) {
            if (message->kind == SocialMessage::KIND_REQUEST_SPELL) {
                onMessageUpdated(message.get(), SocialMessage::KIND_REQUEST_SPELL);
            }
        }
    }
    if (m_content != nullptr) {
        m_content->update(dt);
    }
    const int32_t now = timelineNow();
    // The share of the remaining distance covered in this frame, independent of the frame rate. A
    // step of 0.25 s leaves 0.0001^0.25 = 0.1 of the way; two such steps leave 0.01, just as one
    // step of 0.5 s does.
    const float approach = 1.0f - std::pow(0.0001f, dt);
    for (Item& item : m_items) {
        // The age text is made again only once it is older than DateSeconds, not each frame. The
        // subtraction is done in 64 bits, so it cannot overflow.
        if (static_cast<int64_t>(now) - item.stamp > DateSeconds) {
            if (f::UINode* date = item.node->findChild("DATE", false)) {
                mainnodes::setText(date, ClientHelpers::formatTimeAgo(item.messageTime));
            }
            item.stamp = now;
        }
        // Within 0.001 of the target the item counts as arrived and is left alone.
        if (std::fabs(item.targetY - item.node->y) > 0.001f) {
            item.node->y += (item.targetY - item.node->y) * approach;
        }
    }
}

void UISocialTimeline::refreshFriendlyItems()
{
    const bool waiting = selectedSocialEntry() != 0;
    for (Item& item : m_items) {
        if (item.kind != SocialMessage::KIND_FRIENDLY_BATTLE) {
            continue;
        }
        mainnodes::show(item.node->findChild("ACCEPT", false), !waiting);
        mainnodes::show(item.node->findChild("WAITING", false), waiting);
    }
}

// Closes an earlier keyboard first, so the timeline has at most one. The text comes back through
// onTextEntered() with the ChatField id.
void UISocialTimeline::openChat()
{
    closeChat();
    m_keyboard = f::UILayerKeyboard::create(screenServices().popupLayer(), screenServices().animList(), "",
                                            MaxChatLength, this, ChatField, f::UILayerKeyboard::Platform);
}

// May be called at any time: without a keyboard it does nothing, and the pointer is cleared so it
// is not destroyed twice.
void UISocialTimeline::closeChat()
{
    if (m_keyboard != nullptr) {
        f::UILayerKeyboard::destroyIfUnbound(m_keyboard);
        m_keyboard = nullptr;
    }
}

// The keyboard closes whatever was entered, but an empty text or one from another field is not
// sent.
void UISocialTimeline::onTextEntered(const std::string& text, int32_t fieldId)
{
    closeChat();
    if (fieldId == ChatField && !text.empty()) {
        // The line shows when the clan stream brings it back.
        th::Alliance::chat(text.c_str());
    }
}

void UISocialTimeline::onNameTap(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || dragged(sender)) {
        return;
    }
    // On a name node the stored id is the player's account, not a message.
    screenServices().openPlayerInfo(messageIdOf(sender));
}

// Sends one donation, or explains in a toast why it is refused. The message is looked up again,
// since it may have left the stream while its item was still on show.
void UISocialTimeline::onDonate(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || dragged(sender)) {
        return;
    }
    const SocialMessage* found = findSocialMessage(messageIdOf(sender));
    if (found == nullptr || found->kind != SocialMessage::KIND_REQUEST_SPELL) {
        return;
    }
    const auto& request = static_cast<const SocialMessageRequestSpell&>(*found);
    screenServices().playSound(kSoundDonate, 1.0f);
    int32_t status = 0;
    if (ClientLogic* logic = screenServices().clientLogic()) {
        // The status is worked out afresh at the tap, because the cards may have changed since the
        // button was coloured.
        status = logic->getDonationStatus(request.senderId, request.requestedCard, request.ownDonationCount).status;
    }
    // Statuses 1 to 6 are refusals, and this check also keeps the index into kDonateToasts in
    // range. Status 2, for example, takes text 1004 and puts the player's own donation count in
    // place of "[num]".
    if (status < 1 || status > 6) {
        th::Alliance::donate(th::highWord(request.messageId), th::lowWord(request.messageId), request.requestedCard);
        return;
    }
    std::string text = socialnodes::textByIndex(kDonateToasts[status]);
    if (status == 2) {
        text = socialnodes::replaced(text, "[num]", std::to_string(request.ownDonationCount));
    }
    socialnodes::toast(text);
}

// Accepts a clan mate's challenge. If a challenge of the player's own is still waiting, the tap
// withdraws that one and accepts nothing.
void UISocialTimeline::onFriendlyAccept(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || dragged(sender)) {
        return;
    }
    const SocialMessage* found = findSocialMessage(messageIdOf(sender));
    if (found == nullptr || found->kind != SocialMessage::KIND_FRIENDLY_BATTLE) {
        return;
    }
    if (selectedSocialEntry() != 0) {
        th::Alliance::cancelChallenge();
        return;
    }
    // The battle comes back as the battle road's codes, whatever tab is up then.
    UISocialFriendlyBattle::listen();
    th::Alliance::acceptChallenge(th::highWord(found->messageId), th::lowWord(found->messageId));
    // A team challenge needs a battle request on top of the acceptance.
    if (static_cast<const SocialMessageFriendlyBattle*>(found)->challengeFlag != 0) {
        screenServices().requestBattle(3);
    }
}

void UISocialTimeline::onReplay(f::UINode* sender, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up && !dragged(sender)) {
        startReplay(sender, SocialMessage::KIND_REPLAY);
    }
}

void UISocialTimeline::onResultReplay(f::UINode* sender, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        startReplay(sender, SocialMessage::KIND_FRIENDLY_RESULT);
    }
}

// Shared by the two replay handlers; kind is the message kind the button was bound for. A waiting
// challenge blocks playback, with a toast to say so.
void UISocialTimeline::startReplay(f::UINode* sender, int32_t kind)
{
    if (selectedSocialEntry() != 0) {
        socialnodes::toast(socialnodes::textByIndex(kTextChallengeWaits));
        return;
    }
    const SocialMessage* found = findSocialMessage(messageIdOf(sender));
    if (found == nullptr || found->kind != kind) {
        return;
    }
    const auto& replay = static_cast<const SocialMessageReplay&>(*found);
    screenServices().playSound(kSoundReplay, 1.0f);
    // The battle record is handed over before playback starts, and the recording itself is
    // requested last, by its id and key.
    handOverReplay(replay.battle);
    screenServices().startReplayPlayback();
    th::ActivityLog::requestBattleReplay(1, replay.replayHigh, replay.replayLow, replay.replayKey, -1);
}

// Withdraws the player's waiting challenge without looking at the sender, so the button works on
// whichever item it is tapped.
void UISocialTimeline::onFriendlyCancel(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    th::Alliance::cancelChallenge();
    screenServices().playSound(kSoundClose, 1.0f);
}

// Answers a join request, with accept 1 for yes and 0 for no. The item is not touched here; it
// changes when the message's update comes in.
void UISocialTimeline::respondToMember(f::UINode* sender, int32_t accept)
{
    // Roles below 2 may not decide. Without a clan the role is -1, so that case is refused here
    // too.
    if (socialnodes::clanRole() < 2) {
        socialnodes::toast(socialnodes::textByIndex(kTextNotAllowed));
        return;
    }
    const SocialMessage* found = findSocialMessage(messageIdOf(sender));
    if (found == nullptr) {
        return;
    }
    th::Alliance::respondToJoinRequest(th::highWord(found->messageId), th::lowWord(found->messageId), accept);
}

void UISocialTimeline::onMemberAccept(f::UINode* sender, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up && !dragged(sender)) {
        respondToMember(sender, 1);
    }
}

void UISocialTimeline::onMemberDecline(f::UINode* sender, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up && !dragged(sender)) {
        respondToMember(sender, 0);
    }
}

}  // namespace kv
