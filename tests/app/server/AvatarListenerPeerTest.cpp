// The own avatar's listener in the game against the local server: the
// changes the shared rules report reach the game's toasts, sounds and hub
// words.
#include "support/app/GamePeerFixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "app/core/AppShellHooks.h"
#include "app/fight/FightSound.h"
#include "app/platform/AppClientSeams.h"
#include "app/save/LocalSave.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/commands/server/LogicAvatarTournamentResultCommand.h"
#include "menus/hub/StateMain.h"
#include "screens/bars/ResourceFlyIn.h"
#include "support/ScriptedHomeMessage.h"
#include "logic/commands/server/LogicDiamondsAddedCommand.h"
#include "engine/ui/state/StateMachine.h"
#include "online/services/Alliance.h"
#include "online/services/AvatarListener.h"
#include "online/social/SocialData.h"
#include "online/social/SocialReceivers.h"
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

    // The online layer's value in the save file as written (-1: no file).
    int32_t savedOnlineValue() const
    {
        std::ifstream in(m_home + "/" + kv::LocalSaveFileName, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        kv::LocalData saved;
        kv::SaveProvider* const none[2] = {nullptr, nullptr};
        return kv::decodeLocalData(bytes.data(), bytes.size(), saved, none).version > 0 ? saved.onlineValue : -1;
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
    EXPECT_FALSE(heldWithinFrames(watch, 90)) << "the login's home opened the season's summary";

    LogicAvatarTournamentResultCommand result;
    result.setResult(1, 4200, 7, 30);
    std::shared_ptr<PeerConnection> link = m_server->peer().connection(m_server->peer().connectionCount() - 1);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(PeerMessages::sendServerCommand(*link, result, 901));
    EXPECT_TRUE(framesUntil(watch)) << "the season's end opened nothing";
}

// The clan's members raise the social list's highest score; a season's end
// starts it again from 0 until the lists are merged anew. The save file
// keeps it as it is set.
TEST_F(AvatarListenerPeer, ASeasonsEndStartsTheSocialListsHighestScoreAgain)
{
    constexpr int32_t sampleClan = 1000;
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    th::Alliance::joinAlliance(0, sampleClan, 0, "");
    ASSERT_TRUE(framesUntil([] { return kv::isInClan(); }));
    th::Alliance::askForAllianceData(0, sampleClan);
    ASSERT_TRUE(framesUntil([] { return kv::SocialData::maximumScore() > 0; }));
    const int32_t highest = kv::SocialData::maximumScore();
    EXPECT_EQ(savedOnlineValue(), highest);

    LogicAvatarTournamentResultCommand result;
    result.setResult(3, 4200, 7, 30);
    std::shared_ptr<PeerConnection> link = m_server->peer().connection(m_server->peer().connectionCount() - 1);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(PeerMessages::sendServerCommand(*link, result, 902));
    int32_t afterSeason = -1;
    ASSERT_TRUE(framesUntil([&] {
        afterSeason = kv::SocialData::maximumScore();
        return ownAvatar()->getLastTournamentId() == 3;
    }));
    EXPECT_EQ(afterSeason, 0) << "it was " << highest;
    EXPECT_EQ(savedOnlineValue(), 0);

    // The lists merged again give it back from what they show.
    kv::SocialData::markForRebuild();
    ASSERT_TRUE(framesUntil([] { return !kv::SocialData::isMarked(); }));
    EXPECT_EQ(kv::SocialData::maximumScore(), highest);
    EXPECT_EQ(savedOnlineValue(), highest);
}

// A battle's reward record says nothing of arenas: the home that follows a
// win into a new arena is what tells the hub, which plays its arena show
// when the player is back on it.
TEST_F(AvatarListenerPeer, AHomeInANewArenaPlaysTheHubsArenaShow)
{
    startServer(LocalServer::Options().opponentWaitMilliseconds, true);
    startGame();
    const int32_t arena = LogicStaticData::getArenaForScore(ownAvatar()->getScore());
    auto* hub = dynamic_cast<kv::StateMain*>(f::StateMachine::getState(kv::StateIdMain));
    ASSERT_NE(hub, nullptr);

    for (const int32_t raise : {0, 1}) {
        SCOPED_TRACE(raise);
        const int32_t score = LogicStaticData::getArenaNeededPoints(arena + raise) + 7;
        auto avatar = std::unique_ptr<LogicClientAvatar>(LogicClientAvatar::createNewAvatar());
        OwnHomeDataMessage::OwnedHome home(new LogicGameHome());
        home->setAvatar(avatar.get());
        ASSERT_TRUE(hometest::scriptHome(*home, *avatar));
        avatar->setScore(score);
        avatar->setName(String("Walker"));
        avatar->setNameSetByUser(true);
        OwnHomeDataMessage message;
        message.setHome(std::move(home));
        message.setAvatar(std::move(avatar));
        sendToGame(message);
        ASSERT_TRUE(framesUntil([&] { return ownAvatar()->getScore() == score; }));
        // A home with more trophies: the gain is shown or on its way, once.
        const kv::ResourceFlyIn& fly = kv::resourceFlyIn();
        if (raise == 1) {
            EXPECT_EQ(int32_t(fly.shown(3)) + fly.pendingTotal(3), score);
        }
        // Back on the hub from a popup, as from the results.
        f::StateMachine::requestPush(63, 1);
        ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 63; }));
        // The popup (a season end here) is closed as a player would.
        framesUntil([] { return !f::StateMachine::isTransitioning(); }, 3.0);
        f::StateMachine::topState()->onBack();
        bool shown = false;
        framesUntil([&] {
            shown = shown || hub->arenaPhase() > 0;
            return shown;
        }, 3.0);
        EXPECT_EQ(shown, raise == 1) << "arena " << arena << " to " << arena + raise;
    }
}

}  // namespace
