/*
 * Shows rankings of players and clans, one list at a time, with a player's profile in place of the
 * board when a row is opened. Tab and scope decide the type; request asks the server for that
 * type's list, and the listener callbacks announce it, fill it and refresh the board once it is
 * complete. The friends list is built from the merged social players instead. The lists are
 * process-wide, while the rows are drawn through a single template that is refilled for each one.
 */
#include "menus/leaderboard/StateMenuLeaderboard.h"

#include <algorithm>
#include <cstdio>

#include "battle/common/BattleStats.h"
#include "engine/gfx/Draw2D.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/BonusMultiplier.h"
#include "foundation/text/String.h"
#include "foundation/text/TimeSpan.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "menus/account/StateMenuPopupReminder.h"
#include "menus/hub/StateMain.h"
#include "menus/leaderboard/RowLooks.h"
#include "online/services/Alliance.h"
#include "online/social/LoginProviders.h"
#include "online/social/SocialData.h"
#include "online/social/SocialReceivers.h"
#include "online/web/ImageCache.h"
#include "online/web/PictureTextures.h"
#include "platform/analytics/Analytics.h"
#include "protocol/wire/ranking/AllianceRankingEntry.h"
#include "protocol/wire/ranking/AvatarRankingEntry.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"

namespace kv {

namespace {

// Indexed by board type, like the request kinds below, so both must keep the order of the type
// constants.
constexpr const char* kBoardTypeNames[] = {"PlayerGlobal", "PlayerLocal", "PlayerSocial", "ClanGlobal", "ClanLocal"};
// Request kinds of the server lists by type (-1: never asked for).
constexpr int32_t kBoardRequestKinds[] = {0, 3, -1, 8, 9};
constexpr int32_t kBoardTextScopeGlobal = 775;
constexpr int32_t kBoardTextScopeLocal = 776;
constexpr int32_t kBoardTextFacebook = 780;
constexpr int32_t kBoardTextBoost = 1819;
// Indexed by tab, not by type: players, friends, clans.
constexpr int32_t kBoardHeaderTexts[3] = {602, 604, 603};
constexpr int32_t kBoardTrophyFrame = 273;
constexpr int32_t kBoardClanTrophyFrame = 315;
// Only the right-hand number of a clan row's member text, as in "37 / 50".
constexpr int32_t kBoardClanSize = 50;
// Friends' pictures: 48 x 48 under the menu atlas's picture frame, 1.15
// times as large.
constexpr float kPictureSide = 48.0f;
constexpr float kPictureFrameScale = 1.15f;
constexpr int32_t kPictureFrameSprite = 302;
// The picture node's atlas: the drawn row's picture, whole.
f::Ui::AtlasDef g_pictureAtlas;
constexpr int32_t kBoardFacebook = 0;

// These outlive the state object, so a list that has arrived is still there when the board is
// opened again, until clearLists empties it.
SocialPlayerList g_boardLists[StateMenuLeaderboard::ListCount];
// The loaded board, or null. It lets rebuildSocialList refresh the board when the friends change
// while they are in view.
StateMenuLeaderboard* g_boardState = nullptr;
// The Facebook provider's state the last update saw (first value at the
// first update of the process).
bool g_boardFacebookSeen = false;
// Compared in update so that only a change of the provider's state sets anything off.
int32_t g_boardFacebookState = 0;

int64_t boardPacked(const LogicLong& id) { return th::joinWords(id.higherInt, id.lowerInt); }

std::string boardText(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

// Gives 0 while there is no avatar or it has no id.
int64_t boardOwnAvatarId()
{
    const LogicClientAvatar* avatar = socialnodes::ownAvatar();
    const LogicLong* id = avatar != nullptr ? avatar->getAvatarId() : nullptr;
    return id != nullptr ? boardPacked(*id) : 0;
}

// Maps the kind in a server answer to a board type. These numbers are not the request kinds: local
// players are asked for with 3 but answered as 1, and clans are asked for with 8 and 9 but
// answered as 3 and 4. An unknown kind gives -1, for which list returns null.
int32_t boardListOfKind(int32_t kind)
{
    switch (kind) {
        case 0:
            return StateMenuLeaderboard::PlayerGlobal;
        case 1:
            return StateMenuLeaderboard::PlayerLocal;
        case 3:
            return StateMenuLeaderboard::ClanGlobal;
        case 4:
            return StateMenuLeaderboard::ClanLocal;
        default:
            return -1;
    }
}

bool boardFacebookConnected() { return LoginProviders::getState(kBoardFacebook) == Login::Provider::StateConnected; }

void boardSetFrame(f::UINode* node, int32_t frame)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        sprite->frame = frame;
    }
}

// Medal frame for ranks 1 to 3, or -1 for none. Frames run downwards with the rank: the global
// boards use 280, 279, 278 and the other types 277, 276, 275.
int32_t boardTopFrame(int32_t rank, int32_t type)
{
    if (rank < 1 || rank > 3) {
        return -1;
    }
    const bool global = type == StateMenuLeaderboard::PlayerGlobal || type == StateMenuLeaderboard::ClanGlobal;
    return (global ? 281 : 278) - rank;
}

}  // namespace

void SocialPlayerList::announce(int32_t count)
{
    entries.clear();
    // A count of 0 or less becomes 1, so an announced but still empty list does not count as
    // complete.
    reserved = std::max(count, 1);
    // The count comes from the server, so the memory set aside is capped while reserved keeps the
    // announced number for complete to compare against.
    entries.reserve(static_cast<size_t>(std::min(reserved, SocialData::MAX_ANNOUNCED_PLAYERS)));
}

StateMenuLeaderboard::StateMenuLeaderboard() : MenuState(Id, "Leaderboard", "/ui/menu/leaderboard/leaderboard.txt")
{
    m_closeForm = CloseForm::A;
}

// The listener and the board pointer are cleared only when they still point here, so another board
// that has registered since keeps its place.
StateMenuLeaderboard::~StateMenuLeaderboard()
{
    if (th::LeaderBoard::getListener() == this) {
        th::LeaderBoard::setListener(nullptr);
    }
    if (g_boardState == this) {
        g_boardState = nullptr;
    }
    m_templateRoot.removeAllChildren(true, true);
}

SocialPlayerList* StateMenuLeaderboard::list(int32_t type)
{
    return type >= 0 && type < ListCount ? &g_boardLists[type] : nullptr;
}

// Resets the announced counts along with the entries. The marks of what was already requested
// belong to the board and are not touched.
void StateMenuLeaderboard::clearLists()
{
    for (SocialPlayerList& each : g_boardLists) {
        each = SocialPlayerList();
    }
}

void StateMenuLeaderboard::load()
{
    // Comes first because root and panel, used below, belong to the base menu.
    MenuState::load();
    std::string error;
    // Loaded into the menu's own tree, beside the board, so the profile can take the board's
    // place.
    f::UILayoutLoader::loadFile("/ui/menu/clan/playerInfo.txt", root(), true, &error);
    // The row template lives in a tree of its own, outside the menu's root. Clearing it first
    // keeps a repeated load from stacking a second template beside the first.
    m_templateRoot.removeAllChildren(true, true);
    f::UILayoutLoader::loadFile("/ui/menu/leaderboard/itemmember.txt", &m_templateRoot, true, &error);
    m_base = panel();
    m_playerInfo = bind("PLAYER_INFO");
    m_header = bind("HEADER", m_base);
    m_typeButton = bind("LB_TYPE", m_base);
    m_typeText = bind("LB_TYPE_TEXT", m_base);
    m_tabs[0] = bind("TAB_PLAYERS", m_base);
    m_tabs[1] = bind("TAB_SOCIAL", m_base);
    m_tabs[2] = bind("TAB_TRIBES", m_base);
    m_facebook = bind("FACEBOOK", m_base);
    m_loading = bind("LOADING", m_base);
    m_empty = bind("EMPTY_TITLE", m_base);
    m_timerHeader = bind("SEASONTIMER_HEA", m_base);
    m_timer = bind("SEASONTIMER", m_base);
    m_members = bind("MEMBERLIST", m_base);
    m_item = m_templateRoot.findChild("ITEM_MEMBER", true);
    // Needs m_item, so it has to follow the template lookup above.
    addPictureNodes();
    bindUIFunctor(m_typeButton, this, &StateMenuLeaderboard::onTypeButton);
    bindUIFunctor(m_tabs[0], this, &StateMenuLeaderboard::onTabPlayers);
    bindUIFunctor(m_tabs[1], this, &StateMenuLeaderboard::onTabSocial);
    bindUIFunctor(m_tabs[2], this, &StateMenuLeaderboard::onTabClans);
    bindUIFunctor(m_facebook, this, &StateMenuLeaderboard::onFacebook);
    if (auto* members = dynamic_cast<f::UINodeItemList*>(m_members)) {
        bindUIFunctor(members, this, &StateMenuLeaderboard::onRow);
    }
    m_profile.load(m_playerInfo, this);
    mainnodes::show(m_playerInfo, false);
    th::LeaderBoard::setListener(this);
    g_boardState = this;
}

// Adds a picture and its frame to the row template at the profile icon's place. Without a template
// or icon both members stay null and rows have no picture.
void StateMenuLeaderboard::addPictureNodes()
{
    m_picture = nullptr;
    m_pictureFrame = nullptr;
    f::UINode* icon = m_item != nullptr ? m_item->findChild("PROFILE_ICON", true) : nullptr;
    if (icon == nullptr || icon->getParent() == nullptr) {
        return;
    }
    // Drawn after the row's other nodes, at the icon's place: the picture
    // (whatever texture the row's friend has) and the frame over it.
    auto* picture = new f::UINodeItemSprite();
    // The atlas is shared and has no fixed texture: drawItem puts the current row's picture in it
    // before rendering.
    picture->atlas = &g_pictureAtlas;
    picture->x = icon->x;
    picture->y = icon->y;
    picture->w = picture->h = kPictureSide;
    auto* frame = new f::UINodeItemSprite();
    frame->atlas = f::Ui::findAtlas("UI:Menu");
    frame->frame = kPictureFrameSprite;
    frame->x = icon->x;
    frame->y = icon->y;
    // 48 times 1.15 gives 55.2, so the frame stands 3.6 out on each side of the picture.
    frame->w = frame->h = kPictureSide * kPictureFrameScale;
    icon->getParent()->addChild(picture);
    icon->getParent()->addChild(frame);
    m_picture = picture;
    m_pictureFrame = frame;
    f::UINode::setShown(m_picture, false);
    f::UINode::setShown(m_pictureFrame, false);
}

void StateMenuLeaderboard::unload()
{
    m_profile.unload();
    m_templateRoot.removeAllChildren(true, true);
    // These pointers lead into trees that are being taken down. With m_item null, getItemHeight
    // returns 0 and drawItem draws nothing.
    m_item = nullptr;
    m_picture = nullptr;
    m_pictureFrame = nullptr;
    m_base = nullptr;
    m_playerInfo = nullptr;
    m_members = nullptr;
    if (th::LeaderBoard::getListener() == this) {
        th::LeaderBoard::setListener(nullptr);
    }
    if (g_boardState == this) {
        g_boardState = nullptr;
    }
    MenuState::unload();
}

void StateMenuLeaderboard::enter(bool resumed)
{
    // Coming back from a state above keeps the tab, the scope and an open profile; everything
    // below is for a fresh opening.
    if (resumed) {
        MenuState::enter(resumed);
        return;
    }
    // Takes the listener's place only when it is free, as another listener may have been set since
    // load.
    if (th::LeaderBoard::getListener() == nullptr) {
        th::LeaderBoard::setListener(this);
    }
    g_boardState = this;
    m_type = m_previousType = PlayerGlobal;
    m_tab = m_scope = 0;
    // The raised flag means the lists are out of date: dropping the marks lets request ask for
    // each again. The flag is cleared so the next opening does not repeat this.
    if ((hubflags::refresh() & StaleFlag) != 0) {
        std::fill(std::begin(m_requested), std::end(m_requested), false);
        hubflags::clear(StaleFlag);
    }
    MenuState::enter(resumed);
    if (f::UIAnimList* anim = anims(); anim != nullptr && m_playerInfo != nullptr) {
        // Registers the profile panel for the show animation that onRow plays; exit removes it
        // again.
        anim->add(m_playerInfo, 0, true, 0.0f);
    }
    mainnodes::show(m_base, true);
    mainnodes::show(m_playerInfo, false);
    m_profile.enter();
    // Built before anything is shown, so the friends tab has its rows ready without a server
    // request.
    rebuildSocialList(SocialData::mergedPlayers());
    // Goes before refresh here, as m_type is already set above. The spinner it turns on keeps
    // refresh from showing the empty title over a list that is still on its way.
    request();
    refresh(false);
    mainnodes::show(bind("GEM_ICON", m_base), StateMenuPopupReminder::prepareFacebook(true));
    mainnodes::show(bind("GEM_AMOUNT", m_base), false);
    m_closingBoard = false;
    m_keepDimming = false;
}

void StateMenuLeaderboard::exit(bool removed)
{
    // Being covered by another state is not removal: the profile and its animation then stay as
    // they are.
    if (removed) {
        m_profile.exit();
        if (f::UIAnimList* anim = anims(); anim != nullptr && m_playerInfo != nullptr) {
            anim->remove(m_playerInfo, true);
        }
    }
    MenuState::exit(removed);
}

// Scope 0 is global and 1 is local, so tab 2 with scope 1 gives ClanLocal. The friends tab ignores
// the scope but leaves it set for the other two tabs.
void StateMenuLeaderboard::computeType()
{
    m_previousType = m_type;
    if (m_tab == 1) {
        m_type = PlayerSocial;
    } else if (m_tab == 2) {
        m_type = m_scope == 0 ? ClanGlobal : ClanLocal;
    } else {
        m_type = m_scope == 0 ? PlayerGlobal : PlayerLocal;
    }
}

// Asks the server for the current type's list at most once until enter drops the marks. The
// friends list has request kind -1 and stops at the check, as does a type outside the lists, such
// as an open profile.
void StateMenuLeaderboard::request()
{
    if (m_type < 0 || m_type >= ListCount || kBoardRequestKinds[m_type] < 0 || m_requested[m_type]) {
        return;
    }
    th::LeaderBoard::request(kBoardRequestKinds[m_type], socialnodes::clanId(), -1, "");
    showLoading(true);
    mainnodes::show(m_empty, false);
    // The timeout in update counts from this request, not from an earlier one.
    m_spinnerTime = 0.0f;
    // Marked when asked, not when answered, so switching tabs back and forth does not send the
    // same request again.
    m_requested[m_type] = true;
}

// The spinner's visibility is itself the waiting state; there is no separate flag to keep in step
// with it.
bool StateMenuLeaderboard::filling() const
{
    return mainnodes::shown(m_loading);
}

void StateMenuLeaderboard::showLoading(bool on)
{
    mainnodes::show(m_loading, on);
    if (!on && m_loading != nullptr) {
        // Turned back upright so the next wait does not start at the angle where this one stopped.
        m_loading->rotation = 0.0f;
    }
}

// Brings the whole board in line with the tab and scope. It works out m_type first, so callers
// that change either must run it before anything that reads the type. Pass fromData as true when
// new rows are the reason, false when the player chose the view.
void StateMenuLeaderboard::refresh(bool fromData)
{
    computeType();
    // Hidden for every type first; the global player board alone turns them on again below.
    mainnodes::show(m_timerHeader, false);
    mainnodes::show(m_timer, false);
    if (!fromData && m_type >= 0 && m_type < ListCount) {
        // Counts a view the player opened; rows arriving for a view already open are not logged a
        // second time.
        Analytics::logLeaderboardOpened(kBoardTypeNames[m_type]);
    }
    const SocialPlayerList* shown = list(m_type);
    auto* members = dynamic_cast<f::UINodeItemList*>(m_members);
    if (shown != nullptr && shown->size() > 0 && members != nullptr) {
        // The widget has to be told the new row count whenever a list grows or another type comes
        // into view.
        members->setProvider(this, shown->size(), 1, false);
        members->gap = 2.0f;
    }
    if (m_type == PlayerSocial) {
        // Friends do not come from a ranking request, so there is nothing to wait for, even if the
        // spinner was running for another tab.
        showLoading(false);
        mainnodes::show(m_empty, false);
    } else if (shown != nullptr) {
        // An empty list means "no entries" only when nothing is awaited; while the spinner turns,
        // the title stays hidden.
        mainnodes::show(m_empty, !mainnodes::shown(m_loading) && shown->size() == 0);
        if (m_type == PlayerGlobal) {
            mainnodes::show(m_timerHeader, true);
            mainnodes::show(m_timer, true);
        }
    }
    // The global and local switch has no meaning for friends.
    mainnodes::show(m_typeButton, m_tab != 1);
    mainnodes::setText(m_typeText, boardText(m_scope == 1 ? kBoardTextScopeLocal : kBoardTextScopeGlobal));
    const int32_t tab = std::clamp(m_tab, 0, 2);
    mainnodes::setText(m_header, boardText(kBoardHeaderTexts[tab]));
    for (int32_t i = 0; i < 3; ++i) {
        socialnodes::setGrid(m_tabs[i], i == tab ? "TabBut:Blue" : "TabBut:BlueInA");
    }
    refreshFacebook();
}

// Shows the connect button on the friends tab while the provider is not connected. Friends already
// known stay listed above it, and the list is hidden only when it has no rows. It may be called
// for any type: the others hide the button and show the list.
void StateMenuLeaderboard::refreshFacebook()
{
    if (m_type != PlayerSocial) {
        mainnodes::show(m_facebook, false);
        mainnodes::show(m_members, true);
        return;
    }
    mainnodes::show(m_members, g_boardLists[PlayerSocial].size() > 0);
    if (boardFacebookConnected()) {
        mainnodes::show(m_facebook, false);
        return;
    }
    socialnodes::setGrid(m_facebook, "But:BlueSmall");
    mainnodes::setText(bind("TEXT", m_facebook), boardText(kBoardTextFacebook));
    mainnodes::show(m_facebook, true);
}

void StateMenuLeaderboard::selectTab(int32_t tab)
{
    // The tabs belong to the board, which is hidden while a profile is open.
    if (m_type == Profile) {
        return;
    }
    m_tab = std::clamp(tab, 0, 2);
    // The order matters: refresh works out the new type, and request then asks for that type. The
    // other way round, request would look at the tab just left.
    refresh(false);
    request();
    screenServices().playSound(ClickSound, 1.0f);
}

void StateMenuLeaderboard::toggleScope()
{
    if (m_type == Profile) {
        return;
    }
    // Flips between 0 and 1. The choice is shared by the player and clan tabs.
    m_scope = 1 - m_scope;
    refresh(false);
    request();
    screenServices().playSound(ClickSound, 1.0f);
}

void StateMenuLeaderboard::onTypeButton(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        toggleScope();
    }
}
void StateMenuLeaderboard::onTabPlayers(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        selectTab(0);
    }
}
void StateMenuLeaderboard::onTabSocial(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        // Rebuilt before the tab is chosen, so that refresh hands the current row count to the
        // list.
        rebuildSocialList(SocialData::mergedPlayers());
        selectTab(1);
    }
}
void StateMenuLeaderboard::onTabClans(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        selectTab(2);
    }
}

void StateMenuLeaderboard::onFacebook(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    screenServices().playSound(ClickSound, 1.0f);
    if (!boardFacebookConnected()) {
        // The reminder gets the first chance: when it has something to show, its popup opens and
        // the direct connection below is not started.
        if (StateMenuPopupReminder::prepareFacebook(true)) {
            f::StateMachine::requestPush(ReminderId, 1);
            return;
        }
        // The outcome is not awaited here. update watches the provider's state and reacts when it
        // changes.
        LoginProviders::connect(kBoardFacebook, true);
    }
    refreshFacebook();
}

// First part of an answer. Code 6 carries the value for the season timer; other codes are list
// kinds with the number of entries to expect, which empties the matching list before its entries
// come in one by one.
void StateMenuLeaderboard::leaderBoardDirectCallback(int32_t code, int32_t a, int32_t)
{
    if (code == 6) {
        LeaderBoardTimer::start(a);
        return;
    }
    // With nothing to expect no entry will end the wait, so the spinner stops here.
    if (a < 1) {
        showLoading(false);
        mainnodes::show(m_empty, true);
    }
    if (SocialPlayerList* target = list(boardListOfKind(code))) {
        target->announce(a);
    }
}

// Takes one entry of an announced list. Rows are kept in the order of arrival, and the board is
// redrawn only when the announced number is reached; until then the spinner runs on, and timeOut
// deals with a list that stays short.
void StateMenuLeaderboard::leaderBoardDataReceived(int32_t kind, const RankingEntry* entry, void*)
{
    const int32_t type = boardListOfKind(kind);
    SocialPlayerList* target = list(type);
    if (target == nullptr || entry == nullptr) {
        return;
    }
    SocialPlayerEntry row;
    row.id = boardPacked(entry->getEntryId());
    row.rank = entry->getRank();
    row.previousRank = entry->getPreviousRank();
    row.name = entry->getName() != nullptr ? entry->getName()->c_str() : "";
    row.score = entry->getScore();
    row.bestScore = entry->getValueD();
    if (type == ClanGlobal || type == ClanLocal) {
        // A clan's own name serves as its clan name too; the badge and member count need the clan
        // kind of entry.
        row.clanName = row.name;
        if (const auto* clan = dynamic_cast<const AllianceRankingEntry*>(entry)) {
            row.clanBadge = clan->getBadge();
            row.memberCount = clan->getMemberCount();
        }
    } else if (const auto* player = dynamic_cast<const AvatarRankingEntry*>(entry)) {
        row.clanName = player->getClanName() != nullptr ? player->getClanName()->c_str() : "";
        row.clanBadge = player->getClanBadge();
    }
    target->entries.push_back(std::move(row));
    if (!target->complete()) {
        return;
    }
    showLoading(false);
    mainnodes::show(m_empty, false);
    // Refreshes whatever type is in view, which need not be the one that has just been completed.
    refresh(true);
    // Needs at least TopTenSize entries, so the loop's indexes stay inside the list. It takes the
    // first ones as they arrived, without sorting.
    if ((type == PlayerGlobal || type == PlayerLocal) && target->size() > TopTenSize - 1) {
        // The progress road's top-ten markers.
        SocialData::beginSource(type == PlayerGlobal ? 4 : 3, TopTenSize);
        for (int32_t i = 0; i < TopTenSize; ++i) {
            const SocialPlayerEntry& top = target->entries[static_cast<size_t>(i)];
            SocialPlayer player;
            player.playerId = top.id;
            player.name = top.name;
            player.score = top.score;
            player.secondValue = top.bestScore;
            player.clanName = top.clanName;
            player.clanValueA = top.clanBadge;
            SocialData::addPlayer(player);
        }
        // Closes the bracket opened by beginSource above; the players in between belong to that
        // source.
        SocialData::beginSource(-1, 0);
    }
}

// Makes the friends list from the merged players, keeping the avatar itself and its friends. With
// the bits 4 and 16, a player with sources 8 (clan mate only) is left out, while 24 (clan mate and
// friend) is kept.
void StateMenuLeaderboard::rebuildSocialList(const std::vector<SocialPlayer>& combined)
{
    SocialPlayerList& social = g_boardLists[PlayerSocial];
    social.entries.clear();
    for (const SocialPlayer& player : combined) {
        if ((player.sources & (SocialPlayerEntry::Own | SocialPlayerEntry::Friend)) == 0) {
            continue;
        }
        SocialPlayerEntry entry;
        entry.id = player.playerId;
        entry.name = player.name;
        entry.score = player.score;
        entry.bestScore = player.secondValue;
        entry.pictureKey = player.picture;
        entry.clanName = player.clanName;
        entry.clanBadge = player.clanValueA;
        entry.status = player.status;
        entry.kind = player.sources;
        social.entries.push_back(std::move(entry));
    }
    // Stable, so players with equal scores keep the order they had in the merged list.
    std::stable_sort(social.entries.begin(), social.entries.end(),
                     [](const SocialPlayerEntry& a, const SocialPlayerEntry& b) { return a.score > b.score; });
    for (size_t i = 0; i < social.entries.size(); ++i) {
        // Ranks follow the position, so equal scores still get different ranks: 900, 700, 700
        // become 1, 2, 3. Previous equals current, which means no movement.
        social.entries[i].rank = social.entries[i].previousRank = static_cast<int32_t>(i) + 1;
    }
    // There is no announcement for this list, so its own size stands in for the expected count.
    social.reserved = social.size();
    if (g_boardState != nullptr && g_boardState->m_type == PlayerSocial) {
        g_boardState->refresh(true);
    }
}

namespace {
// Returns the position 0 to 2 in the list, not the rank, or -1 when the id is not there. Shorter
// lists are searched as far as they go.
int32_t boardFindInTop3(const SocialPlayerList& list, int64_t id)
{
    for (int32_t i = 0; i < std::min(list.size(), 3); ++i) {
        if (list.entries[static_cast<size_t>(i)].id == id) {
            return i;
        }
    }
    return -1;
}
}  // namespace

int32_t StateMenuLeaderboard::findInGlobalTop3(int64_t id) { return boardFindInTop3(g_boardLists[PlayerGlobal], id); }
int32_t StateMenuLeaderboard::findInLocalTop3(int64_t id) { return boardFindInTop3(g_boardLists[PlayerLocal], id); }

// Writes one entry into the shared row template. What one row leaves set appears in the next
// unless that row sets it too, so the optional parts are hidden first and both branches below
// write the same nodes, such as the name's height and the trophy icon.
void StateMenuLeaderboard::fillRow(const SocialPlayerEntry& entry, int32_t type)
{
    f::UINode* row = m_item;
    if (row == nullptr) {
        return;
    }
    auto child = [row](const char* name) { return row->findChild(name, true); };
    mainnodes::show(child("PROFILE_ICON"), false);
    for (const char* name : {"STATUS_ONLINE", "STATUS_INBATTLE", "SEASON_EGG_ICON", "SEASON_EGG_BOOS"}) {
        mainnodes::show(child(name), false);
    }
    f::UINode* top = child("TOP123");
    const int32_t frame = boardTopFrame(entry.rank, type);
    mainnodes::show(top, frame >= 0);
    if (frame >= 0) {
        boardSetFrame(top, frame);
    }
    mainnodes::setText(child("POSITION"), std::to_string(entry.rank) + ".");
    rowlooks::showMovement(child("POS_DIFF_UP"), child("POS_DIFF_DOWN"), child("POS_PREV_ICON"), entry.rank,
                           entry.previousRank);
    f::UINode* name = child("NAME");
    mainnodes::setText(name, entry.name);
    f::UINode* clanIcon = child("CLAN_ICON");
    const bool clanType = type == ClanGlobal || type == ClanLocal;
    if (!clanType) {
        if (name != nullptr) {
            // Raised to leave room for the clan name beneath; clan rows have no second line and
            // use 2 instead.
            name->y = -8.0f;
        }
        boardSetFrame(child("TROPHY_ICON"), kBoardTrophyFrame);
        // Needs both a badge that has an icon and a name; with either missing, neither is shown.
        const bool clan = rowlooks::badgeKnown(entry.clanBadge) && !entry.clanName.empty();
        mainnodes::show(clanIcon, clan);
        mainnodes::show(child("CLAN_NAME"), clan);
        if (clan) {
            boardSetFrame(clanIcon, rowlooks::badgeFrame(entry.clanBadge));
            mainnodes::setText(child("CLAN_NAME"), entry.clanName);
        }
        mainnodes::show(child("STATUS_ONLINE"), entry.status == 1);
        mainnodes::show(child("STATUS_INBATTLE"), entry.status == 2);
        // Above the league threshold the best score decides the icon, when there is one. With a
        // threshold of 4000, score 4300 and best 4700 look up 4700, but score 3900 looks up 3900
        // whatever the best was.
        const int32_t league = entry.bestScore > 0 && entry.score > LogicStaticData::getLeagueScoreThreshold()
                                   ? entry.bestScore
                                   : entry.score;
        const int32_t leagueFrame = league > 0 ? PlayerUI::leagueIconFrame(league) : -1;
        if (leagueFrame >= 0) {
            f::UINode* egg = child("SEASON_EGG_ICON");
            boardSetFrame(egg, leagueFrame);
            mainnodes::show(egg, true);
            const int32_t boost = LogicStaticData::getTopRankBoostPercent(entry.rank);
            // The boost label belongs to the global player ranking alone, and it appears only
            // beside a league icon.
            if (type == PlayerGlobal && boost > 0) {
                f::UINode* label = child("SEASON_EGG_BOOS");
                mainnodes::setText(label, rowlooks::formatted(boardText(kBoardTextBoost), formatBonusMultiplier(boost).c_str()));
                mainnodes::show(label, true);
            }
        }
        mainnodes::show(child("MCOUNT"), false);
        mainnodes::show(child("MCOUNT_ICON"), false);
    } else {
        const bool badge = rowlooks::badgeKnown(entry.clanBadge);
        mainnodes::show(clanIcon, badge);
        if (badge) {
            boardSetFrame(clanIcon, rowlooks::badgeFrame(entry.clanBadge));
        }
        boardSetFrame(child("TROPHY_ICON"), kBoardClanTrophyFrame);
        if (name != nullptr) {
            name->y = 2.0f;
        }
        mainnodes::show(child("CLAN_NAME"), false);
        mainnodes::setText(child("MCOUNT"), std::to_string(entry.memberCount) + " / " + std::to_string(kBoardClanSize));
        mainnodes::show(child("MCOUNT"), true);
        mainnodes::show(child("MCOUNT_ICON"), true);
    }
    mainnodes::setText(child("TROPHIES"), formatGroupedNumber(entry.score));
    // Friends' ranks are worked out here and have no earlier value to compare with, so this hides
    // the movement nodes that showMovement has just set. It must stay after that call.
    if (type == PlayerSocial) {
        mainnodes::show(child("POS_DIFF_UP"), false);
        mainnodes::show(child("POS_DIFF_DOWN"), false);
        mainnodes::show(child("POS_PREV_ICON"), false);
    }
}

// Every row has the template's height; without a template rows have none.
float StateMenuLeaderboard::getItemHeight(int32_t) { return m_item != nullptr ? m_item->h : 0.0f; }

// Called by the list widget for a row: fills the template, places it and renders it at once, so
// nothing of the entry has to be kept between rows.
void StateMenuLeaderboard::drawItem(int32_t index, const f::Vector3& position, f::Size2, const float colour[4],
                                    bool pressed, float scale)
{
    // While a profile is open m_type names no list, so the rows still come from the type it was
    // opened from.
    const SocialPlayerList* shown = list(m_type == Profile ? m_previousType : m_type);
    const SocialPlayerEntry* entry = shown != nullptr ? shown->at(index) : nullptr;
    if (entry == nullptr || m_item == nullptr) {
        return;
    }
    const int32_t type = m_type == Profile ? m_previousType : m_type;
    const bool clanType = type == ClanGlobal || type == ClanLocal;
    // On clan boards the own clan is marked, on player boards the own avatar. Without a clan, -1
    // stands for no match.
    const int64_t own = clanType ? (socialnodes::inClan() ? socialnodes::clanId() : -1) : boardOwnAvatarId();
    socialnodes::setGrid(m_item, entry->id == own ? "AchievementBG:2"
                                 : index % 2 == 0 ? "AchievementBG:0"
                                                  : "AchievementBG:1");
    fillRow(*entry, type);
    // A friend's picture shows once the image cache holds it; one that did
    // not download or decode shows none.
    f::Texture* picture = nullptr;
    if (type == PlayerSocial && entry->pictureKey != 0) {
        picture = Online::PictureTextures::engineTexture(Online::imageCache().getTexture(entry->pictureKey));
    }
    // Set for every row, to null as well, so that a friend without a picture does not get the one
    // drawn before.
    g_pictureAtlas.texture = picture;
    f::UINode::setShown(m_picture, picture != nullptr);
    f::UINode::setShown(m_pictureFrame, picture != nullptr);
    // The list's colour contributes only its alpha; the template keeps its own colours.
    m_item->a = colour != nullptr ? colour[3] : 1.0f;
    m_item->x = position.x;
    m_item->y = position.y;
    m_item->scale = scale * (pressed ? 0.98f : 1.0f);
    f::UINode::render(m_item, f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
}

// The list passes the row's index where buttons pass an event, and a negative one is no row. Clans
// open in a screen of their own, while a player's profile replaces the board inside this state.
void StateMenuLeaderboard::onRow(f::UINode*, int32_t item, void*)
{
    if (item < 0 || m_type == Profile) {
        return;
    }
    // Remembered so that drawItem can still find the list and closeBoard can return to it.
    m_previousType = m_type;
    const SocialPlayerList* shown = list(m_type);
    const SocialPlayerEntry* entry = shown != nullptr ? shown->at(item) : nullptr;
    if (entry != nullptr && (m_type == ClanGlobal || m_type == ClanLocal)) {
        screenServices().openClanInfo(entry->id);
    } else if (entry != nullptr) {
        m_type = Profile;
        mainnodes::show(m_base, false);
        m_profile.requestProfile(entry->id, entry->status);
        mainnodes::show(m_playerInfo, true);
        if (f::UIAnimList* anim = anims(); anim != nullptr && m_playerInfo != nullptr) {
            anim->play(m_playerInfo, true, 0.0f);
        }
    }
    screenServices().playSound(RowSound, 1.0f);
}

// Ends a wait that has run for SpinnerTimeout. The list stays open to late entries: they are still
// appended, and reaching the announced count refreshes the board again.
void StateMenuLeaderboard::timeOut()
{
    showLoading(false);
    m_spinnerTime = 0.0f;
    // A list shorter than announced: what arrived is shown.
    const SocialPlayerList* shown = list(m_type);
    if (shown != nullptr && shown->size() > 0) {
        refresh(true);
        return;
    }
    mainnodes::show(m_empty, true);
}

void StateMenuLeaderboard::update(float dt)
{
    if (mainnodes::shown(m_loading)) {
        m_loading->rotation += SpinnerSpeed * dt;
        m_spinnerTime += dt;
        if (m_spinnerTime >= SpinnerTimeout) {
            timeOut();
        }
    }
    if (mainnodes::shown(m_timer)) {
        // The timer counts in ticks, so whole seconds come from the division and a started second
        // is dropped.
        const int32_t seconds = LeaderBoardTimer::getRemainingTicks() / LeaderBoardTimer::TICKS_PER_SECOND;
        mainnodes::setText(m_timer, formatTimeSpan(seconds, true).c_str());
    }
    const int32_t state = LoginProviders::getState(kBoardFacebook);
    // The first update only records the state, so a provider that is already connected does not
    // count as a new connection.
    if (!g_boardFacebookSeen) {
        g_boardFacebookSeen = true;
        g_boardFacebookState = state;
    }
    if (state != g_boardFacebookState) {
        g_boardFacebookState = state;
        // Runs on a lost connection too, so the button comes back; the friends are loaded only on
        // reaching the connected state.
        refreshFacebook();
        if (state == Login::Provider::StateConnected) {
            LoginProviders::loadAllFriends();
            Analytics::logFacebookConnected("Leaderboard");
        }
    }
    // Polled on each update, so friends loaded after a connection reach the list without the tab
    // being pressed again.
    if (refreshSocialPlayers()) {
        rebuildSocialList(SocialData::mergedPlayers());
    }
    if (StateMain* hub = StateMain::instance()) {
        // The hub's update takes the place of the base menu's, so just one of the two runs in a
        // frame.
        hub->update(dt);
    } else {
        MenuState::update(dt);
    }
    if (m_type == Profile) {
        m_profile.update(dt);
    }
}

// Draws a black sheet over the full UI area, then the menu on top. The sheet follows the board's
// visibility: at 0.5 it has half of DimmingAlpha. Behind a profile it is fully opaque.
void StateMenuLeaderboard::render()
{
    const float w = f::g_screenMetrics.uiWidth;
    const float h = f::g_screenMetrics.uiHeight;
    const f::UIAnimList* anim = anims();
    const float shown = anim != nullptr && m_base != nullptr ? anim->getVisibility(m_base) : 0.0f;
    // After a profile closes, the sheet stays opaque until the board is fully visible again, and
    // only then drops back to the usual dimming.
    if (m_keepDimming && shown >= 1.0f) {
        m_keepDimming = false;
    }
    const float alpha = m_type == Profile || m_keepDimming ? 1.0f : DimmingAlpha * shown;
    f::Draw2D::begin(13, f::g_screenMetrics.uiScale);
    f::Draw2D::drawRect(f::Vector3{w * 0.5f, h * 0.5f, 0.0f}, f::Size2{w, h}, f::Color{0.0f, 0.0f, 0.0f, alpha});
    f::UINode::render(root(), f::Matrix4::identity(), 1.0f, 1.0f, 1.0f, 1.0f);
    f::Draw2D::end();
}

void StateMenuLeaderboard::touchUp(int32_t id, int32_t x, int32_t y)
{
    // A release that no node took counts as a tap outside and closes the profile or the board.
    if (!UIInput::touchUp(id, x, y)) {
        closeBoard();
    }
}

// Closes one level at a time: an open profile goes back to the board, and only from the board does
// the state leave. Nothing happens during a state transition.
void StateMenuLeaderboard::closeBoard()
{
    if (f::StateMachine::isTransitioning()) {
        return;
    }
    screenServices().playSound(CloseSound, 1.0f);
    if (m_type == Profile) {
        m_profile.close();
        mainnodes::show(m_playerInfo, false);
        mainnodes::show(m_base, true);
        // Gives m_type the list type that onRow stored, so rows, tabs and refresh work on the same
        // board as before.
        std::swap(m_type, m_previousType);
        m_keepDimming = true;
        return;
    }
    // Keeps a second tap from requesting another pop, which would be one more than this board's
    // own. enter resets the flag.
    if (m_closingBoard) {
        return;
    }
    m_closingBoard = true;
    if (f::UIAnimList* anim = anims(); anim != nullptr && m_base != nullptr) {
        anim->play(m_base, false, 0.0f);
    }
    f::StateMachine::requestPop();
}

}  // namespace kv
