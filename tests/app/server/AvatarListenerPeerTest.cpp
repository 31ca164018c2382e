// The own avatar's listener in the game against the local server: the
// changes the shared rules report reach the game's toasts, sounds and hub
// words.
#include "support/app/GamePeerFixture.h"

#include <algorithm>

#include "app/core/AppShellHooks.h"
#include "app/fight/FightSound.h"
#include "app/platform/AppClientSeams.h"
#include "logic/commands/server/LogicAvatarTournamentResultCommand.h"
#include "logic/commands/server/LogicDiamondsAddedCommand.h"
#include "engine/ui/state/StateMachine.h"
#include "online/services/AvatarListener.h"
#include "platform/shell/ShellHooks.h"

namespace {

class AvatarListenerPeer : public gamepeer::GamePeerFixture {
protected:
    void SetUp() override
    {
        GamePeerFixture::SetUp();
        kv::setFightSoundRecorder(&sounds);
        kv::appHubScreen().takeSecondRefresh();
    }
    void TearDown() override
    {
        kv::setFightSoundRecorder(nullptr);
        GamePeerFixture::TearDown();
    }
    static bool toastShown(int32_t textIndex)
    {
        const auto& toasts = kv::appClientPlatform().toasts();
        return std::any_of(toasts.begin(), toasts.end(),
                           [textIndex](const kv::AppClientPlatform::Toast& t) { return t.textIndex == textIndex; });
    }

    std::vector<kv::FightSoundCall> sounds;
};

TEST_F(AvatarListenerPeer, TheOwnAvatarsChangesReachTheGame)
{
    startServer();
    startGame();
    ASSERT_NE(dynamic_cast<th::AvatarListener*>(const_cast<LogicClientAvatar*>(ownAvatar())->getChangeListener()),
              nullptr);

    // A watched ad boosts the free chest: the boost's toast and sound.
    ASSERT_TRUE(kv::onRewardedVideoFinished());
    ASSERT_TRUE(framesUntil([] { return toastShown(1747); }));
    const auto toast = std::find_if(kv::appClientPlatform().toasts().begin(), kv::appClientPlatform().toasts().end(),
                                    [](const kv::AppClientPlatform::Toast& t) { return t.textIndex == 1747; });
    EXPECT_EQ(toast->style, 3);
    EXPECT_EQ(toast->colour, 0xFFCC00FFu);
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](const kv::FightSoundCall& s) { return s.index == 106; }));

    // Free gems from the server: the hub's received-gems popup bit.
    const int32_t count = m_server->peer().connectionCount();
    ASSERT_GT(count, 0);
    std::shared_ptr<PeerConnection> link = m_server->peer().connection(count - 1);
    ASSERT_NE(link, nullptr);
    LogicDiamondsAddedCommand gems;
    gems.setFree(true);
    gems.setAmount(25);
    ASSERT_TRUE(PeerMessages::sendServerCommand(*link, gems, 900));
    uint32_t popups = 0;
    ASSERT_TRUE(framesUntil([&] { return ((popups |= kv::appHubScreen().takeSecondRefresh()) & 0x10) != 0; }));
}

// The season's summary (state 63) opens when a season ended, never merely
// because a home arrived: the home's refresh once shared its bit.
TEST_F(AvatarListenerPeer, OnlyASeasonsEndOpensTheSeasonSummary)
{
    constexpr int32_t seasonSummary = 63;
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    bool opened = false;
    const auto watch = [&] {
        opened = opened || f::StateMachine::findInStack(seasonSummary) >= 0;
        return opened;
    };
    EXPECT_FALSE(framesUntil(watch, 1.5)) << "the login's home opened the season's summary";

    LogicAvatarTournamentResultCommand result;
    result.setResult(1, 4200, 7, 30);
    std::shared_ptr<PeerConnection> link = m_server->peer().connection(m_server->peer().connectionCount() - 1);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(PeerMessages::sendServerCommand(*link, result, 901));
    EXPECT_TRUE(framesUntil(watch)) << "the season's end opened nothing";
}

}  // namespace
