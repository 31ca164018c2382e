/*
 * Checks how kv::ClientLogic answers donation queries, how it handles a stay in the background,
 * and what it tears down when the connection is lost. The first two tests drive the fixture's
 * logic and its recorders, while the last one builds a new client with new recorders for each
 * case. Results are read from status codes, from the client state, and from the strings the
 * recorders collect in call order, so a changed order fails as well as a missing call.
 */
#include "support/logic/ClientLogicFixture.h"

#include "logic/cards/LogicSpell.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "logic/time/LogicDonationTimers.h"

#include <functional>

namespace {

using clienttest::ClientLogicTest;

} // namespace

TEST_F(ClientLogicTest, DonationStatusCodes)
{
    LogicDonationTimers* timers = clientHome()->getDonationTimers();
    const LogicSpell* spell = clientHome()->getSpellByData(3);
    ASSERT_NE(spell, nullptr);
    const int64_t other = 12345;
    const int64_t own = avatar->getAccountId()->toInt64();
    // The donation limit depends on the avatar's arena and the rarity of card 3; a request that
    // has already received this many is full.
    const int32_t full = LogicStaticData::getArenaDonateCount(avatar->getArena(), LogicStaticData::getUnitRarity(3));

    const kv::ClientLogic::DonationStatus open = logic.getDonationStatus(other, 3, 0);
    EXPECT_EQ(open.status, kv::ClientLogic::DONATE_OK);
    // The upgrade cost sits in the high 32 bits and the card count in the low 32: cost 5 and count
    // 40 give 5 * 2^32 + 40 = 21474836520. The widening to 64 bits must come before the shift,
    // since shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(open.cards, (int64_t{spell->getUpgradeCost()} << 32) | spell->getCount());
    EXPECT_EQ(logic.getDonationStatus(own, 3, 0).status, kv::ClientLogic::DONATE_OWN_REQUEST);
    EXPECT_EQ(logic.getDonationStatus(other, 3, full).status, kv::ClientLogic::DONATE_REQUEST_FULL);
    EXPECT_EQ(logic.getDonationStatus(other, 99, 0).status, kv::ClientLogic::DONATE_NOT_OWNED);
    EXPECT_EQ(logic.getDonationStatus(other, 40, 0).status, kv::ClientLogic::DONATE_NOT_OWNED); // no spare copy
    // Started only now because a running timer turns the same query that gave DONATE_OK above into
    // DONATE_WAITING.
    timers->startDonateTimer(avatar.get(), 60);
    EXPECT_EQ(logic.getDonationStatus(other, 3, 0).status, kv::ClientLogic::DONATE_WAITING);
    // The bound keeps the test from hanging if canDonate never turns false; the check after the
    // loop then decides.
    for (int32_t i = 0; i < 10000 && timers->canDonate(avatar.get(), 3); ++i) {
        timers->addDonation(3);
    }
    EXPECT_EQ(logic.getDonationStatus(other, 3, 0).status, kv::ClientLogic::DONATE_REFUSED);
}

TEST_F(ClientLogicTest, BackgroundStayCatchesUpOrDisconnects)
{
    struct Case {
        bool loggedIn;
        int64_t away;
        std::vector<std::string> session;
        std::vector<std::string> flow;
    };
    // The limit lies between 55 and 56 seconds: 55 is caught up, 56 disconnects instead. A
    // negative stay counts as 0, and without a login neither happens, though the timers are still
    // reset.
    const Case cases[] = {
        {true, 0, {"resetTimers", "resetTimers", "catchUp 0"}, {}},
        {true, 55, {"resetTimers", "resetTimers", "catchUp 55"}, {}},
        {true, 56, {"resetTimers", "resetTimers"}, {"disconnect"}},
        {true, -30, {"resetTimers", "resetTimers", "catchUp 0"}, {}}, // clock set back
        {false, 10, {"resetTimers", "resetTimers"}, {}},
    };
    for (const Case& c : cases) {
        // The recorders are shared by all cases, and the fixture's setup has already recorded a
        // timer reset.
        session.calls.clear();
        appFlow.calls.clear();
        session.loggedIn = c.loggedIn;
        platform.unixSeconds = 1700000000;
        logic.onAppStateChanged(true);
        // The time away is the difference of two clock readings, so the clock must move between
        // the two state changes.
        platform.unixSeconds += c.away;
        logic.onAppStateChanged(false);
        EXPECT_EQ(session.calls, c.session) << c.away;
        EXPECT_EQ(appFlow.calls, c.flow) << c.away;
        // The stored time is used once.
        session.calls.clear();
        logic.onAppStateChanged(false);
        EXPECT_EQ(session.calls, (std::vector<std::string>{"resetTimers"})) << c.away;
    }
}

TEST_F(ClientLogicTest, ConnectionLostPaths)
{
    struct Case {
        const char* name;
        std::function<void(clienttest::RecordingClientSession&, clienttest::RecordingClientAppFlow&,
                           clienttest::RecordingClientPlatform&, LogicGameHome&)>
            setUp;
        int32_t clientState;
        bool homeKept;
        std::vector<std::string> flow;
        std::vector<std::string> platform;
    };
    const auto inTutorialBattle = [](auto&, auto& flow, auto&, LogicGameHome& home) {
        // The loop marks the tutorial finished before setUp runs, so this case has to undo that.
        home.getTutorialProgress()->reset();
        flow.stack = {34, 20, 45};
    };
    // States are popped from the top of the stack down to 34, which stays: {34, 20, 45} gives "pop
    // 45", "pop 20". With no 34 in the stack, as in {20, 21}, everything is popped.
    const Case cases[] = {
        {"session not set up", [](auto& s, auto&, auto&, auto&) { s.state = 0; }, 1, true, {}, {}},
        {"transition running", [](auto&, auto& f, auto&, auto&) { f.transitioning = true; }, 4, true, {}, {}},
        {"tutorial battle", inTutorialBattle, 4, true, {}, {}},
        {"tutorial battle, switching account",
         [&](auto& s, auto& f, auto& p, LogicGameHome& h) {
             // The same tutorial battle that keeps the home above loses it once an account switch
             // is running.
             inTutorialBattle(s, f, p, h);
             f.accountSwitching = true;
             p.clockSeconds = 5.0f;
         },
         4, false, {"pop 45", "pop 20", "teardown"}, {"lost in game"}},
        {"at login, self disconnect", [](auto&, auto& f, auto&, auto&) {
             f.stack = {34};
             f.selfDisconnect = true;
         },
         4, false, {"teardown"}, {}},
        {"at login", [](auto&, auto& f, auto&, auto&) { f.stack = {34}; }, 4, false, {"resetLogin", "teardown"},
         {"lost at login"}},
        {"in game, clock stale", [](auto&, auto& f, auto& p, auto&) {
             f.stack = {34, 20, 45};
             p.clockSeconds = 2.5f;
         },
         4, false, {"pop 45", "pop 20", "teardown"}, {"toast 1 1001 4294967295 3", "lost in game"}},
        {"in game, clock fresh, self disconnect", [](auto&, auto& f, auto& p, auto&) {
             f.stack = {34, 20};
             f.selfDisconnect = true;
             p.clockSeconds = 1.0f;
         },
         4, false, {"pop 20", "teardown"}, {}},
        {"no login state", [](auto&, auto& f, auto&, auto&) { f.stack = {20, 21}; }, 4, false,
         {"pop 21", "pop 20", "teardown"}, {"lost in game"}},
    };
    for (const Case& c : cases) {
        // Declared before the client, which holds pointers to them, so that they are destroyed
        // after it.
        clienttest::RecordingClientSession s;
        clienttest::RecordingClientAppFlow f;
        clienttest::RecordingClientPlatform p;
        kv::ClientLogic client(kv::ClientServices{&s, &f, &p});
        auto* home = new LogicGameHome();
        home->setAvatar(avatar.get());
        home->getTutorialProgress()->setFinished();
        client.enterHome(home);
        // Runs after enterHome so that the altered session, flow and platform affect only the
        // handling of the lost connection.
        c.setUp(s, f, p, *home);
        client.handleConnectionLost();
        EXPECT_EQ(client.getClientState(), c.clientState) << c.name;
        EXPECT_EQ(client.getHome() != nullptr, c.homeKept) << c.name;
        EXPECT_EQ(f.calls, c.flow) << c.name;
        EXPECT_EQ(p.calls, c.platform) << c.name;
        // Dropping the home must also use up the self-disconnect flag, or the next real loss would
        // pass without its message.
        EXPECT_FALSE(f.selfDisconnect && !c.homeKept) << c.name;
    }
}
