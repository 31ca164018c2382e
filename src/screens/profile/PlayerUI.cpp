/*
 * Fills an embedded player profile panel from a server reply and handles the taps on it. load
 * looks up the nodes once and keeps raw pointers until unload. requestProfile shows the spinner
 * and sends the request. update, called each frame, polls while the spinner is visible, then runs
 * fill, setLoaded and checkAdmin in that order. The visible spinner is therefore the only waiting
 * state, and the ids, role and status stored by fill are what the tap handlers act on later. Cards
 * and role buttons carry their meaning in nameHash, which the handlers decode.
 */
#include "screens/profile/PlayerUI.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "battle/common/BattleStats.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/AppError.h"
#include "logic/alliance/AllianceRoles.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "online/services/Alliance.h"
#include "online/services/ClientServices.h"
#include "online/social/AvatarReceivers.h"
#include "online/social/SocialData.h"
#include "online/social/VisitedProfile.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "screens/main/MainNodes.h"
#include "screens/social/SocialNodes.h"

namespace kv {

namespace {

using mainnodes::find;
using mainnodes::setText;
using mainnodes::show;
using socialnodes::textByIndex;

constexpr uint32_t CardsFoundFlag = 0x1000000;
constexpr int32_t AchievementWins = 100;
constexpr int32_t LeagueStep = 200;
constexpr int32_t LeagueTop = 1800;
constexpr int32_t LeagueTopFrame = 176;

// Makes a node touchable and routes its events to a member function of the panel. A null node is
// skipped, so layouts without that button still load.
template <class Method>
void bindTap(f::UINode* node, PlayerUI* panel, Method method)
{
    if (node != nullptr) {
        node->flags |= f::UINode::Touchable;
        node->setListener(new f::UIFunctor<PlayerUI>(panel, method));
    }
}

// The result must fit 47 characters plus the terminator; snprintf cuts off anything longer.
std::string formatted(const char* format, int32_t a, int32_t b)
{
    char text[48];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Replaces only the first occurrence of the key, and returns the text unchanged when the key is
// absent.
std::string replacedOnce(std::string text, const std::string& key, const std::string& value)
{
    const size_t at = text.find(key);
    if (at != std::string::npos) {
        text.replace(at, key.size(), value);
    }
    return text;
}

// Whole seconds, a point, tenths and " s".
std::string interval(int32_t tenths) { return formatted("%d.%d s", tenths / 10, tenths % 10); }

// Guards each table lookup by a unit number that came with a profile, since those numbers are not
// bound to the local table.
bool inUnitTable(int32_t unit) { return unit >= 0 && unit < BattleConfig::UNIT_COUNT; }

// Entries up to the first empty one whose pool value is not negative.
int32_t cardPoolSize()
{
    int32_t count = 0;
    for (int32_t unit = 0; unit < BattleConfig::UNIT_COUNT; ++unit) {
        const UnitConfig& config = BattleConfig::getUnit(unit);
        if (config.m_loaded == 0) {
            break;
        }
        if (config.m_availableAtLevel >= 0) {
            ++count;
        }
    }
    return count;
}

// Joins the two id words into one 64-bit value. 0 means that no avatar or id is available, so
// callers must not treat 0 as a real player.
int64_t ownPlayerId()
{
    const LogicClientAvatar* avatar = socialnodes::ownAvatar();
    const LogicLong* id = avatar != nullptr ? avatar->getAccountId() : nullptr;
    return id != nullptr ? th::joinWords(id->higherInt, id->lowerInt) : 0;
}

// Nodes of another type, and null, are ignored, because dynamic_cast yields null for both.
void setSpriteFrame(f::UINode* node, int32_t frame)
{
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(node)) {
        sprite->frame = frame;
    }
}

}  // namespace

std::string clanRoleName(int32_t role)
{
    // Indexed by role. Role 0 uses text 757, the same one fill shows as the clan name of a player
    // without a clan.
    static constexpr int32_t texts[] = {757, 1050, 1045, 1049, 1036};
    if (role < 0 || role > 4) {
        return {};
    }
    return textByIndex(texts[role]);
}

int32_t PlayerUI::leagueIconFrame(int32_t trophies)
{
    // Leagues are steps of 200 above the threshold, and frames count down from 176. 450 above
    // gives league 2 and frame 174; 1799 above gives league 8; from 1800 on it stays at league 9,
    // frame 167. Exactly on the threshold there is no league yet.
    const int32_t above = trophies - LogicStaticData::getLeagueScoreThreshold();
    if (above <= 0) {
        return -1;
    }
    const int32_t league = above < LeagueTop ? above / LeagueStep : 9;
    return LeagueTopFrame - league;
}

bool PlayerUI::adminAllowed(int64_t viewerClan, int32_t viewerRole, int64_t viewerId, int64_t shownClan,
                            int32_t shownRole, int64_t shownId)
{
    // Clan id 0 means no clan. Without the first test two clanless players would compare as
    // members of the same clan.
    return viewerClan != 0 && viewerClan == shownClan && viewerId != shownId &&
           AllianceRoles::mayManage(viewerRole, shownRole);
}

PlayerUI::TowerValues PlayerUI::towerValues(int32_t experienceLevel)
{
    // Player levels start at 1 but the table rows at 0. The range check comes before both lookups.
    const int32_t index = experienceLevel - 1;
    if (index < 0 || index >= BattleConfig::PLAYER_LEVEL_COUNT) {
        return {"0", "0", interval(0), interval(0)};
    }
    // The table values carry 12 fractional bits, which the shift removes before the division by
    // ten. A stored health of 4096000 becomes 12288000 after the factor 3, then 3000, and shows as
    // 300. The 64-bit type keeps the multiplication from overflowing. The intervals are in tenths,
    // so 10 and 5 read "1.0 s" and "0.5 s".
    const int64_t health = BattleConfig::getPlayerLevel(index).m_towerHealth;
    const int64_t damage = BattleConfig::getUnitLevelStats(TowerUnit, index).m_damageUnit;
    return {groupedNumberText(static_cast<int32_t>(((health * 3) >> 12) / 10)),
            groupedNumberText(static_cast<int32_t>((damage >> 12) / 10)), interval(10), interval(5)};
}

std::string PlayerUI::averageCost(const VisitedProfile& profile)
{
    int32_t sum = 0;
    int32_t counted = 0;
    for (const VisitedCard& card : profile.deck) {
        // Units outside the table show as empty slots and count as such.
        if (!inUnitTable(card.cardId)) {
            continue;
        }
        // Only known units enter the divisor, so empty slots do not pull the average down. Eight
        // cards costing 29 in total give 3.625 and show as "3.6"; two cards costing 3 and 4 give
        // "3.5".
        ++counted;
        sum += BattleConfig::getUnit(card.cardId).m_manaCostSlots;
    }
    // An empty deck would divide by zero.
    char text[32];
    std::snprintf(text, sizeof text, "%0.1f", counted > 0 ? static_cast<double>(sum) / counted : 0.0);
    return text;
}

void PlayerUI::load(f::UINode* owner, Listener* listener)
{
    // Stored before the owner check, so the listener is set even when there is no layout to load.
    m_listener = listener;
    if (owner == nullptr) {
        return;
    }
    if (f::UINode* bg = find(owner, "BG")) {
        bg->flags |= f::UINode::NoPressScale;
    }
    m_baseInfo = find(owner, "BASE_INFO");
    m_info = find(owner, "INFO");
    m_seasonInfo = find(owner, "INFO_SEASON");
    m_towerInfo = find(owner, "INFO_TOWER");
    m_clanInfo = find(owner, "CLAN_INFO");
    m_squadInfo = find(owner, "SQUAD_INFO");
    m_admin = find(owner, "ADMIN");
    m_adminRole = find(owner, "ADMIN_ROLE");
    m_loading = find(owner, "LOADING");
    m_friendly = find(owner, "BUTTON_FRIENDLY");
    bindTap(m_friendly, this, &PlayerUI::onFriendly);
    // These four stay hidden until fill decides on them from the profile's relation, status and
    // trophies.
    show(m_friendly, false);
    m_online = find(owner, "STATUS_ONLINE");
    m_inBattle = find(owner, "STATUS_INBATTLE");
    m_leagueIcon = find(owner, "SEASON_EGG_ICON");
    show(m_online, false);
    show(m_inBattle, false);
    show(m_leagueIcon, false);
    for (int32_t slot = 0; slot < CardCount; ++slot) {
        // Eight bytes are enough because slots have one digit: "LVL7" needs five with its
        // terminator.
        char name[8];
        std::snprintf(name, sizeof name, "BG%d", slot);
        m_cards[slot] = find(m_squadInfo, name);
        std::snprintf(name, sizeof name, "LVL%d", slot);
        m_levels[slot] = find(m_squadInfo, name);
    }
    m_nameNode = find(m_baseInfo, "NAME");
    bindTap(find(m_admin, "BUTTON_KICK"), this, &PlayerUI::onKick);
    bindTap(find(m_admin, "BUTTON_PROMOTE"), this, &PlayerUI::onPromote);
    bindTap(find(m_adminRole, "CANCEL"), this, &PlayerUI::onCancel);
    for (int32_t index = 0; index < 3; ++index) {
        char name[8];
        std::snprintf(name, sizeof name, "ROLE%d", index);
        if (f::UINode* role = find(m_adminRole, name)) {
            bindTap(role, this, &PlayerUI::onRole);
            // The hash is overwritten with 1000, 1001 or 1002 so that onRole can tell the buttons
            // apart. The button can then no longer be found by its layout name, so this must
            // follow the lookup.
            role->nameHash = static_cast<uint32_t>(RoleIdBase + index);
        }
    }
}

void PlayerUI::unload()
{
    // Nodes are only forgotten here, not deleted. Every node pointer the panel keeps has to be in
    // this list or in the two arrays below, or it would outlive its layout.
    for (f::UINode** node : {&m_baseInfo, &m_info, &m_seasonInfo, &m_towerInfo, &m_clanInfo, &m_squadInfo, &m_admin,
                             &m_adminRole, &m_loading, &m_online, &m_inBattle, &m_leagueIcon, &m_friendly,
                             &m_nameNode}) {
        *node = nullptr;
    }
    std::fill(std::begin(m_cards), std::end(m_cards), nullptr);
    std::fill(std::begin(m_levels), std::end(m_levels), nullptr);
}

void PlayerUI::enter()
{
    // Registers the role menu with the shared animation list, which playRoles then uses to fade it
    // in and out. exit takes it off again, so the two calls belong in pairs.
    if (f::UIAnimList* list = screenServices().animList(); list != nullptr && m_adminRole != nullptr) {
        list->add(m_adminRole, f::UIAnimList::Fade, true, 0.0f);
    }
}

void PlayerUI::exit()
{
    if (f::UIAnimList* list = screenServices().animList(); list != nullptr && m_adminRole != nullptr) {
        list->remove(m_adminRole, true);
    }
}

void PlayerUI::close() { playRoles(false); }

void PlayerUI::playRoles(bool on)
{
    if (f::UIAnimList* list = screenServices().animList(); list != nullptr && m_adminRole != nullptr) {
        list->play(m_adminRole, on, 0.0f);
    }
}

void PlayerUI::requestProfile(int64_t playerId, int32_t status)
{
    // Showing the spinner is what makes update start polling; without it the reply would never be
    // filled in.
    setLoaded(false);
    // A status of -1 means unknown, and fill then looks it up itself.
    m_status = status;
    requestPlayerProfile(screenServices().clientLogic(), playerId);
}

void PlayerUI::setAdminVisible(bool on)
{
    show(m_adminRole, on);
    show(m_admin, on);
}

// Reads only the spinner's own hidden flag. Without a spinner node the panel counts as not
// loading.
bool PlayerUI::loading() const { return m_loading != nullptr && (m_loading->flags & f::UINode::Hidden) == 0; }

void PlayerUI::setLoaded(bool loaded)
{
    show(m_loading, !loaded);
    show(m_baseInfo, loaded);
    show(m_clanInfo, loaded);
    show(m_squadInfo, loaded);
    show(m_admin, loaded);
    // When loading ends these four are left alone, because fill has already set them according to
    // the profile and showing them here would undo that.
    if (!loaded) {
        show(m_friendly, false);
        show(m_online, false);
        show(m_inBattle, false);
        show(m_leagueIcon, false);
    }
}

void PlayerUI::update(float dt)
{
    // This runs before the spinner check, so the card count is passed on even while no profile is
    // awaited. Clearing the flag first makes each raise count once.
    if ((webProfile().flags & CardsFoundFlag) != 0) {
        webProfile().flags &= ~CardsFoundFlag;
        if (LogicGameHome* home = socialnodes::home()) {
            if (LogicClientAvatar* avatar = home->getAvatar()) {
                avatar->setMaxSpellsFound(home->getSpellCount());
            }
        }
    }
    // With the spinner hidden there is nothing to wait for. This also keeps a profile that has
    // already been shown from being filled in again every frame.
    if (!mainnodes::shown(m_loading)) {
        return;
    }
    m_loading->rotation += SpinnerSpeed * dt;
    if (!visitedProfileReceived()) {
        return;
    }
    // The order matters: fill stores the ids and role that checkAdmin compares, and setLoaded
    // shows the admin buttons that checkAdmin may hide again.
    fill(visitedProfile());
    setLoaded(true);
    checkAdmin();
}

bool PlayerUI::profileFailed() const { return mainnodes::shown(m_loading) && visitedProfileFailed(); }

void PlayerUI::checkAdmin()
{
    const bool allowed = adminAllowed(socialnodes::clanId(), socialnodes::clanRole(), ownPlayerId(), m_clanId,
                                      m_role, m_playerId);
    // Only hides, never shows. The buttons become visible through setLoaded or setAdminVisible, so
    // this check has to run after setLoaded.
    if (!allowed) {
        show(m_admin, false);
    }
}

void PlayerUI::fill(const VisitedProfile& source)
{
    // Works on a copy, because the viewer's own clan fields are replaced below.
    VisitedProfile profile = source;
    const int64_t own = ownPlayerId();
    const bool isOwn = own != 0 && profile.playerId == own;
    const LogicClientAvatar* avatar = socialnodes::ownAvatar();
    // For the viewer's own profile the local avatar decides clan name, badge and role. Outside a
    // clan the empty name selects the clanless texts further down, and badge -1 hides the icon.
    if (isOwn && avatar != nullptr) {
        profile.clanName = avatar->isInAlliance() ? avatar->getAllianceName().c_str() : "";
        profile.clanBadge = avatar->isInAlliance() ? avatar->getAllianceBadge() : -1;
        profile.clanRole = avatar->isInAlliance() ? avatar->getAllianceRole() : 0;
    }
    m_playerId = profile.playerId;
    m_clanId = profile.clanId;
    m_role = profile.clanRole;
    // Resolved once per request: the result replaces -1, so filling again keeps it until
    // requestProfile sets a new status.
    if (m_status == -1) {
        m_status = SocialData::getSocialStatus(m_playerId);
    }

    for (int32_t slot = 0; slot < CardCount; ++slot) {
        const VisitedCard& card = profile.deck[slot];
        // Units outside the table show an empty slot without a lookup (and
        // open nothing).
        const int32_t unit = inUnitTable(card.cardId) ? card.cardId : -1;
        // Card id -1 is an ordinary empty slot and is not reported; any other id outside the table
        // is.
        if (unit < 0 && card.cardId != -1) {
            f::reportErrorDetail("profile", "a deck card of a unit the table does not know shows an empty slot");
        }
        f::UINode* node = m_cards[slot];
        if (node != nullptr) {
            UICard::setCardPicture(find(node, "PIC"), unit);
            bindTap(node, this, &PlayerUI::onCard);
            // onCard reads the unit back from this hash. Unit 5 becomes 1005, and the empty marker
            // 999 lies below every real card, so the two cannot collide.
            node->nameHash = static_cast<uint32_t>(unit >= 0 ? unit + CardIdBase : EmptyCardId);
            setSpriteFrame(node, UICard::rarityFrame(UICard::unitRarity(unit)));
        }
        show(m_levels[slot], unit >= 0);
        if (unit >= 0) {
            // Levels are stored from 0 and shown from 1.
            setText(m_levels[slot], replacedOnce(textByIndex(541), "<NUMBER>", std::to_string(card.level + 1)));
        }
    }
    setText(find(m_squadInfo, "AVGCOST"), averageCost(profile));
    // A member call on the squad node, hence the explicit null check that the helper calls around
    // it do not need here.
    setText(m_squadInfo != nullptr ? m_squadInfo->findDirectChild("SQUAD_TROPHIES") : nullptr,
            groupedNumberText(profile.squadTrophies));

    std::string name = profile.name;
    if (name.empty()) {
        name = textByIndex(screenServices().tutorialComplete() ? 903 : 565);
    }
    setText(m_nameNode, name);
    setText(find(m_baseInfo, "LEVEL"), std::to_string(profile.level));
    setText(find(m_baseInfo, "TROPHIES"), groupedNumberText(profile.trophies));

    show(m_friendly, false);
    show(m_online, false);
    show(m_inBattle, false);
    show(m_leagueIcon, false);

    int32_t wins = profile.wins;
    int32_t threeCrowns = profile.threeCrownWins;
    if (isOwn) {
        const LogicGameHome* home = socialnodes::home();
        const LogicAchievementProgress* achievements = home != nullptr ? home->getAchievementProgress() : nullptr;
        const int32_t progress = achievements != nullptr ? achievements->getProgressForKind(AchievementWins) : 0;
        // The local achievement counter may only raise the profile's number: 120 wins with a
        // progress of 125 show as 125, and a missing counter gives 0 and changes nothing.
        wins = std::max(wins, progress);
        threeCrowns = std::max(threeCrowns, progress);
    } else if (findSocialRelation(m_playerId) >= 0) {
        // Offered only for another player with whom a social relation exists. Before the tutorial
        // is complete the button is grey, and onFriendly answers the tap with a message.
        show(m_friendly, true);
        socialnodes::setGrid(m_friendly, screenServices().tutorialComplete() ? "But:YellowSmall" : "But:GraySmall");
    }
    setText(find(m_info, "WINS"), groupedNumberText(wins));
    setText(find(m_info, "WINS_THREE"), groupedNumberText(threeCrowns));
    show(m_online, m_status == 1);
    show(m_inBattle, m_status == 2);

    // Above the league threshold the season score counts, otherwise the plain trophies. In the
    // second case leagueIconFrame returns -1 and the icon stays hidden.
    const int32_t season =
        profile.trophies > LogicStaticData::getLeagueScoreThreshold() ? profile.seasonScore : profile.trophies;
    if (season > 0 && leagueIconFrame(season) >= 0) {
        setSpriteFrame(m_leagueIcon, leagueIconFrame(season));
        show(m_leagueIcon, true);
    }
    setText(find(m_info, "TROPH_SEAS_BEST"), groupedNumberText(season));
    setText(find(m_info, "TROPHIES_BEST"), groupedNumberText(profile.bestScore));
    setText(find(m_info, "DONATIONS_TOTAL"), groupedNumberText(profile.donations));
    setText(find(m_info, "FAV_CLONE"),
            inUnitTable(profile.favouriteCard) ? screenServices().cardName(profile.favouriteCard) : std::string());
    setText(find(m_info, "CARDS_FOUND"), formatted("%d / %d", profile.cardsFound, cardPoolSize()));

    // Only the block's visibility depends on a past season; its texts are written either way.
    show(m_seasonInfo, profile.bestSeasonTrophies != 0);
    setText(find(m_seasonInfo, "PRESTIGE"), std::to_string(profile.prestige));
    setText(find(m_seasonInfo, "SEASONPREV"), std::to_string(profile.previousSeasonTrophies));
    setText(find(m_seasonInfo, "SEASONBEST"), std::to_string(profile.bestSeasonTrophies));

    const TowerValues tower = towerValues(profile.level);
    setText(find(m_towerInfo, "TOWER_HP_VAL"), tower.health);
    setText(find(m_towerInfo, "TOWER_DMG_VAL"), tower.damage);
    setText(find(m_towerInfo, "TOWER_HITSP_VA1"), tower.firstInterval);
    setText(find(m_towerInfo, "TOWER_HITSP_VA2"), tower.secondInterval);

    if (!profile.clanName.empty()) {
        setText(find(m_clanInfo, "CLAN_NAME"), profile.clanName);
        setText(find(m_clanInfo, "CLAN_ROLE"), clanRoleName(m_role));
        // The clan block is bound as a button only when there is a clan name, and onClan
        // additionally ignores clan id 0.
        bindTap(m_clanInfo, this, &PlayerUI::onClan);
    } else {
        setText(find(m_clanInfo, "CLAN_NAME"), textByIndex(757));
        setText(find(m_clanInfo, "CLAN_ROLE"), "");
    }
    f::UINode* badge = find(m_clanInfo, "CLAN_ICON");
    show(badge, profile.clanBadge >= 0);
    if (profile.clanBadge >= 0) {
        setSpriteFrame(badge, profile.clanBadge);
    }
}

void PlayerUI::onRoleChanged(int64_t playerId, int32_t role)
{
    // Changes for players other than the one shown are ignored. The stored role is the one
    // checkAdmin compares.
    if (playerId == m_playerId) {
        m_role = role;
        setText(find(m_clanInfo, "CLAN_ROLE"), clanRoleName(role));
    }
}

void PlayerUI::notifyKicked()
{
    if (m_listener != nullptr) {
        m_listener->onMemberKicked(m_playerId);
    }
}

void PlayerUI::onCard(f::UINode* sender, int32_t event, void*)
{
    // An empty slot has no card to open, and the card view needs the received profile that is
    // passed along with the unit.
    if (event != f::UIFunctorBase::Up || sender == nullptr || sender->nameHash == EmptyCardId ||
        !visitedProfileReceived()) {
        return;
    }
    screenServices().openProfileCard(static_cast<int32_t>(sender->nameHash) - CardIdBase, visitedProfile());
}

void PlayerUI::onClan(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || m_clanId == 0) {
        return;
    }
    screenServices().openClanInfo(m_clanId);
}

void PlayerUI::onFriendly(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr || sender->nameHash == EmptyCardId) {
        return;
    }
    if (!screenServices().tutorialComplete()) {
        screenServices().playSound(168, 1.0f);
        socialnodes::toast(textByIndex(895));
        return;
    }
    // The relation is looked up again at tap time, because it may have ended since fill showed the
    // button; a negative result opens nothing.
    const int32_t kind = findSocialRelation(m_playerId);
    if (kind >= 0) {
        screenServices().openFriendlyChallenge(m_playerId, kind, mainnodes::textOf(m_nameNode), m_status == 1);
    }
}

void PlayerUI::onKick(f::UINode*, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up) {
        return;
    }
    // The own id is tested first, so a viewer tapping on themselves gets reason 0 whatever their
    // role. Roles above 1 (leader, elder, co-leader) go on to the confirmation, which receives
    // this panel; others get reason 1.
    if (m_playerId == ownPlayerId()) {
        if (m_listener != nullptr) {
            m_listener->onKickRefused(m_playerId, 0);
        }
    } else if (socialnodes::clanRole() > 1) {
        screenServices().openKickConfirm(this, mainnodes::textOf(m_nameNode), m_playerId);
    } else if (m_listener != nullptr) {
        m_listener->onKickRefused(m_playerId, 1);
    }
}

void PlayerUI::onPromote(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        playRoles(true);
    }
}

void PlayerUI::onCancel(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        playRoles(false);
    }
}

void PlayerUI::onRole(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) {
        return;
    }
    // The buttons ROLE0 to ROLE2 stand for co-leader, elder and member, in the numbering that
    // clanRoleName uses.
    static constexpr int32_t roles[] = {4, 3, 1};
    const int32_t index = static_cast<int32_t>(sender->nameHash) - RoleIdBase;
    if (index < 0 || index > 2) {
        return;
    }
    // The id is split back into its upper and lower 32-bit words: 0x0000000500000007 is passed as
    // 5 and 7.
    th::Alliance::changeMemberRole(static_cast<int32_t>(m_playerId >> 32), static_cast<int32_t>(m_playerId),
                                   roles[index]);
    playRoles(false);
}

}  // namespace kv
