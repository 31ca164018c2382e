/*
 * Shows one clan in a popup: a header, the member rows, the clan chest and the buttons to join,
 * leave, edit or mail. The clan's data arrive through listener callbacks, are kept behind
 * shownClanData(), and fillClanInfo() writes them to the nodes, while the member rows read them
 * again at each draw. willEnter() empties the panel, onOpen() starts the animations and the clock,
 * and m_filled tells whether the data now held have been put on the panel. Button handlers swap
 * the main panel for a small popup or the profile panel, and close() either steps back from the
 * profile or pops the state. One keyboard serves both text fields, with m_keyboardTarget naming
 * the node that gets the words.
 */
#include "menus/clan/StateMenuClanInfo.h"

#include <algorithm>

#include "battle/common/BattleStats.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicRegionData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/TimeSpan.h"
#include "logic/home/LogicGameHome.h"
#include "menus/clan/StateMenuClanRegion.h"
#include "online/services/ClientServices.h"
#include "online/social/SocialReceivers.h"
#include "platform/analytics/Analytics.h"
#include "protocol/session/Session.h"
#include "menus/clan/ClanNodes.h"
#include "menus/clan/StateMenuClanCreate.h"
#include "menus/leaderboard/RowLooks.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"
#include "visual/menu/UINodeItemChest.h"

namespace kv {

namespace {

// The kText values are indexes for socialnodes::textByIndex, and the kFrame values are sprite
// frames for clannodes::setFrame, so the two groups are not interchangeable.
constexpr int32_t kTextLeave = 554;
constexpr int32_t kTextJoin = 555;
constexpr int32_t kTextOpen = 548;
constexpr int32_t kTextClosed = 933;
constexpr int32_t kTextJoinMessage = 915;
constexpr int32_t kTextMailMessage = 1020;
constexpr int32_t kTextMailWait = 984;
constexpr int32_t kTextKickRefused = 993;
constexpr int32_t kFrameLeave = 87;
constexpr int32_t kFrameJoin = 88;
constexpr int32_t kFrameMailWait = 89;
constexpr int32_t kFrameMail = 91;
constexpr int32_t kFrameOnline = 392;
constexpr int32_t kFrameOffline = 393;
constexpr int32_t kClanChestVariant = 11;
constexpr int32_t kClanChestType = 14;

std::string grouped(int32_t value) { return formatGroupedNumber(value); }

// The region's name as the region pickers show it; a code outside the table
// reads as its text.
std::string regionName(int32_t code)
{
    // The table is searched by the entry's own code, not indexed with it, since a code need not
    // equal its position. Null entries are skipped.
    for (int32_t i = 0; i < LogicStaticTables::getRegionCount(); ++i) {
        const LogicRegionData* region = LogicStaticTables::getRegion(i);
        if (region != nullptr && region->m_code == code) {
            return StateMenuClanRegion::regionName(*region);
        }
    }
    return Localization::getText(LogicStaticData::getRegionTID(code).c_str());
}

// Joins the two 32-bit halves of the avatar's id into the one 64-bit form that member ids use.
// Without an avatar the result is -1, so drawItem() has a value to compare in either case.
int64_t ownAvatarId()
{
    const LogicClientAvatar* avatar = socialnodes::ownAvatar();
    const LogicLong* id = avatar != nullptr ? avatar->getAvatarId() : nullptr;
    return id != nullptr ? th::joinWords(id->higherInt, id->lowerInt) : -1;
}

// Seconds until the next clan mail may be sent. Without a home this is 0, which the callers read
// as no wait.
int32_t mailTimer()
{
    LogicGameHome* home = socialnodes::home();
    return home != nullptr ? home->getMailTimerSeconds() : 0;
}

}  // namespace

// Turns the chest's state and points into a level number and a bar fill from 0 to 1. It depends on
// its arguments and the static tables alone. A state other than 1 or 2 returns the default view.
StateMenuClanInfo::ChestView StateMenuClanInfo::chestView(int32_t chestState, int32_t points)
{
    ChestView view;
    if (chestState != 1 && chestState != 2) {
        return view;
    }
    const int32_t level = LogicStaticData::getClanChestLevel(points);
    int32_t lo = 0;
    int32_t hi = 0;
    LogicStaticData::getClanChestLevelRange(points, &lo, &hi);
    // Levels count from 0 in the static data and from 1 on the screen: level 0 is shown as 1.
    view.levelNumber = level + 1;
    const int64_t range = static_cast<int64_t>(hi) - lo;
    // A level of 0 or more shows a full bar, so a fraction is worked out just for a negative
    // level. The range test also keeps the division below from dividing by zero.
    if (level >= 0 || range <= 0) {
        view.progress = 1.0f;
        return view;
    }
    // Points above the range count as its end. With lo 0, hi 1000 and 600 points the bar stands at
    // 0.6; with 800 points the 0.8 is pulled back to 0.75; with 995 points it stays at 0.995. The
    // subtraction runs in 64 bits so that it cannot overflow.
    float fraction = static_cast<float>(std::min<int64_t>(range, static_cast<int64_t>(points) - lo)) /
                     static_cast<float>(range);
    // The bar holds short of full until the level is really reached.
    if (fraction >= 0.75f && fraction < 0.99f) {
        fraction = 0.75f;
    }
    // Points below lo give a negative fraction, which becomes an empty bar here.
    view.progress = std::clamp(fraction, 0.0f, 1.0f);
    return view;
}

StateMenuClanInfo::StateMenuClanInfo() : MenuState(Id, "Clan Info", "/ui/menu/clan/clanInfo.txt")
{
    m_dimming = Dimming::Transition;
    m_closeForm = CloseForm::A;
}

// The data listener is a single slot that another object may have taken since load(), so it is
// cleared just when it still points here.
StateMenuClanInfo::~StateMenuClanInfo()
{
    closeKeyboard();
    if (clanDataListener() == this) {
        setClanDataListener(nullptr);
    }
    m_templateRoot.removeAllChildren(true, true);
}

// Registers for changed settings and for clan data. unload() clears the settings listeners but
// leaves the data listener in place; the destructor gives that one up.
void StateMenuClanInfo::load()
{
    MenuState::load();
    addClanSettingsListener(this);
    setClanDataListener(this);
}

// Loads the popup layouts under the root first, since the binds below look their nodes up by name
// in the loaded tree. The pointers kept here belong to that tree and hold until unload().
void StateMenuClanInfo::bindNodes()
{
    std::string error;
    for (const char* layout : {"/ui/menu/clan/popJoinClan.txt", "/ui/menu/clan/popLeaveClan.txt",
                               "/ui/menu/clan/popClanMessage.txt", "/ui/menu/clan/playerInfo.txt"}) {
        f::UILayoutLoader::loadFile(layout, root(), true, &error);
    }
    // The member row lives under a root of its own because it is a stencil that drawItem() renders
    // by hand, not a node of the menu. Emptying the root first leaves one template after a
    // repeated bind.
    m_templateRoot.removeAllChildren(true, true);
    f::UILayoutLoader::loadFile("/ui/menu/clan/itemMember.txt", &m_templateRoot, true, &error);
    f::UINode* base = panel();
    if (base != nullptr) {
        base->flags |= f::UINode::NoPressScale;
    }
    m_header = bind("HEADER", base);
    m_join = bind("BUTTON_JOIN", base);
    m_edit = bind("BUTTON_EDIT", base);
    m_mail = bind("BUTTON_MSG", base);
    mainnodes::show(m_mail, false);
    bindUIFunctor(m_join, this, &StateMenuClanInfo::onJoin);
    bindUIFunctor(m_edit, this, &StateMenuClanInfo::onEdit);
    bindUIFunctor(m_mail, this, &StateMenuClanInfo::onMail);

    m_popJoin = bind("POP_JOIN");
    f::UINode* joinField = bind("TEXT", m_popJoin);
    m_joinText = bind("DATA", joinField);
    mainnodes::setText(m_joinText, socialnodes::textByIndex(kTextJoinMessage));
    // The join popup's text field shares onMail() with the mail button. onJoin() opens this popup
    // just for a clan that is not the player's own, so onMail() then takes its second branch and
    // edits m_joinText.
    bindUIFunctor(joinField, this, &StateMenuClanInfo::onMail);
    bindUIFunctor(bind("CANCEL", m_popJoin), this, &StateMenuClanInfo::onJoinCancel);
    bindUIFunctor(bind("OK", m_popJoin), this, &StateMenuClanInfo::onJoinOk);

    m_popLeave = bind("POP_LEAVE");
    bindUIFunctor(bind("CANCEL", m_popLeave), this, &StateMenuClanInfo::onLeaveCancel);
    bindUIFunctor(bind("OK", m_popLeave), this, &StateMenuClanInfo::onLeaveOk);

    m_popMessage = bind("POP_CLAN_MESSAG");
    f::UINode* messageField = bind("TEXT", m_popMessage);
    m_messageText = bind("DATA", messageField);
    bindUIFunctor(messageField, this, &StateMenuClanInfo::onMessageText);
    bindUIFunctor(bind("CANCEL", m_popMessage), this, &StateMenuClanInfo::onMessageCancel);
    bindUIFunctor(bind("OK", m_popMessage), this, &StateMenuClanInfo::onMessageOk);
    for (f::UINode* popup : {m_popJoin, m_popLeave, m_popMessage}) {
        if (popup != nullptr) {
            popup->flags |= f::UINode::NoPressScale;
        }
    }

    m_chestBase = bind("CHEST_BASE", base);
    m_chestAnchor = bind("CHEST", m_chestBase);
    // A null pointer makes updateClanChest() build a new chest node under the newly bound anchor.
    m_chestNode = nullptr;
    // The cast gives null when the node is absent or is not an item list, which is why uses of
    // m_list test it first.
    m_list = dynamic_cast<f::UINodeItemList*>(bind("MEMBERLIST"));
    m_itemTemplate = m_templateRoot.findChild("ITEM_MEMBER", true);
    m_playerInfo = bind("PLAYER_INFO");
    m_profile.load(m_playerInfo, this);
    // Nothing but the empty panel shows while the opening fades in.
    for (f::UINode* node : {m_popJoin, m_popLeave, m_popMessage, m_playerInfo, m_header, m_join, m_edit, m_chestBase}) {
        mainnodes::show(node, false);
    }
}

// Drops the pointers into the layout before the base class unloads. The chest's animation is
// cleared while its node can still be reached through m_chestNode.
void StateMenuClanInfo::unload()
{
    closeKeyboard();
    clearClanSettingsListeners();
    if (m_chestNode != nullptr) {
        m_chestNode->clearAnimation();
        m_chestNode = nullptr;
    }
    m_profile.unload();
    m_templateRoot.removeAllChildren(true, true);
    m_list = nullptr;
    m_itemTemplate = nullptr;
    m_header = m_join = m_edit = m_mail = nullptr;
    m_popJoin = m_popLeave = m_popMessage = m_playerInfo = nullptr;
    m_joinText = m_messageText = m_chestBase = m_chestAnchor = nullptr;
    MenuState::unload();
}

void StateMenuClanInfo::enter(bool resumed)
{
    MenuState::enter(resumed);
}

void StateMenuClanInfo::onOpen(bool resumed)
{
    // Coming back from a state pushed on top, such as the edit form, keeps the typed texts, the
    // animations and the start time of the countdowns.
    if (resumed) {
        return;
    }
    screenServices().playSound(OpenSound, 1.0f);
    m_profileOpen = false;
    // Registers the popups with the animation list, which is what lets showPanel() fade them
    // instead of switching them. bindNodes() and exit() hide these nodes, so they have to be made
    // visible again here.
    if (f::UIAnimList* list = anims()) {
        for (f::UINode* popup : {m_popJoin, m_popLeave, m_popMessage, m_playerInfo}) {
            if (popup != nullptr) {
                list->add(popup, f::UIAnimList::Fade, true, 0.0f);
                // The profile panel stays out of the drawing until a member is
                // tapped (its spinner draws whatever its alpha).
                mainnodes::show(popup, popup != m_playerInfo);
            }
        }
    }
    m_profile.enter();
    // Puts the default texts back, so words typed at an earlier opening do not show up in this
    // one.
    mainnodes::setText(m_messageText, socialnodes::textByIndex(kTextMailMessage));
    mainnodes::setText(m_joinText, socialnodes::textByIndex(kTextJoinMessage));
    // The start point for the members' gear countdowns; update() moves m_now on from here.
    m_enterTime = f::uiHost().wallClockSeconds();
    m_now = m_enterTime;
}

// The push is asked for in the same frame as the clan's data, whose answer
// may come before the fade-in ends: the empty frame is set up here, not at
// the entry, so an early answer stays.
void StateMenuClanInfo::willEnter(int32_t)
{
    clearClan();
}

// Returns the panel to its state before any data: buttons, header and chest hidden and the list at
// zero rows. Clearing m_filled lets the next complete data fill it again.
void StateMenuClanInfo::clearClan()
{
    m_filled = false;
    m_chestPresent = false;
    m_chestView = ChestView();
    for (f::UINode* node : {m_join, m_edit, m_mail, m_header, m_chestBase}) {
        mainnodes::show(node, false);
    }
    if (m_list != nullptr) {
        m_list->setProvider(this, 0, 1, false);
    }
}

void StateMenuClanInfo::exit(bool removed)
{
    // The popups leave the animation list just when the state is really removed. If it is merely
    // covered, they stay registered, matching the early return in onOpen().
    if (removed) {
        closeKeyboard();
        m_profile.exit();
        if (f::UIAnimList* list = anims()) {
            for (f::UINode* popup : {m_popJoin, m_popLeave, m_popMessage, m_playerInfo}) {
                if (popup != nullptr) {
                    list->remove(popup, true);
                }
            }
        }
        for (f::UINode* node : {m_popJoin, m_popLeave, m_popMessage, m_playerInfo, m_header, m_join, m_edit, m_mail,
                                m_chestBase}) {
            mainnodes::show(node, false);
        }
    }
    MenuState::exit(removed);
}

void StateMenuClanInfo::update(float dt)
{
    MenuState::update(dt);
    m_profile.update(dt);
    // Read once per update so that the rows of one frame count down from the same moment.
    m_now = f::uiHost().wallClockSeconds();
}

void StateMenuClanInfo::touchUp(int32_t id, int32_t x, int32_t y)
{
    // A touch that the widgets do not take closes the popup, but not while the keyboard is open,
    // so a stray tap does not throw away what is being typed.
    if (!UIInput::touchUp(id, x, y) && m_keyboard == nullptr) {
        close();
    }
}

// Nodes known to the animation list fade in or out; others change visibility at once. Before
// onOpen() and after a removing exit() the popups are in the second group.
void StateMenuClanInfo::showPanel(f::UINode* node, bool shown)
{
    if (node == nullptr) {
        return;
    }
    f::UIAnimList* list = anims();
    if (list != nullptr && list->contains(node)) {
        list->play(node, shown, 0.0f);
    } else {
        mainnodes::show(node, shown);
    }
}

void StateMenuClanInfo::close()
{
    // A second close during a running transition is ignored, so two quick taps do not ask for two
    // pops.
    if (f::StateMachine::isTransitioning()) {
        return;
    }
    screenServices().playSound(CloseSound, 1.0f);
    closeKeyboard();
    // With a profile open, closing goes back one step to the clan panel and the state stays. The
    // profile panel is also hidden outright after its fade is started, as fading alone would leave
    // its spinner drawn.
    if (m_profileOpen) {
        m_profile.close();
        showPanel(m_playerInfo, false);
        mainnodes::show(m_playerInfo, false);
        showPanel(panel(), true);
        m_profileOpen = false;
        return;
    }
    for (f::UINode* node : {panel(), m_popJoin, m_popLeave, m_popMessage}) {
        showPanel(node, false);
    }
    f::StateMachine::requestPop();
}

// An id of 0 stands for no clan. Without that test, a player without a clan would match shown data
// whose id is still 0.
bool StateMenuClanInfo::ownClanShown() const
{
    const int64_t own = socialnodes::clanId();
    return own != 0 && shownClanData().id == own;
}

// ---- The clan's data -----------------------------------------------------------

void StateMenuClanInfo::onClanDataReceived(bool) { m_filled = false; }

void StateMenuClanInfo::onClanMemberReceived(bool complete)
{
    // A member list changed after the fill redraws it.
    if (complete || m_filled) {
        fillClanInfo();
    }
}

void StateMenuClanInfo::onMemberRoleChanged(int64_t memberId, int32_t role)
{
    m_profile.onRoleChanged(memberId, role);
}

void StateMenuClanInfo::onClanChestReceived(const th::Alliance::ChestRecord& chest)
{
    // The chest comes last: a clan whose members fell short of the count
    // (none at all, or fewer sent) still fills.
    if (!m_filled && shownClanData().id != 0) {
        fillClanInfo();
    }
    setClanChest(chest);
}

// Writes the held clan data to the panel and can be run again at any time. m_filled is set so that
// the chest's arrival does not repeat the work.
void StateMenuClanInfo::fillClanInfo()
{
    m_filled = true;
    const ClanData& clan = shownClanData();
    mainnodes::show(m_header, true);
    // Sorting comes before the list gets its row count, because drawItem() and onMemberSelected()
    // find a member by its position.
    sortClanMembers();
        mainnodes::setText(bind("NAME", m_header), clan.name);
    mainnodes::setText(bind("DESC", m_header), clan.description);
    clannodes::setBadge(bind("ICON", m_header), clan.badge);
    mainnodes::setText(bind("TROPHIES", m_header), grouped(clan.trophies));
    mainnodes::setText(bind("DONATIONS", m_header), grouped(clan.donations));
    mainnodes::setText(bind("REQ_TROPHIES", m_header), grouped(clan.requiredTrophies));
    showMemberCount();
    mainnodes::setText(bind("TYPE", m_header), socialnodes::textByIndex(clan.open ? kTextOpen : kTextClosed));
    mainnodes::setText(bind("LOCATION", m_header), regionName(clan.region));
    mainnodes::setText(bind("CLANTAG", m_header), "");
    mainnodes::show(bind("CLANTAG", m_header), false);
    mainnodes::show(bind("CLANTAGTXT", m_header), false);

    mainnodes::show(m_join, true);
    mainnodes::show(m_edit, false);
    mainnodes::show(m_mail, false);
    // In the own clan the button reads as leave, and a leader or co-leader also gets edit and
    // mail. A member of another clan gets no button. A player without a clan gets join.
    if (ownClanShown()) {
        mainnodes::setText(bind("TEXT", m_join), socialnodes::textByIndex(kTextLeave));
        clannodes::setFrame(bind("ICON", m_join), kFrameLeave);
        const int32_t role = socialnodes::clanRole();
        if (role == ClanMemberData::Leader || role == ClanMemberData::CoLeader) {
            mainnodes::show(m_edit, true);
            mainnodes::show(m_mail, true);
            // The frame is chosen when the panel is filled; onMail() asks for the timer again at
            // the tap.
            clannodes::setFrame(bind("ICON", m_mail), mailTimer() > 0 ? kFrameMailWait : kFrameMail);
        }
    } else if (socialnodes::inClan()) {
        mainnodes::show(m_join, false);
    } else {
        mainnodes::setText(bind("TEXT", m_join), socialnodes::textByIndex(kTextJoin));
        clannodes::setFrame(bind("ICON", m_join), kFrameJoin);
    }
    if (m_list != nullptr) {
        m_list->setProvider(this, static_cast<int32_t>(clan.members.size()), 1, false);
        m_list->gap = 2.0f;
        bindUIFunctor(static_cast<f::UINode*>(m_list), this, &StateMenuClanInfo::onMemberSelected);
    }
}

// Uses the clan's stated member count, not the length of the member list, since fewer members than
// the count may have been sent.
void StateMenuClanInfo::showMemberCount()
{
    const int32_t limit = Zenthar::isExtendedLimits() ? ExtendedMemberLimit : MemberLimit;
    mainnodes::setText(bind("PLAYERS", m_header),
                       std::to_string(shownClanData().memberCount) + " / " + std::to_string(limit));
}

// The new badge comes as the argument and the other settings from the own clan's data. The name is
// not written, as an edit cannot change it.
void StateMenuClanInfo::onClanSettingsChanged(int32_t badge)
{
    const ClanData& own = ownClanData();
    writeSettings(own.description, badge, own.open, own.requiredTrophies, own.region);
}

void StateMenuClanInfo::writeSettings(const std::string& description, int32_t badge, bool open,
                                      int32_t requiredTrophies, int32_t region)
{
    mainnodes::setText(bind("DESC", m_header), description);
    clannodes::setBadge(bind("ICON", m_header), badge);
    mainnodes::setText(bind("TYPE", m_header), socialnodes::textByIndex(open ? kTextOpen : kTextClosed));
    mainnodes::setText(bind("REQ_TROPHIES", m_header), grouped(requiredTrophies));
    mainnodes::setText(bind("LOCATION", m_header), regionName(region));
}

// ---- Member rows ----------------------------------------------------------------

float StateMenuClanInfo::getItemHeight(int32_t) { return m_itemTemplate != nullptr ? m_itemTemplate->h : 60.0f; }

// Draws one row by refilling the single shared template and rendering it at the row's place.
// Whatever one row sets must be set for the others too, or it carries over from the row drawn
// before.
void StateMenuClanInfo::drawItem(int32_t index, const f::Vector3& position, f::Size2, const float colour[4],
                                 bool pressed, float scale)
{
    const auto& members = shownClanData().members;
    // The list keeps its own row count, which can differ from the member list until the next
    // setProvider(), so the index is checked here.
    if (m_itemTemplate == nullptr || index < 0 || index >= static_cast<int32_t>(members.size())) {
        return;
    }
    const ClanMemberData& member = *members[static_cast<size_t>(index)];
    // The player's own row has a background of its own; the others alternate, with 0 for even
    // positions and 1 for odd ones.
    const char* grid = member.id == ownAvatarId() ? "AchievementBG:2"
                                                  : (index % 2 == 0 ? "AchievementBG:0" : "AchievementBG:1");
    socialnodes::setGrid(m_itemTemplate, grid);
    fillMemberRow(member, ownClanShown());
    m_itemTemplate->a = colour != nullptr ? colour[3] : 1.0f;
    m_itemTemplate->x = position.x;
    m_itemTemplate->y = position.y;
    m_itemTemplate->scale = scale * (pressed ? 0.98f : 1.0f);
    f::UINode::render(m_itemTemplate, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

void StateMenuClanInfo::fillMemberRow(const ClanMemberData& member, bool ownClan)
{
    f::UINode* row = m_itemTemplate;
    if (row == nullptr) {
        return;
    }
    f::UINode* top = bind("TOP123", row);
    const bool podium = member.rank >= 1 && member.rank <= 3;
    mainnodes::show(top, podium);
    if (podium) {
        // Rank 1 gives frame 277, rank 2 gives 276 and rank 3 gives 275.
        clannodes::setFrame(top, 278 - member.rank);
    }
    mainnodes::setText(bind("POSITION", row), std::to_string(member.rank) + ".");
    rowlooks::showMovement(bind("POS_DIFF_UP", row), bind("POS_DIFF_DOWN", row), bind("POS_PREV_ICON", row),
                           member.rank, member.previousRank);
    mainnodes::setText(bind("NAME", row), member.name);
    f::UINode* status = bind("STATUS", row);
    // Online state is shown just for the player's own clan; for another clan the mark stays hidden
    // whatever the record says.
    const bool online = ownClan && member.online();
    clannodes::setFrame(status, online ? kFrameOnline : kFrameOffline);
    mainnodes::show(status, online);
    mainnodes::show(bind("NEW", row), member.isNew());
    clannodes::setFrame(bind("MEMBER_ICON", row), getClanRoleIcon(member.role));
    mainnodes::setText(bind("MEMBER", row), clanRoleName(member.role));
    f::UINode* gearsIcon = bind("GEARS_ICON", row);
    f::UINode* gears = bind("GEARS", row);
    f::UINode* gearsTimer = bind("GEARS_TIMER", row);
    // The template still holds the previous row's choice, so all three nodes are hidden before
    // either the gears or the countdown is shown.
    mainnodes::show(gearsIcon, false);
    mainnodes::show(gears, false);
    mainnodes::show(gearsTimer, false);
    if (member.gearsTimer < 1) {
        mainnodes::setText(gears, grouped(member.gears));
        mainnodes::show(gearsIcon, true);
        mainnodes::show(gears, true);
    } else {
        // The countdown runs from the popup's opening.
        const int64_t left = static_cast<int64_t>(member.gearsTimer) + m_enterTime - m_now;
        // With a timer of 3600, an opening at second 1000 and a clock at 1600, 3000 seconds are
        // left. The result stops at 0, and the row keeps showing the countdown until the member's
        // record changes.
        mainnodes::setText(gearsTimer, formatTimeSpan(static_cast<int32_t>(std::max<int64_t>(left, 0)), true).c_str());
        mainnodes::show(gearsTimer, true);
    }
    mainnodes::setText(bind("DONATIONS", row), grouped(member.donations));
    mainnodes::setText(bind("TROPHIES", row), grouped(member.trophies));
    if (m_list != nullptr) {
        row->w = m_list->w;
    }
}

// Runs when a row is tapped and swaps the clan panel for that member's profile. m_profileOpen
// makes the next close() return to the clan panel.
void StateMenuClanInfo::onMemberSelected(f::UINode*, int32_t index, void*)
{
    const auto& members = shownClanData().members;
    if (index < 0 || index >= static_cast<int32_t>(members.size())) {
        return;
    }
    const ClanMemberData& member = *members[static_cast<size_t>(index)];
    m_profile.requestProfile(member.profileId, ownClanShown() && member.online() ? 1 : 0);
    screenServices().playSound(OpenSound, 1.0f);
    m_profileOpen = true;
    showPanel(panel(), false);
    // onOpen() leaves this panel hidden, so it must be made visible before its fade-in can be
    // seen.
    mainnodes::show(m_playerInfo, true);
    showPanel(m_playerInfo, true);
}

// ---- Buttons ---------------------------------------------------------------------

void StateMenuClanInfo::onJoin(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(ClickSound, 1.0f);
    const ClanData& clan = shownClanData();
    // The player's own clan asks for confirmation before leaving. An open clan is joined at once
    // with no message, and a closed one first asks for a message to go with the request. The
    // 64-bit clan id is sent as two words.
    if (ownClanShown()) {
        showPanel(panel(), false);
        showPanel(m_popLeave, true);
    } else if (clan.open) {
        th::Alliance::joinAlliance(th::highWord(clan.id), th::lowWord(clan.id), 0, nullptr);
        close();
        Analytics::logJoinClan();
    } else {
        showPanel(panel(), false);
        showPanel(m_popJoin, true);
    }
}

void StateMenuClanInfo::onEdit(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(ClickSound, 1.0f);
    // The form opens on the own clan's settings, in its edit mode.
    const ClanData& own = ownClanData();
    ClanSettingsRequest settings;
    settings.name = own.name;
    settings.description = own.description;
    settings.joinType = own.open ? StateMenuClanCreate::OpenJoinType : StateMenuClanCreate::ClosedJoinType;
    settings.requiredTrophies = own.requiredTrophies;
    settings.region = own.region;
    settings.badge = own.badge;
    // The clan and the mode are static settings of the form, so both are set before the push.
    StateMenuClanCreate::setEditedClan(settings);
    StateMenuClanCreate::setMode(StateMenuClanCreate::EditMode);
    screenServices().pushState(ClanCreateState, 1);
}

// Serves the mail button and the join popup's text field. The own clan leads to the mail popup
// with its keyboard already open; any other clan opens the keyboard on the join message.
void StateMenuClanInfo::onMail(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    if (mailTimer() > 0) {
        socialnodes::toast(socialnodes::textByIndex(kTextMailWait));
        return;
    }
    screenServices().playSound(ClickSound, 1.0f);
    if (ownClanShown()) {
        showPanel(panel(), false);
        showPanel(m_popMessage, true);
        openKeyboard(m_messageText);
    } else {
        openKeyboard(m_joinText);
    }
}

// Closes the whole clan popup, unlike cancelling a leave or a mail, which goes back to the clan
// panel.
void StateMenuClanInfo::onJoinCancel(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        close();
    }
}

void StateMenuClanInfo::onJoinOk(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(ClickSound, 1.0f);
    const ClanData& clan = shownClanData();
    // If the field was never tapped this is the default message. Tapping it empties the text, so
    // leaving it blank after that sends an empty message.
    const std::string message = mainnodes::textOf(m_joinText);
    th::Alliance::joinAlliance(th::highWord(clan.id), th::lowWord(clan.id), 0, message.c_str());
    close();
}

void StateMenuClanInfo::onLeaveCancel(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(CloseSound, 1.0f);
    showPanel(panel(), true);
    showPanel(m_popLeave, false);
}

void StateMenuClanInfo::onLeaveOk(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(ClickSound, 1.0f);
    th::Alliance::leaveAlliance();
    close();
}

void StateMenuClanInfo::onMessageText(f::UINode*, int32_t event, void*)
{
    // openKeyboard() empties its target, so a tap on the field while the keyboard is already up
    // must not reach it, or the typed words would be lost.
    if (event == f::UIFunctorBase::Up && m_keyboard == nullptr) {
        openKeyboard(m_messageText);
    }
}

void StateMenuClanInfo::onMessageCancel(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(CloseSound, 1.0f);
    closeKeyboard();
    showPanel(panel(), true);
    showPanel(m_popMessage, false);
}

// The field already holds the latest words because edits are copied into it as they are typed, so
// the mail can be sent without the text first being entered.
void StateMenuClanInfo::onMessageOk(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(ClickSound, 1.0f);
    const ClanData& clan = shownClanData();
    th::Alliance::sendAllianceMail(th::highWord(clan.id), th::lowWord(clan.id), mainnodes::textOf(m_messageText).c_str());
    close();
}

// ---- Keyboard ---------------------------------------------------------------------

void StateMenuClanInfo::openKeyboard(f::UINode* target)
{
    // One keyboard exists at a time: an earlier one is closed before the target changes, so its
    // edits cannot land in the new field.
    closeKeyboard();
    m_keyboardTarget = target;
    mainnodes::setText(target, "");
    m_keyboard = f::UILayerKeyboard::create(root(), anims(), "", MaxMessageLength, this, 1, f::UILayerKeyboard::Platform);
}

void StateMenuClanInfo::closeKeyboard()
{
    if (m_keyboard != nullptr) {
        f::UILayerKeyboard* layer = m_keyboard;
        // The member is cleared before the layer is destroyed, so a call that comes back here
        // meanwhile finds no keyboard and does not destroy it twice.
        m_keyboard = nullptr;
        f::UILayerKeyboard::destroyIfUnbound(layer);
    }
}

// Edits go to the popup whose field opened the keyboard: a mail's words
// never land in the join request, and a mail closed without return keeps
// what was typed.
void StateMenuClanInfo::onTextEdited(const std::string& text, int32_t)
{
    mainnodes::setText(m_keyboardTarget, text);
}

void StateMenuClanInfo::onTextEntered(const std::string& text, int32_t fieldId)
{
    closeKeyboard();
    // An empty entry is not written. The target outlives closeKeyboard(), so the text can still be
    // set after it.
    if (fieldId == 1 && !text.empty()) {
        mainnodes::setText(m_keyboardTarget, text);
    }
}

// ---- Profile panel -----------------------------------------------------------------

void StateMenuClanInfo::onMemberKicked(int64_t playerId)
{
    // The kick is made from the profile panel, so this normally just steps back to the member
    // list.
    close();
    ClanData& clan = shownClanData();
    int32_t trophies = 0;
    auto& members = clan.members;
    const auto it = std::find_if(members.begin(), members.end(), [playerId](const auto& member) {
        // Either id may identify the member, since profiles are requested by profileId while rows
        // are known by id.
        return member->id == playerId || member->profileId == playerId;
    });
    if (it != members.end()) {
        // The trophies are read before the erase, as the member is gone afterwards; if nobody
        // matched, 0 is logged.
        trophies = (*it)->trophies;
        members.erase(it);
        clan.memberCount = std::max(clan.memberCount - 1, 0);
        // The server's removal finds him gone already and redraws nothing.
        showMemberCount();
    }
    // Gives the list its shorter row count, so it does not ask for a row past the end.
    if (m_list != nullptr) {
        m_list->setProvider(this, static_cast<int32_t>(members.size()), 1, false);
    }
    Analytics::logKickClanMember(trophies);
}

void StateMenuClanInfo::onKickRefused(int64_t, int32_t)
{
    socialnodes::toast(socialnodes::textByIndex(kTextKickRefused));
}

// ---- Clan chest --------------------------------------------------------------------

void StateMenuClanInfo::setClanChest(const th::Alliance::ChestRecord& chest)
{
    m_chestPresent = chest.present != 0;
    m_chestState = chest.state;
    m_chestPoints = chest.points;
    updateClanChest();
}

void StateMenuClanInfo::updateClanChest()
{
    // Without a home nothing is drawn and the chest area stays as it was; the values stored by
    // setClanChest() are kept.
    if (socialnodes::home() == nullptr) {
        return;
    }
    // The chest node is built when first needed and reused for later updates until unload()
    // forgets it.
    if (m_chestNode == nullptr && m_chestAnchor != nullptr) {
        m_chestNode = UINodeItemChest::create(m_chestAnchor, kClanChestVariant, kClanChestType, 0, 0.0f);
    }
    // Hidden first, so that a clan without a chest ends with the area hidden even if an earlier
    // update had shown it.
    mainnodes::show(m_chestBase, false);
    if (!m_chestPresent) {
        return;
    }
    m_chestView = chestView(m_chestState, m_chestPoints);
    if (m_chestNode != nullptr) {
        m_chestNode->setProgress(true, m_chestView.progress);
    }
    mainnodes::show(m_chestBase, true);
    mainnodes::setText(bind("LEVEL", m_chestBase), std::to_string(m_chestView.levelNumber));
}

}  // namespace kv
