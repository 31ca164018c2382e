// The search screen: its rules, and the state in the application's frame.
#include "app/flow/FlowTestSupport.h"
#include "support/app/RecordingAppServices.h"

#include <set>

#include "app/flow/MatchFlowRules.h"
#include "app/flow/StateGameMatchMake.h"
#include "app/states/StateRegistry.h"
#include "battle/runner/BattleRunner.h"
#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "menus/cards/StateMenuCardInfo.h"

namespace {

using kv::StateGameMatchMake;
namespace mf = kv::matchflow;

TEST(MatchFlowRules, TrophiesGiveTheWaitEstimate)
{
    // The pairs sit on both sides of the steps: 199 trophies give 4 s and 200 give 6, 799 give 9
    // and 800 give 10, 1000 give 10 and 1100 give 14. The ends hold too: -50 stays at 4 and the
    // largest int32 at 30.
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 4},     {199, 4},   {200, 6},   {250, 6},   {299, 6},     {300, 6},    {425, 7},  {799, 9},
        {800, 10},  {1000, 10}, {1100, 14}, {1400, 16}, {1700, 18},   {2099, 18},  {2100, 18}, {2500, 20},
        {4500, 30}, {9000, 30}, {-50, 4},   {2147483647, 30},
    };
    for (const auto& [trophies, seconds] : cases) {
        EXPECT_EQ(mf::trophyEstimateSeconds(trophies), seconds) << trophies;
    }
}

TEST(MatchFlowRules, TheServersEstimateCountsOnlyWhenItImproves)
{
    struct Case {
        bool trophy;
        int32_t trophyEstimate, server;
        float shown;
        int32_t maximum, result;
    };
    // With a trophy estimate, the server's value replaces it only if it is at least 1 and below
    // what is shown: 3 against 5.2 gives 3. Without one, the server's value is taken whatever is
    // shown, so 12 against 9.0 gives 12, held between 2 and the maximum.
    const Case cases[] = {
        {true, 6, 12, 0.0f, 6, 6},    // 12 is not below the 0 shown so far
        {true, 6, 3, 5.2f, 6, 3},     // below what is shown: taken
        {true, 6, 0, 5.2f, 6, 6},     // not at least 1
        {true, 6, 6, 5.2f, 6, 6},     // not below
        {false, 0, 0, 0.0f, 30, 2},   // not positive: 2
        {false, 0, -4, 0.0f, 30, 2},
        {false, 0, 45, 0.0f, 30, 30}, // at most the maximum
        {false, 0, 12, 9.0f, 30, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mf::combineEstimate(c.trophy, c.trophyEstimate, c.server, c.shown, c.maximum), c.result)
            << c.server << " while " << c.shown;
    }
}

TEST(MatchFlowRules, GameTypeNamesAndCrownThresholds)
{
    // -1 has a name of its own. The numbers next to the known range on either side, 6 and -2, both
    // give INVALID.
    const std::pair<int32_t, const char*> names[] = {{-1, "NOT SET"}, {0, "1v1"},    {2, "Survival (PVP Challenge)"},
                                                     {5, "TeamLadder"}, {6, "INVALID"}, {-2, "INVALID"}};
    for (const auto& [type, name] : names) {
        EXPECT_STREQ(mf::gameTypeName(type), name) << type;
    }
    std::set<std::pair<float, float>> seen;
    // The multiplication wraps in 32 bits and spreads the thirty inputs widely. Comparing the
    // whole set shows that each of the three pairs occurs and that no other does.
    for (uint32_t r = 0; r < 30; ++r) {
        const mf::CrownThresholds t = mf::crownThresholds(r * 2654435761u);
        seen.insert({t.second, t.third});
    }
    EXPECT_EQ(seen, (std::set<std::pair<float, float>>{{0.4f, 0.7f}, {0.6f, 0.8f}, {0.3f, 0.8f}}));
}

// The state belongs to the caller and is passed by pointer, so the same start value gives the same
// series of tips on each run.
uint32_t flowCountingRandom(void* state)
{
    // A generator that repeats itself often, the worst case for repeats.
    auto* n = static_cast<uint32_t*>(state);
    *n = (*n * 1103515245u + 12345u) & 0x7FFFFFFFu;
    // The low bits of such a generator repeat after a few steps, so the upper ones are used. Only
    // 0 to 3 come out, which makes equal picks in a row frequent.
    return (*n >> 16) % 4;
}

TEST(MatchFlowRules, TipsNeverRepeatWithinAListAndEveryIdHasAText)
{
    // The real data pack and the English texts are loaded, because the test also asks that each id
    // it draws has a text.
    f::File::setBundleDirectory(nullptr);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", "/gen/lang/en.bin", f::ResourcePack::SlotLive));
    const std::vector<int32_t> cards{0, 1, 2, 3, 4, 5, 6, 66};
    for (int32_t kind : {mf::TipPicker::OneOnOne, mf::TipPicker::Team, mf::TipPicker::Survival}) {
        // A new picker and the same start value for each kind, so no kind depends on what was
        // drawn for the one before.
        mf::TipPicker picker;
        uint32_t state = 7;
        // The last id of each of the four lists, starting empty so that the first pick of a list
        // cannot count as a repeat.
        std::string previous[4];
        bool previousWasCard = false;
        int32_t cardTips = 0;
        for (int i = 0; i < 600; ++i) {
            const std::string id = picker.next(kind, flowCountingRandom, &state, cards);
            const bool card = id.rfind("TID_SHOP_UNIT_", 0) == 0;
            // The prefix tells the list: shop tips 0, 2V2 tips 1, the rest 2, cards 3. Card ids
            // also begin with TID_SHOP, so they have to be recognised first.
            const int32_t list = card ? 3 : (id.rfind("TID_SHOP", 0) == 0 ? 0 : (id.rfind("TID_2V2", 0) == 0 ? 1 : 2));
            // The comparison is within one list. If A comes, then a tip from another list, then A
            // again, that still counts as a repeat.
            EXPECT_NE(id, previous[list]) << "kind " << kind << " pick " << i;
            previous[list] = id;
            if (kind == mf::TipPicker::Survival) {
                EXPECT_FALSE(card && previousWasCard) << "no two card tips in a row in the survival kind";
            }
            previousWasCard = card;
            cardTips += card ? 1 : 0;
            const std::string text = kv::Localization::getText(id.c_str());
            // An id that comes back unchanged as its own text is treated as having none.
            EXPECT_FALSE(text.empty() || text == id) << id;
        }
        // Without this, a picker that gave no card tips at all would pass the checks on repeats.
        EXPECT_GT(cardTips, 0) << kind;
    }
    // Without cards every tip is a common one.
    mf::TipPicker picker;
    uint32_t state = 3;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(picker.next(mf::TipPicker::OneOnOne, flowCountingRandom, &state, {}).rfind("TID_SHOP_COMMON_", 0), 0u);
    }
    kv::Localization::clear();
    f::ResourcePack::close(0);
}

// Runs the search above a login and a hub that is pushed by hand. The server's side is played
// through matchMakeDirectCallback, whose first argument is the code, and the recorded services
// show what the search asked for in return.
class MatchMakeFlow : public flowtest::FlowAppFixture {
protected:
    void SetUp() override
    {
        FlowAppFixture::SetUp();
        startAccepted();
        // The hub's place in the stack, as after a login.
        f::StateMachine::push(kv::StateIdMain, 0);
    }
    StateGameMatchMake* search()
    {
        return dynamic_cast<StateGameMatchMake*>(f::StateMachine::getState(StateGameMatchMake::Id));
    }
    // The name is looked up in the search's own tree, so it finds nothing that belongs to the hub
    // below.
    const f::UINode* node(const char* name) { return search()->root()->findChild(name, false); }
    bool shown(const char* name) { return node(name) != nullptr && (node(name)->flags & f::UINode::Hidden) == 0; }
    std::string estimateText(const char* panel)
    {
        const auto* item = dynamic_cast<const f::UINodeItemText*>(node(panel)->findChild("ESTIMATE", false));
        // A hidden line and a missing one both read as empty, so an empty result means that the
        // player sees no estimate.
        return item != nullptr && (item->flags & f::UINode::Hidden) == 0 ? item->text : "";
    }
    // Opens the search and runs until the request went out.
    void openAndStart(int32_t mode, int32_t gameType)
    {
        StateGameMatchMake::open(mode, gameType);
        // open pushes the state without waiting for a frame. The request itself comes later, which
        // is why the helper then runs frames until the started flag is 1.
        ASSERT_EQ(f::StateMachine::topStateId(), StateGameMatchMake::Id) << "pushed at once";
        ASSERT_TRUE(framesUntil([&] { return search()->startedFlag() == 1; }, 200));
    }
};

TEST_F(MatchMakeFlow, TheSearchStartsOnceThePanelHasShownAndShowsTheEstimate)
{
    // Set before the search opens, as the estimate is made from it: 1000 trophies give the 10 s
    // checked below.
    services.trophyCount = 1000;
    StateGameMatchMake::open(7, 0);
    frames(1);
    EXPECT_FALSE(services.called("start 7")) << "the panel is still sliding in";
    ASSERT_TRUE(framesUntil([&] { return services.called("start 7"); }, 200));
    EXPECT_EQ(services.count("start 7"), 1);
    EXPECT_EQ(search()->trophyEstimate(), 10);
    EXPECT_EQ(search()->cardWidgets(), 8);
    EXPECT_FALSE(search()->currentTip().empty());
    EXPECT_TRUE(shown("SQUAD_TROPHIES"));
    EXPECT_FALSE(shown("TWO_VS_TWO"));
    EXPECT_FLOAT_EQ(node("SQUAD_XP")->r, 0.2f) << "the score in the squad's colour";
    f::UINode* trophies = search()->root()->findChild("SQUAD_TROPHIES", false);
    // Calling the listener with Up stands for a finished tap on the node, without needing its
    // place on the screen.
    trophies->getListener()->invoke(trophies, f::UIFunctorBase::Up, nullptr);
    EXPECT_TRUE(services.called("tooltip SQUAD_TROPHIES"));
    // The 10 s are already known here, but the line stays away until the server's information
    // arrives.
    EXPECT_EQ(estimateText("ONE_VS_ONE"), "");

    // The server's information: its 25 s do not beat the 10 s guessed.
    search()->matchMakeDirectCallback(0, 25, 0);
    frames(1);
    EXPECT_EQ(search()->status(), StateGameMatchMake::InfoReceived);
    const std::string unit = kv::Localization::getTextByIndex(1149).c_str();
    EXPECT_EQ(estimateText("ONE_VS_ONE"), "10 " + unit);
    EXPECT_TRUE(services.reported("Matchmake started: 1v1 10 10"));
    // It counts down and starts again from the maximum.
    f::frameDeltaTime = 1.0f;
    // Eleven frames of one second are one more than the ten to count, so the line has run out once
    // and shows the maximum again.
    frames(11);
    EXPECT_EQ(estimateText("ONE_VS_ONE"), "10 " + unit);

    // Found on top after a long search: a vibration and the report.
    const int32_t waited = static_cast<int32_t>(search()->searchTime());
    search()->matchMakeDirectCallback(5, 0, 0);
    EXPECT_TRUE(services.called("vibrate"));
    EXPECT_TRUE(services.reported("Match found: 1v1 " + std::to_string(waited)));
    EXPECT_EQ(f::StateMachine::topStateId(), 31);
    // The found match started the shared battle runner. It is stopped here so that it does not run
    // on into the next test.
    kv::battleRunner().stop();
}

TEST_F(MatchMakeFlow, ANewTipEverySevenAndAHalfSecondsAndOnTapsNoNodeTook)
{
    openAndStart(1, 0);
    std::vector<float> changes;
    std::string tip = search()->currentTip();
    f::frameDeltaTime = 0.5f;
    // Forty half-second frames make 20 s, enough for two changes and the distance between them.
    for (int i = 0; i < 40; ++i) {
        frames(1);
        if (search()->currentTip() != tip) {
            changes.push_back(search()->searchTime());
            tip = search()->currentTip();
        }
    }
    // An ASSERT, because the next line reads the second entry.
    ASSERT_GE(changes.size(), 2u);
    // Only the distance is checked, since the first change depends on how long the search had run
    // before. The fifteenth frame lands on 7.5 s exactly, which is not past it, so the sixteenth
    // brings the change at 8.0.
    EXPECT_FLOAT_EQ(changes[1] - changes[0], 8.0f) << "past 7.5 s at half-second frames";
    // A tap on empty space shows the next tip at once (a new id, since the
    // same number never comes twice in a row).
    const std::string before = search()->currentTip();
    // The touch begins and ends at the same point near the edge, so it is a tap and not a drag.
    app.touchBegan(1, 5, 400, 1.0f);
    app.touchEnded(1, 5, 400);
    EXPECT_NE(search()->currentTip(), before);
}

// A tap on a squad card shows that card's information, whichever card the
// panel showed before.
TEST_F(MatchMakeFlow, ATappedSquadCardIsTheOneTheInformationShows)
{
    openAndStart(1, 0);
    ASSERT_GE(search()->cardWidgets(), 2);
    // The second card goes first and the first card after it, so a panel that kept its earlier
    // card, or fell back to the first one, would be noticed.
    for (int32_t i : {1, 0}) {
        f::UINode* card = search()->cardWidget(i);
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->getListener(), nullptr);
        card->getListener()->invoke(card, f::UIFunctorBase::Up, nullptr);
        ASSERT_NE(kv::StateMenuCardInfo::instance(), nullptr);
        // The widget carries the card number plus 1000, so a value of 1005 stands for card 5.
        EXPECT_EQ(kv::StateMenuCardInfo::instance()->shownCard(), static_cast<int32_t>(card->userValue) - 1000) << i;
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == StateGameMatchMake::CardInfoId; }, 200));
        f::StateMachine::getState(StateGameMatchMake::CardInfoId)->onBack();
        // The next tap comes only when the panel is gone and its transition has ended, so that the
        // search is on top again.
        ASSERT_TRUE(framesUntil(
            [] { return !f::StateMachine::isTransitioning() && f::StateMachine::topStateId() == StateGameMatchMake::Id; },
            400));
    }
}

TEST_F(MatchMakeFlow, AFoundMatchStartsTheBattleUnderThePreMatchOverlay)
{
    openAndStart(1, 0);
    // A card information overlay on top goes first.
    f::StateMachine::push(StateGameMatchMake::CardInfoId, 1);
    search()->matchMakeDirectCallback(5, 0, 0);
    // The whole list is compared to hold the order: the request, then the visuals, and the battle
    // last.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"start 1", "visuals", "create battle"}));
    EXPECT_TRUE(kv::battleRunner().isRunning());
    // The search and the card overlay have both left the stack. The login and the hub remain, with
    // the battle screen, 45, above them and the overlay, 31, on top.
    ASSERT_EQ(f::StateMachine::stackCount(), 4);
    EXPECT_EQ(f::StateMachine::stackId(0), 34);
    EXPECT_EQ(f::StateMachine::stackId(1), kv::StateIdMain);
    EXPECT_EQ(f::StateMachine::stackId(2), 45);
    EXPECT_EQ(f::StateMachine::stackId(3), 31);
    EXPECT_EQ(f::StateMachine::stackFlag(3), 1);
    // The search has left the stack, but its state object can still be asked for its status.
    EXPECT_EQ(search()->status(), StateGameMatchMake::Found);
    EXPECT_TRUE(std::none_of(services.events.begin(), services.events.end(),
                             [](const std::string& e) { return e.rfind("Match found", 0) == 0; }))
        << "found under an overlay: reported only from the top";
    // A second found changes nothing: the battle screen is already there.
    StateGameMatchMake::onMatchFound();
    EXPECT_EQ(services.count("create battle"), 1);
    kv::battleRunner().stop();
}

TEST_F(MatchMakeFlow, TheBackButtonCancelsOnceAndTheConfirmationLeaves)
{
    openAndStart(1, 0);
    search()->onBack();
    // The second press comes while the cancel is on its way and must not send another.
    search()->onBack();
    EXPECT_EQ(services.count("cancel"), 1);
    // The gear takes the place of the back arrow while the server's confirmation is awaited.
    EXPECT_TRUE(shown("ICO_GEAR"));
    EXPECT_FALSE(shown("ICO_BACK"));
    EXPECT_EQ(services.sounds.back(), 166);
    // The confirmed cancel leaves after one second.
    search()->matchMakeDirectCallback(6, 0, 0);
    f::frameDeltaTime = 0.25f;
    // Three frames of 0.25 s make 0.75 s, short of the second the search waits before it leaves.
    frames(3);
    EXPECT_EQ(f::StateMachine::topStateId(), StateGameMatchMake::Id);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }, 20));
    EXPECT_TRUE(services.reported("Matchmake cancelled: 1v1 1 0"));

    // The next search can be left again (the leaving flag was cleared at open).
    f::frameDeltaTime = 1.0f / 60.0f;
    openAndStart(1, 0);
    // Code 3 leads out of the search as well, here without the back button having been pressed.
    search()->matchMakeDirectCallback(3, 0, 0);
    f::frameDeltaTime = 0.25f;
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }, 20));
}

// Back pressed while the panel still slides in: the search is never asked
// for, so no battle can follow the cancel.
TEST_F(MatchMakeFlow, BackBeforeTheRequestSendsNoSearch)
{
    StateGameMatchMake::open(1, 0);
    frames(1);
    ASSERT_EQ(search()->startedFlag(), 0);
    search()->onBack();
    // The frames go on after the cancel to show that the request does not follow later, when the
    // panel has come in.
    frames(30);
    EXPECT_EQ(services.count("start 1"), 0);
    // The cancel goes to the server even though no search was asked for, and its confirmation
    // below is what ends the screen.
    EXPECT_EQ(services.count("cancel"), 1);
    search()->matchMakeDirectCallback(6, 0, 0);
    f::frameDeltaTime = 0.25f;
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }, 20));
    // Counted again after leaving, in case the request had gone out on the way.
    EXPECT_EQ(services.count("start 1"), 0);
}

TEST_F(MatchMakeFlow, AfterTheServerStoppedTheHomeLogicLeavingGoesHome)
{
    openAndStart(2, 0);
    // Code 2 reports that the server has stopped the home logic. The search stops its own side and
    // remembers this for the moment it is left.
    search()->matchMakeDirectCallback(2, 0, 0);
    EXPECT_TRUE(services.called("stop home logic"));
    EXPECT_TRUE(StateGameMatchMake::homeLogicStopped());
    search()->leave("");
    EXPECT_TRUE(services.called("go home after search"));
    EXPECT_EQ(search()->status(), StateGameMatchMake::LeftAfterHomeStop);
    // Leaving uses the flag up, so the next search does not begin with it set.
    EXPECT_FALSE(StateGameMatchMake::homeLogicStopped());
    frames(5);
    EXPECT_EQ(f::StateMachine::topStateId(), StateGameMatchMake::Id) << "the server's answer ends the search";
}

TEST_F(MatchMakeFlow, TheBackgroundDuringARequestedSearchDisconnects)
{
    StateGameMatchMake::open(1, 0);
    // What counts is whether the request went out. On the opened but still silent search this does
    // nothing, while the same call further down drops the connection.
    StateGameMatchMake::onEnterBackground();
    EXPECT_FALSE(services.called("drop")) << "not requested yet";
    ASSERT_TRUE(framesUntil([&] { return search()->startedFlag() == 1; }, 200));
    StateGameMatchMake::onEnterBackground();
    EXPECT_TRUE(services.called("drop"));
    EXPECT_TRUE(services.reported("Matchmake Force Cancel Disconnect"));
}

// The application going to the background while logged in gives a running
// search up the same way.
TEST_F(MatchMakeFlow, TheApplicationsBackgroundGivesARunningSearchUp)
{
    apptest::RecordingAppServices appServices;
    // The application asks these services about the connection, so they have to report one that is
    // logged in.
    appServices.connection = true;
    appServices.connectionState = kv::MainApp::LoggedInConnectionState;
    StateGameMatchMake::open(1, 0);
    ASSERT_TRUE(framesUntil([&] { return search()->startedFlag() == 1; }, 200));
    // The value 0 is the change to the background, which the application passes on to the running
    // search.
    app.onAppStateChanged(0);
    EXPECT_TRUE(services.called("drop"));
    EXPECT_TRUE(services.reported("Matchmake Force Cancel Disconnect"));
}

TEST_F(MatchMakeFlow, TeamSearchesLightTheirCrownsAndNameTheClanMates)
{
    services.kind = 1;
    // Game type 5 is the team ladder. It shows the two-against-two panel and the clan line in
    // place of the squad.
    StateGameMatchMake::open(3, 5);
    frames(2);
    EXPECT_FALSE(services.called("start 3")) << "the team ladder starts through the clan";
    EXPECT_TRUE(shown("TWO_VS_TWO"));
    EXPECT_TRUE(shown("CLAN_M_ONLINE"));
    EXPECT_FALSE(shown("SQUAD"));
    // A red value of 0.3 is an unlit crown, 1.0 a lit one.
    EXPECT_EQ(node("CROWN2")->r, 0.3f);
    StateGameMatchMake::setMembersOnline(4);
    const auto* online = dynamic_cast<const f::UINodeItemText*>(node("CLAN_M_ONLINE"));
    // Four members online give three mates, as the player is not counted as one of them.
    EXPECT_EQ(online->text, "3 clan mates online");

    search()->matchMakeDirectCallback(4, 0, 0);
    // The first crown is lit inside the callback, before a frame has run.
    EXPECT_EQ(search()->crownsLit(), 1);
    f::frameDeltaTime = 0.05f;
    // Twenty frames of 0.05 s add up to one second, past 0.8, the largest threshold in the rules
    // test above, so the second and third crown are lit whichever pair was drawn.
    frames(20);
    EXPECT_EQ(search()->crownsLit(), 3);
    EXPECT_EQ(node("CROWN3")->r, 1.0f);
    // One sound for each crown.
    EXPECT_EQ(std::count(services.sounds.begin(), services.sounds.end(), 106), 3);

    // Leaving the team ladder with no text tells the team.
    search()->leave("");
    EXPECT_EQ(services.toasts, (std::vector<std::string>{"1 Your team left the search."}));
}

TEST_F(MatchMakeFlow, ServerCodesAndOpponentNotices)
{
    openAndStart(1, 0);
    search()->matchMakeDirectCallback(8, 0, 0);
    search()->matchMakeDirectCallback(8, 1, 0);
    search()->matchMakeDirectCallback(42, 0, 0);
    search()->matchMakeDirectCallback(7, 0, 0);
    // Four codes went in and two notices came out. The whole list is compared, so a toast for the
    // unknown code 42 would fail here.
    EXPECT_EQ(services.toasts, (std::vector<std::string>{"0 Your opponent left the battle.", "0 Your opponent is back."}));
    EXPECT_TRUE(services.reported("Opponent left"));
    EXPECT_EQ(search()->status(), -1) << "notices and unknown codes change no status";
    search()->matchMakeDirectCallback(1, 0, 0);
    EXPECT_EQ(search()->status(), StateGameMatchMake::FailedCode1);
    search()->matchMakeDirectCallback(4, 0, 0);
    // The cancel comes last and replaces the status that the failure and the code after it had
    // left.
    search()->matchMakeDirectCallback(6, 0, 0);
    EXPECT_EQ(search()->status(), StateGameMatchMake::Cancelled) << "a cancel is not a failure";
}

}  // namespace

#include "menus/hub/StateMain.h"

namespace {

// From the login to a battle the way a player goes: the home answers, the hub
// comes up, its battle button opens the search, the match is found, and the
// battle screen remains once the opening overlay has run.
class MatchFlowJourney : public flowtest::FlowAppFixture {};

TEST_F(MatchFlowJourney, FromTheLoginThroughTheHubsBattleButtonIntoABattle)
{
    startAccepted();
    // The server's answer is given only after the login has set up its session, as it would come
    // in play.
    ASSERT_TRUE(framesUntil([&] { return services.called("setup"); }, 20));
    services.state = 1;
    services.home = true;
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == kv::StateIdMain; }, 200));
    settle();
    auto* hub = dynamic_cast<kv::StateMain*>(f::StateMachine::topState());
    ASSERT_NE(hub, nullptr);
    // The main page's play button asks for a one-on-one battle; the search
    // opens a quarter of a second later.
    f::UINode* play = hub->getTabEntry(kv::StateMain::MainTab).page->findChild("PLAY", false);
    ASSERT_NE(play, nullptr);
    play->getListener()->invoke(play, f::UIFunctorBase::Up, nullptr);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == StateGameMatchMake::Id; }, 100));
    auto* search = dynamic_cast<StateGameMatchMake*>(f::StateMachine::topState());
    ASSERT_NE(search, nullptr);
    // The test never names a game type. The 0 was passed on by the play button.
    EXPECT_EQ(StateGameMatchMake::requestedGameType(), 0);
    ASSERT_TRUE(framesUntil([&] { return search->startedFlag() == 1; }, 400));
    // The information and the found match arrive with no frame between them, so the search must
    // not need one to take the second.
    search->matchMakeDirectCallback(0, 5, 0);
    search->matchMakeDirectCallback(5, 0, 0);
    EXPECT_EQ(f::StateMachine::topStateId(), 31);
    // No input is given here: the overlay runs to its end by itself and uncovers the battle
    // screen.
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 45; }, 400));
    EXPECT_TRUE(services.called("battle started"));
    // The search and the overlay are both gone, so leaving the battle leads back to the hub.
    EXPECT_EQ(f::StateMachine::stackCount(), 3) << "login, hub, battle";
    kv::battleRunner().stop();
}

}  // namespace
