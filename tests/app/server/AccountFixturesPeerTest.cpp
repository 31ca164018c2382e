// The account fixtures in the game against the local server: a fixture's
// account is the one the game logs in to and the home it gets; a home that
// does not load is refused and nothing is written; the stream fixture
// reaches the game's stores.
#include "support/app/GamePeerFixture.h"

#include "app/platform/AppClientSeams.h"
#include "app/server/ServerHooks.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "online/web/AvatarStreamStores.h"
#include "online/web/WebProfile.h"
#include "support/app/AccountFixtures.h"

namespace {

// The account file has to be in the server's folder before the server starts, so a test calls
// startAs first and looks at the avatar and home afterwards.
class AccountFixturesPeer : public gamepeer::GamePeerFixture {
protected:
    std::string serverFolder() const { return m_home + "/server"; }
    // The game logged in to the fixture's account, on the hub.
    void startAs(const std::string& fixture)
    {
        // Account number 1 becomes the folder and log name 0-1, which the log check below and the
        // refusal test rely on.
        const accountfixtures::Written written = accountfixtures::writeAccountFile(fixture, serverFolder(), 1);
        ASSERT_TRUE(written.ok) << written.refusal;
        startServer();
        startGame();
        ASSERT_NE(ownAvatar(), nullptr);
        EXPECT_EQ(m_server->accountsCreated(), 0) << "the fixture's account, no new one";
        EXPECT_TRUE(logged("account 0-1: loaded its save"));
    }
    static const LogicGameHome* ownHome() { return kv::flowServices().clientLogic()->getHome(); }
};

TEST_F(AccountFixturesPeer, OneWinFromArenaThree)
{
    startAs("one_win_from_arena3");
    const LogicClientAvatar& avatar = *ownAvatar();
    EXPECT_STREQ(avatar.getName().c_str(), "Fixture");
    EXPECT_EQ(avatar.getScore(), ownHome()->getTotalSpellScore()) << "the trophies are the cards'";
    EXPECT_EQ(avatar.getArena(), 2);
    EXPECT_LT(avatar.getScore(), LogicStaticData::getArenaNeededPoints(3));
    // With the check above this pins the score to a window: for a threshold T it lies between T -
    // 30 and T - 1, so a gain of 30 reaches the arena and the present score does not.
    EXPECT_GE(avatar.getScore() + 30, LogicStaticData::getArenaNeededPoints(3)) << "one win away";
    EXPECT_EQ(avatar.getBattleWinCount(), 31);
}

// The session's players-online slot is the game's: the count the server
// sends after the login is kept.
TEST_F(AccountFixturesPeer, ThePlayersOnlineCountReachesTheGame)
{
    startAs("one_win_from_arena3");
    // A negative count means none has arrived yet. The loop stops at the first count, or after 600
    // frames, so a missing message fails the check below instead of hanging the run.
    for (int i = 0; i < 600 && kv::ServerHooks::playersOnline() < 0; ++i)
        frame();
    EXPECT_EQ(kv::ServerHooks::playersOnline(), 1);
}

TEST_F(AccountFixturesPeer, TutorialStepThirtyTwoWithoutAName)
{
    startAs("tutorial_step32_no_name");
    EXPECT_TRUE(ownAvatar()->getName().isEmpty());
    EXPECT_FALSE(ownAvatar()->isNameSetByUser());
    EXPECT_EQ(ownHome()->getTutorialProgress()->getChosenNextStep(), 32);
}

TEST_F(AccountFixturesPeer, AHomeThatDoesNotLoadIsRefusedAndNothingWritten)
{
    std::string fixture = accountfixtures::readFixtureText(accountfixtures::fixturePath("tutorial_step32_no_name"));
    // An unreadable fixture gives an empty text, which would otherwise be refused for the wrong
    // reason.
    ASSERT_FALSE(fixture.empty());
    const std::string deck = "\"deck0\": [";
    const size_t at = fixture.find(deck);
    ASSERT_NE(at, std::string::npos);
    // Puts an extra card number directly after the opening bracket, so the text still parses and
    // only the card is wrong. The position check above matters because npos plus the length would
    // wrap round to a small offset.
    fixture.insert(at + deck.size(), "99999, ");
    struct Case {
        const char* name;
        std::string text;
    };
    // Each case fails at a different point: a card in the home, the parsing itself, and a text
    // that parses but has no home. All use the same account number, so something left by one case
    // would show up in the next.
    const Case cases[] = {{"unknown card", fixture}, {"not JSON", "{\"home\": ["}, {"no home", "{\"avatar\": {}}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const accountfixtures::Written written = accountfixtures::writeAccount(c.text, serverFolder(), 1);
        EXPECT_FALSE(written.ok);
        EXPECT_FALSE(written.refusal.empty());
        EXPECT_FALSE(std::filesystem::exists(serverFolder() + "/0-1"));
        EXPECT_FALSE(kv::ApplicationKeyStore().has(String("Pass_PROD")));
    }
    // The loop accepts any refusal text; this makes sure the unknown card is refused by loading
    // the home, not by an earlier check.
    EXPECT_NE(accountfixtures::writeAccount(fixture, serverFolder(), 1).refusal.find("the home does not load"),
              std::string::npos);
}

TEST_F(AccountFixturesPeer, TheStreamFixtureReachesTheGamesStores)
{
    startAs("one_win_from_arena3");
    // Takes the refresh bits left over from the login, so that the popup bit checked at the end
    // comes from the stream.
    kv::appHubScreen().takeSecondRefresh();
    // Read before sending, because the wait below compares against this balance plus the free
    // gems.
    const int32_t gems = ownAvatar()->getDiamonds();
    ASSERT_TRUE(accountfixtures::sendStreamFixture(*m_server));
    using Stream = accountfixtures::StreamFixture;
    // Only the gems are waited for. The donations and the challenge are checked right after,
    // without further frames, so they must have been handled by then.
    ASSERT_TRUE(framesUntil([&] { return ownAvatar()->getDiamonds() == gems + Stream::FREE_GEMS; }));
    ASSERT_EQ(kv::ReceivedDonations::records().size(), 2u);
    EXPECT_EQ(kv::ReceivedDonations::records()[0].count, Stream::DONATIONS[0]);
    EXPECT_NE(kv::webProfile().flags & kv::WebProfile::FlagDonationsChanged, 0);
    ASSERT_EQ(kv::FriendlyChallengeList::records().size(), 1u);
    EXPECT_NE(kv::appHubScreen().takeSecondRefresh() & 0x10u, 0u) << "the received free gems popup";
}

}  // namespace
