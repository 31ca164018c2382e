// The local server in the game's own process records its sample battles on
// the game's packs and catalogue: the game's teardown must not pull them
// from under a battle being recorded (it did, and the recording thread then
// read freed pack tables).
#include "support/app/GamePeerFixture.h"

#include "server/PeerReplays.h"

namespace {

class ServerRecordingPeer : public gamepeer::GamePeerFixture {};

TEST_F(ServerRecordingPeer, TheGamesTeardownCutsTheBattleTheServerRecords)
{
    // The sample clan's stream asks for the recorded battles.
    startAs("hub_clan");
    PeerReplays& replays = m_server->replays();
    ASSERT_TRUE(framesUntil([&] { return replays.recording(); }, 60.0));
    stopGame();
    // Cut before the data went, and none started on what is left.
    EXPECT_FALSE(replays.recording());
    // The cut battle is dropped: the list ends short.
    EXPECT_LT(replays.replays().size(), size_t(PeerReplays::REPLAY_COUNT));
}

}  // namespace
