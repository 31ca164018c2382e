// Kicks in the running game against the local server: the client lets an
// officer send a kick, the server decides by both roles (a leader anyone, a
// co-leader no leader or co-leader, an elder members only) and a kicked
// member leaves the sample clan.
#include "support/app/GamePeerFixture.h"

#include <mutex>
#include <string>

#include "online/services/Alliance.h"
#include "server/PeerServices.h"

namespace {

class ClanRolesPeer : public gamepeer::GamePeerFixture {};

TEST_F(ClanRolesPeer, TheServerChecksEachKickByTheKickersAndTheMembersRoles)
{
    const struct {
        const char* fixture;
        int32_t member;
        bool kicked;
    } cases[] = {{"hub_clan_elder", 99901, false}, {"hub_clan_elder", 99903, false}, {"hub_clan_elder", 99902, true},
                 {"hub_clan", 99904, false},       {"hub_clan", 99901, false},       {"hub_clan", 99903, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " kicks " + std::to_string(c.member));
        {
            std::lock_guard<std::mutex> lock(m_logMutex);
            m_log.clear();
        }
        startAs(c.fixture);
        ASSERT_TRUE(th::Alliance::kickMember(0, c.member, "bye"));
        const std::string answer = std::string(c.kicked ? "kicked 0-" : "kick of 0-") + std::to_string(c.member);
        // The kick goes with the home's next turn: slow in a sanitizer build.
        EXPECT_TRUE(framesUntil([&] { return logged(answer); }, 60.0));
        EXPECT_EQ(m_server->services().sampleRole(c.member) == 0, c.kicked);
        stopGame();
        m_server->stop();
        m_server.reset();
    }
}

}  // namespace
