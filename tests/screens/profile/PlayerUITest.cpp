// The profile panel on a client logic at home with the popup's layout: the
// spinner until the asked player's answer, the fill (deck, texts, clan,
// league, tower values), who sees the officers' buttons, and the buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/common/BattleStats.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/battleconfig/UnitLevelStats.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "online/services/ClientServices.h"
#include "online/social/VisitedProfile.h"
#include "online/web/WebProfile.h"
#include "protocol/session/Session.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/clan/ChangeAllianceMemberRoleMessage.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/home/VisitedHomeDeck.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "screens/profile/PlayerUI.h"
#include "support/logic/ClientLogicFixture.h"
#include "support/ui/MenuPacks.h"
#include "support/ui/RecordingUIHost.h"

namespace {

// Low half of the local player's account id. The high half is 0, so the whole 64-bit id is also
// 42.
constexpr int32_t kOwnLow = 42;
constexpr int32_t kClanLow = 999;

// The threshold itself gives no icon: 3700 yields -1 and 3701 yields 176. The rows fit one frame
// down per 200 trophies above 3700, so 5499 is (5499 - 3700) / 200 = 8 steps, frame 168. From 5500
// on the frame stays at 167.
TEST(PlayerUIRules, LeagueIconFramesFollowTheTrophiesAboveTheThreshold)
{
    const struct {
        int32_t trophies;
        int32_t frame;
    } cases[] = {{0, -1}, {3700, -1}, {3701, 176}, {3899, 176}, {3900, 175}, {5499, 168}, {5500, 167}, {9000, 167}};
    for (const auto& c : cases) {
        EXPECT_EQ(kv::PlayerUI::leagueIconFrame(c.trophies), c.frame) << c.trophies;
    }
}

// The arguments are clan, role and player id, first for the viewer and then for the shown player.
// Role numbers are not in rank order, since 4 outranks 3 and 2 outranks both, so comparing them as
// numbers would give wrong answers. A leader is allowed on every role, even on role 2.
TEST(PlayerUIRules, OfficersActOnlyOnTheRolesBelowThemInTheirOwnClan)
{
    // Roles: 1 member, 2 leader, 3 elder, 4 co-leader.
    const struct {
        int32_t viewerRole;
        int32_t shownRole;
        bool allowed;
    } cases[] = {{2, 1, true},  {2, 2, true},  {2, 3, true},  {2, 4, true},  {4, 1, true},
                 {4, 3, true},  {4, 2, false}, {4, 4, false}, {3, 1, true},  {3, 3, false},
                 {3, 4, false}, {3, 2, false}, {1, 1, false}, {1, 3, false}, {0, 1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(kv::PlayerUI::adminAllowed(7, c.viewerRole, 1, 7, c.shownRole, 2), c.allowed)
            << c.viewerRole << " on " << c.shownRole;
    }
    // Never on the own profile, another clan or without a clan.
    EXPECT_FALSE(kv::PlayerUI::adminAllowed(7, 2, 1, 7, 1, 1));
    EXPECT_FALSE(kv::PlayerUI::adminAllowed(7, 2, 1, 8, 1, 2));
    // Both clan ids are 0 and therefore equal, so comparing the clans is not enough and 0 has to
    // be refused separately.
    EXPECT_FALSE(kv::PlayerUI::adminAllowed(0, 2, 1, 0, 1, 2));
}

TEST(PlayerUIRules, TowerValuesComeFromTheLevelTablesAndZeroOutsideThem)
{
    for (int32_t level : {1, 13, 25}) {
        // Levels count from 1 and the tables from 0, hence level - 1 in both lookups.
        const int64_t health = kv::BattleConfig::getPlayerLevel(level - 1).m_towerHealth;
        const int64_t damage = kv::BattleConfig::getUnitLevelStats(kv::PlayerUI::TowerUnit, level - 1).m_damageUnit;
        const kv::PlayerUI::TowerValues values = kv::PlayerUI::towerValues(level);
        // The table values carry 12 fractional bits. Health is tripled before the shift, so the
        // fraction takes part in the product, and 64 bits leave room for it. A raw 409600 gives
        // 1228800 >> 12 = 300, shown as 30; the same raw value as damage gives 100, shown as 10.
        EXPECT_EQ(values.health, kv::groupedNumberText(static_cast<int32_t>(((health * 3) >> 12) / 10))) << level;
        EXPECT_EQ(values.damage, kv::groupedNumberText(static_cast<int32_t>((damage >> 12) / 10))) << level;
        EXPECT_EQ(values.firstInterval, "1.0 s");
        EXPECT_EQ(values.secondInterval, "0.5 s");
    }
    // Levels 1 to 25 are valid. 0 and 26 are the nearest values outside, and the answer for them
    // is zero texts rather than a table read.
    for (int32_t level : {0, -3, 26, 1000}) {
        const kv::PlayerUI::TowerValues values = kv::PlayerUI::towerValues(level);
        EXPECT_EQ(values.health, "0") << level;
        EXPECT_EQ(values.damage, "0") << level;
        EXPECT_EQ(values.firstInterval, "0.0 s") << level;
        EXPECT_EQ(values.secondInterval, "0.0 s") << level;
    }
}

TEST(PlayerUIRules, TheAverageCostOfAnEmptyDeckIsZero)
{
    kv::VisitedProfile profile;
    EXPECT_EQ(kv::PlayerUI::averageCost(profile), "0.0");
    profile.deck[0].cardId = 1;
    profile.deck[5].cardId = 2;
    // The mean is taken over the filled slots, here two, and not over the whole deck. The gap
    // between slots 0 and 5 makes no difference.
    const int32_t sum = kv::BattleConfig::getUnit(1).m_manaCostSlots + kv::BattleConfig::getUnit(2).m_manaCostSlots;
    char expected[16];
    std::snprintf(expected, sizeof expected, "%0.1f", sum / 2.0);
    EXPECT_EQ(kv::PlayerUI::averageCost(profile), expected);
    // A unit outside the table is an empty slot, not a lookup.
    profile.deck[6].cardId = 5000;
    // The text is unchanged, so the unknown unit adds neither to the sum nor to the number of
    // cards divided by.
    EXPECT_EQ(kv::PlayerUI::averageCost(profile), expected);
}

// The fixture is also the panel's listener, so kick results land in events, while calls to other
// screens land in services and network messages in sent. A profile normally goes through
// requestProfile, then receiveVisitedHome, then update; show() runs that whole path.
class PlayerUITest : public clienttest::ClientLogicTest, public kv::PlayerUI::Listener {
protected:
    // The packs are opened before the definitions are loaded, and TearDownTestSuite undoes both in
    // reverse order. They stay loaded for all tests of the suite.
    static void SetUpTestSuite()
    {
        uitest::openMenuPacks();
        f::Ui::initDefs();
        f::Ui::loadDefs("/ui/uiDefs.txt", nullptr);
    }
    static void TearDownTestSuite()
    {
        f::Ui::freeDefs();
        uitest::closeMenuPacks();
    }
    // Services, UI host, run state, message sender and visited profile are global, so they are
    // installed here for each test and put back in TearDown. The panel is loaded last, when all of
    // them are in place.
    void SetUp() override
    {
        clienttest::ClientLogicTest::SetUp();
        f::setScreenSize(1334, 750, 1.0f);
        kv::webProfile().flags = 0;
        kv::resetVisitedProfile();
        clientHome()->getAvatar()->setAccountId(LogicLong(0, kOwnLow));
        services.logic = &logic;
        kv::setScreenServices(&services);
        f::setUIHost(&host);
        Zenthar::setState(Zenthar::RUN_STATE_RUNNING);
        // The lambda captures the fixture, so it must be removed before the fixture goes away.
        // Sent messages are moved into sent, which owns them from then on.
        th::setMessageSender([this](std::unique_ptr<QuillonMessage> message) { sent.push_back(std::move(message)); });
        std::string error;
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(f::UILayoutLoader::loadFile("/ui/menu/clan/playerInfo.txt", &root, true, &error)) << error;
        owner = root.findChild("PLAYER_INFO", true);
        ASSERT_NE(owner, nullptr);
        panel.load(owner, this);
    }
    // The panel lets go of its nodes before the tree is emptied, and processDeferred then handles
    // what the removal put off. The services and the host are cleared only after that.
    void TearDown() override
    {
        panel.unload();
        root.removeAllChildren(true, true);
        f::UINode::processDeferred();
        for (auto& message : sent) {
            // destruct() is called by hand; the objects themselves are freed later, when the
            // fixture's vector is destroyed.
            message->destruct();
        }
        th::setMessageSender(nullptr);
        Zenthar::setState(Zenthar::RUN_STATE_NONE);
        kv::resetVisitedProfile();
        f::setUIHost(nullptr);
        kv::setScreenServices(nullptr);
        clienttest::ClientLogicTest::TearDown();
    }
    void onMemberKicked(int64_t playerId) override { events.push_back("kicked " + std::to_string(playerId)); }
    void onKickRefused(int64_t playerId, int32_t reason) override
    {
        events.push_back("refused " + std::to_string(playerId) + " " + std::to_string(reason));
    }
    // Changes only the local player's avatar. It can be called again in the middle of a test to
    // give the viewer another role while the same profile stays open.
    void joinClan(int32_t role)
    {
        LogicClientAvatar* own = clientHome()->getAvatar();
        own->setAllianceId(new LogicLong(0, kClanLow));
        own->setAllianceName(String("Keepers"));
        own->setAllianceRole(role);
    }
    // The server's answer: a player of the clan (role 0: none) with cards in
    // the given slots (unit = slot + 1, level = slot).
    static std::unique_ptr<VisitedHomeDataMessage> answer(int64_t id, int32_t role, const std::vector<int32_t>& slots,
                                                          int32_t trophies = 1200, int32_t seasonBest = 0)
    {
        auto message = std::make_unique<VisitedHomeDataMessage>();
        auto deck = std::make_unique<LogicSpellDeck>();
        for (int32_t slot : slots) {
            auto* spell = new LogicSpell();
            spell->setDataId(slot + 1);
            // Stored levels count from 0 and the labels from 1: the card in slot 2 has level 2,
            // and its label must contain 3.
            spell->setLevel(slot);
            deck->putSpell(slot, spell);
        }
        auto home = std::make_unique<VisitedHomeDeck>();
        home->setDeck(std::move(deck));
        message->setHomeDeck(std::move(home));
        auto avatar = std::unique_ptr<LogicClientAvatar>(LogicClientAvatar::createNewAvatar());
        // The id is split into its high and low halves, so (9 << 32) | 7 becomes the pair 9 and 7.
        avatar->setAccountId(LogicLong(static_cast<int32_t>(id >> 32), static_cast<int32_t>(id)));
        avatar->setName(String("Visited"));
        avatar->setExpLevel(3);
        avatar->setScore(trophies);
        avatar->setSeasonBestScore(seasonBest);
        avatar->setBattleWinCount(12);
        // Role 0 leaves the clan id, name, badge and role untouched, which makes the player
        // clanless.
        if (role > 0) {
            avatar->setAllianceId(new LogicLong(0, kClanLow));
            avatar->setAllianceName(String("Keepers"));
            avatar->setAllianceBadge(5);
            avatar->setAllianceRole(role);
        }
        message->setAvatar(std::move(avatar));
        return message;
    }
    // Asks for the player, lets the answer arrive and runs a frame.
    void show(int64_t id, int32_t role, const std::vector<int32_t>& slots, int32_t trophies = 1200,
              int32_t seasonBest = 0)
    {
        panel.requestProfile(id, -1);
        panel.update(1.0f / 60.0f);
        // The answer is accepted only for the player last asked for, so the request has to come
        // first. A fatal failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(kv::receiveVisitedHome(*answer(id, role, slots, trophies, seasonBest)));
        panel.update(1.0f / 60.0f);
    }
    f::UINode* node(const char* name) const { return root.findChild(name, false); }
    bool shown(const char* name) const { return kv::mainnodes::shown(node(name)); }
    std::string text(const char* name) const { return kv::mainnodes::textOf(node(name)); }
    // Sends a full press straight to the node's listener, so it reaches a button whether or not it
    // is visible. A node without a listener fails the check.
    static void tap(f::UINode* target)
    {
        ASSERT_NE(target, nullptr);
        ASSERT_NE(target->getListener(), nullptr) << target->getName();
        target->getListener()->invoke(target, f::UIFunctorBase::Down, nullptr);
        target->getListener()->invoke(target, f::UIFunctorBase::Up, nullptr);
    }
    // Looks for the exact line anywhere in the log, whatever its position or the number of times
    // it occurs.
    bool called(const std::string& line) const
    {
        return std::find(services.calls.begin(), services.calls.end(), line) != services.calls.end();
    }

    kv::RecordingScreenServices services;
    uitest::RecordingUIHost host;
    std::vector<std::unique_ptr<QuillonMessage>> sent;
    // Declared before the panel, so the panel is destroyed first and the node tree outlives it.
    // owner points into this tree and owns nothing.
    f::UINode root;
    f::UINode* owner = nullptr;
    kv::PlayerUI panel;
    std::vector<std::string> events;
};

TEST_F(PlayerUITest, TheSpinnerTurnsUntilTheAskedPlayersAnswerThenTheProfileShows)
{
    panel.requestProfile(7, -1);
    // The id is passed on as its high and low halves, 0 and 7.
    EXPECT_EQ(appFlow.calls.back(), "visit 0 7");
    EXPECT_TRUE(shown("LOADING"));
    for (const char* hidden : {"BASE_INFO", "CLAN_INFO", "SQUAD_INFO", "ADMIN", "BUTTON_FRIENDLY"}) {
        EXPECT_FALSE(shown(hidden)) << hidden;
    }
    panel.update(0.5f);
    ASSERT_NE(node("LOADING"), nullptr);
    // The spinner turns 4 units per second: 0.5 s gives 2.0, and the further 0.25 s below brings
    // it to 3.0.
    EXPECT_FLOAT_EQ(node("LOADING")->rotation, 2.0f);
    // A late answer for someone else changes nothing.
    EXPECT_FALSE(kv::receiveVisitedHome(*answer(8, 0, {0})));
    panel.update(0.25f);
    EXPECT_TRUE(shown("LOADING"));
    EXPECT_FLOAT_EQ(node("LOADING")->rotation, 3.0f);

    ASSERT_TRUE(kv::receiveVisitedHome(*answer(7, 1, {0, 2, 7})));
    panel.update(1.0f / 60.0f);
    EXPECT_FALSE(shown("LOADING"));
    EXPECT_TRUE(shown("BASE_INFO"));
    EXPECT_EQ(text("NAME"), "Visited");
    EXPECT_EQ(text("LEVEL"), "3");
    EXPECT_EQ(text("TROPHIES"), kv::groupedNumberText(1200));
    EXPECT_EQ(text("WINS"), "12");
    EXPECT_EQ(text("CLAN_NAME"), "Keepers");
    EXPECT_EQ(text("CLAN_ROLE"), kv::clanRoleName(1));
    EXPECT_TRUE(shown("CLAN_ICON"));
    EXPECT_EQ(panel.playerId(), 7);
    EXPECT_EQ(panel.clanId(), kClanLow);
    // Cards carry unit + 1000, empty slots 999 and no level.
    for (int32_t slot = 0; slot < kv::PlayerUI::CardCount; ++slot) {
        const bool filled = slot == 0 || slot == 2 || slot == 7;
        const std::string card = "BG" + std::to_string(slot);
        const std::string level = "LVL" + std::to_string(slot);
        ASSERT_NE(panel.cardNode(slot), nullptr) << card;
        ASSERT_NE(node(level.c_str()), nullptr) << level;
        // Slot 2 holds unit 3 and so expects 1003, while the empty slot 1 expects 999.
        EXPECT_EQ(panel.cardNode(slot)->nameHash, filled ? static_cast<uint32_t>(slot + 1 + 1000) : 999u) << slot;
        EXPECT_EQ(shown(level.c_str()), filled) << slot;
        if (filled) {
            EXPECT_NE(text(level.c_str()).find(std::to_string(slot + 1)), std::string::npos) << text(level.c_str());
        }
    }
    EXPECT_FALSE(shown("INFO_SEASON"));
}

// One panel serves all rows, and the expected result switches back and forth, so the buttons must
// be hidden again as well as shown. In the last row a leader views a leader, which the rank rule
// allows, so only the matching player id refuses it.
TEST_F(PlayerUITest, OnlyOfficersSeeTheAdminButtonsAndNeverOnTheirOwnProfile)
{
    const struct {
        int32_t viewerRole;
        int32_t shownLow;
        int32_t shownRole;
        bool admin;
    } cases[] = {{3, 7, 1, true}, {3, 7, 4, false}, {4, 7, 3, true}, {4, 7, 2, false},
                 {1, 7, 1, false}, {2, 7, 4, true}, {2, kOwnLow, 2, false}};
    for (const auto& c : cases) {
        joinClan(c.viewerRole);
        show(c.shownLow, c.shownRole, {0});
        EXPECT_EQ(shown("ADMIN"), c.admin) << c.viewerRole << " on " << c.shownRole;
    }
}

TEST_F(PlayerUITest, TheOwnProfileTakesTheCurrentClanAndHidesTheFriendlyButton)
{
    joinClan(4);
    // The answer still names the old role; the panel shows the avatar's.
    show(kOwnLow, 1, {0});
    EXPECT_EQ(text("CLAN_ROLE"), kv::clanRoleName(4));
    EXPECT_FALSE(shown("BUTTON_FRIENDLY"));
    EXPECT_FALSE(shown("ADMIN"));
}

// fill() is called directly, without a request or an answer, so values that answer() does not
// produce can be tried. Level 40 lies above the last tower level, 25.
TEST_F(PlayerUITest, UnitsOutsideTheTableShowEmptySlotsAndLevelsOutsideTheTablesZeros)
{
    kv::VisitedProfile profile;
    profile.playerId = 7;
    profile.level = 40;
    profile.deck[0] = {5000, 2, 1, 0, 0, 0};
    profile.deck[1] = {-7, 2, 1, 0, 0, 0};
    profile.deck[2] = {3, 2, 1, 0, 0, 0};
    profile.favouriteCard = 5000;
    panel.fill(profile);
    EXPECT_EQ(panel.cardNode(0)->nameHash, 999u);
    // Adding 1000 without a range check would give 993 here. The valid unit 3 in the next slot
    // shows that its bad neighbours do not spoil it.
    EXPECT_EQ(panel.cardNode(1)->nameHash, 999u);
    EXPECT_EQ(panel.cardNode(2)->nameHash, 1003u);
    EXPECT_FALSE(shown("LVL0"));
    EXPECT_FALSE(shown("LVL1"));
    EXPECT_TRUE(shown("LVL2"));
    EXPECT_EQ(text("FAV_CLONE"), "");
    EXPECT_EQ(text("TOWER_HP_VAL"), "0");
    EXPECT_EQ(text("TOWER_HITSP_VA1"), "0.0 s");
}

TEST_F(PlayerUITest, WithoutAClanTheClanBlockSaysSoAndDoesNothing)
{
    show(7, 0, {});
    EXPECT_EQ(text("CLAN_ROLE"), "");
    EXPECT_FALSE(shown("CLAN_ICON"));
    // No cards means nothing to divide by, and the text is still a plain zero.
    EXPECT_EQ(text("AVGCOST"), "0.0");
    // Checked directly, because tap() would fail on a missing listener.
    EXPECT_EQ(node("CLAN_INFO")->getListener(), nullptr);
}

// Current trophies decide whether the icon shows, and the season best picks its frame: 3800 with a
// best of 5500 gives 167, where 3800 alone would give 176. At 3700 there is no icon, and the text
// shows the current 3 700 instead of the higher best.
TEST_F(PlayerUITest, LeagueIconAndSeasonBestFollowTheThreshold)
{
    const struct {
        int32_t trophies;
        int32_t seasonBest;
        bool icon;
        int32_t frame;
        const char* shownBest;
    } cases[] = {{3800, 3701, true, 176, "3 701"}, {3800, 5500, true, 167, "5 500"}, {3700, 5500, false, 0, "3 700"}};
    for (const auto& c : cases) {
        show(7, 0, {0}, c.trophies, c.seasonBest);
        EXPECT_EQ(shown("SEASON_EGG_ICON"), c.icon) << c.trophies;
        if (c.icon) {
            EXPECT_EQ(static_cast<f::UINodeItemSprite*>(node("SEASON_EGG_ICON"))->frame, c.frame);
        }
        EXPECT_EQ(text("TROPH_SEAS_BEST"), c.shownBest);
    }
}

TEST_F(PlayerUITest, ButtonsOpenTheCardTheClanAndTheKickOrRefuseIt)
{
    joinClan(3);
    show(7, 1, {0});
    // Slot 1 is empty and slot 0 holds unit 1, so of these two taps only the second may open a
    // card.
    tap(panel.cardNode(1));
    tap(panel.cardNode(0));
    // Another player's card opens as that player holds it, not as a card
    // not yet found.
    EXPECT_FALSE(called("profile card 0"));
    EXPECT_TRUE(called("profile card 1"));
    EXPECT_FALSE(called("card info 1 locked"));
    tap(node("CLAN_INFO"));
    EXPECT_TRUE(called("clan info " + std::to_string(kClanLow)));
    tap(node("BUTTON_KICK"));
    EXPECT_TRUE(called("kick Visited 7"));
    // A member may not kick; the own profile is refused with reason 0.
    joinClan(1);
    // The profile was filled while the viewer was an elder. The refusal shows that the role is
    // read at the moment of the tap.
    tap(node("BUTTON_KICK"));
    show(kOwnLow, 1, {0});
    tap(node("BUTTON_KICK"));
    // The viewer's role is 1 in both taps, so on the own profile the identity check comes before
    // the role check and gives reason 0 instead of 1.
    EXPECT_EQ(events, (std::vector<std::string>{"refused 7 1", "refused 42 0"}));
    panel.notifyKicked();
    // The listener gets the id of the player now shown, 42, and not that of the earlier kick
    // request.
    EXPECT_EQ(events.back(), "kicked 42");
}

TEST_F(PlayerUITest, ARolePickSendsTheRoleChange)
{
    joinClan(2);
    // A member id whose halves differ: a swap shows in what is sent.
    constexpr int64_t member = (int64_t{9} << 32) | 7;
    show(member, 1, {0});
    // The order of the picks is not the order of the role numbers: entry 0 sends 4, entry 1 sends
    // 3 and entry 2 sends 1.
    const int32_t roles[] = {4, 3, 1};
    for (int32_t index = 0; index < 3; ++index) {
        tap(node("ADMIN_ROLE")->findChildByHash(static_cast<uint32_t>(1000 + index)));
        // The count grows by exactly one per tap, so a pick that sent nothing or sent twice would
        // fail here.
        ASSERT_EQ(sent.size(), static_cast<size_t>(index + 1));
        auto* change = dynamic_cast<ChangeAllianceMemberRoleMessage*>(sent.back().get());
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->getRole(), roles[index]);
        EXPECT_EQ(change->getMemberId().getHigherInt(), 9);
        EXPECT_EQ(change->getMemberId().getLowerInt(), 7);
    }
    // A role change for the shown player updates the label at once, with no new request. The whole
    // 64-bit id has to match.
    panel.onRoleChanged(member, 4);
    EXPECT_EQ(text("CLAN_ROLE"), kv::clanRoleName(4));
    panel.onRoleChanged(7, 1);
    EXPECT_EQ(text("CLAN_ROLE"), kv::clanRoleName(4)) << "the low half alone names another player";
    panel.onRoleChanged(8, 1);
    EXPECT_EQ(text("CLAN_ROLE"), kv::clanRoleName(4));
}

}  // namespace
