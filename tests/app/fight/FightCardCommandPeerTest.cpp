// An online battle against the local server: a card play that comes back
// from the server ahead of its tick shows as a decided launch where the
// battle will put it, and the player's other aim stays as it was.
#include "support/app/GamePeerFixture.h"

#include "app/fight/StateProtoFootball.h"
#include "battle/match/Match.h"
#include "battle/match/SlingLaunch.h"
#include "logic/LogicBattleEvent.h"
#include "menus/hub/StateMain.h"
#include "protocol/wire/session/BattleEventMessage.h"
#include "visual/aim/LaunchPreviews.h"
#include "visual/world/BattleWorld.h"

namespace {

class FightCardCommandPeer : public gamepeer::GamePeerFixture {
protected:
    FightCardCommandPeer() { m_drawn = true; }
    static kv::Match* runningMatch()
    {
        kv::Match* m = f::StateMachine::findInStack(kv::StateProtoFootball::Id) >= 0 ? kv::getBattleMatch() : nullptr;
        return m != nullptr && m->state == kv::Match::RUNNING ? m : nullptr;
    }
    // The server tells the game that a player of its battle aims a card.
    void sendAim(const LogicLong& account, int32_t tick, int32_t unit, const int32_t window[4])
    {
        BattleEventMessage message;
        LogicBattleEvent& event = message.getBattleEvent();
        event = LogicBattleEvent(account);
        event.setType(kv::ClientLogic::EVENT_TYPE_AIM);
        event.setParam(0, tick);
        event.setParam(1, unit);
        for (int32_t i = 0; i < 4; ++i)
            event.setParam(2 + i, window[i]);
        sendToGame(message);
    }
};

TEST_F(FightCardCommandPeer, AnIncomingCardPlayIsADecidedLaunchBesideThePlayersNextAim)
{
    startServer(0, true);
    startGame();
    auto* hub = dynamic_cast<kv::StateMain*>(f::StateMachine::getState(kv::StateIdMain));
    ASSERT_NE(hub, nullptr);
    hub->requestBattle(0);
    ASSERT_TRUE(framesUntil([] { return runningMatch() != nullptr && runningMatch()->tick >= 300; }, 40.0))
        << "top " << f::StateMachine::topStateId();
    kv::Match& m = *runningMatch();
    const int32_t local = kv::getLocalPlayerIndex();
    const int32_t played = m.players[local].deck.hand[0];
    const int32_t aimed = m.players[local].deck.hand[1];
    ASSERT_NE(played, aimed);
    m.players[local].mana = 10 * kv::MatchPlayer::unitManaCost(played);

    // The player's aim at its next card, as the others see it.
    const int32_t aim[4] = {0, 0, 65536, 65536};
    sendAim(*ownAvatar()->getAccountId(), m.tick + 30, aimed, aim);
    ASSERT_TRUE(framesUntil([&] { return kv::findLaunchPreview(local, aimed) != nullptr; }));

    // The card play goes to the server and comes back ahead of its tick,
    // its anchor off the sling: the launch shows where the battle puts it.
    kv::AimWindow sent{3 * 65536, 2 * 65536, 6 * 65536, -65536};
    ASSERT_EQ(kv::flowServices().clientLogic()->sendDoSpellCommand(played, sent.anchorX, sent.anchorY, sent.dragX,
                                                                    sent.dragY),
              0);
    kv::LaunchPreview shown;
    kv::AimWindow expected = sent;
    bool aimKept = false;
    ASSERT_TRUE(framesUntil([&] {
        const kv::LaunchPreview* preview = kv::findLaunchPreview(local, played);
        if (preview == nullptr)
            return false;
        shown = *preview;
        expected = sent;
        m.updateAimWindow(local & 1, played, expected, 0);
        const kv::LaunchPreview* other = kv::findLaunchPreview(local, aimed);
        aimKept = other != nullptr && other->confirmed == 0;
        return true;
    }));
    EXPECT_EQ(shown.confirmed, 1);
    EXPECT_TRUE(aimKept) << "the aim at the next card is still shown";
    ASSERT_NE(expected.anchorX, sent.anchorX) << "the window moves the anchor";
    EXPECT_EQ(shown.aim[0], expected.anchorX);
    EXPECT_EQ(shown.aim[1], expected.anchorY);
    EXPECT_EQ(shown.level, m.players[local].deck.findVisibleHandSlot(played)) << "the card's slot in the hand";
    EXPECT_GT(shown.targetTick, m.tick) << "it lands ahead";
}

}  // namespace
