// The player information popup (13): which profile it asks for, the admin
// buttons never shown even for a member the viewer could kick, the player
// choice cleared when it leaves, and a tap outside closing it.
#include "menus/MenuLogicFixture.h"
#include "foundation/localisation/Localization.h"

#include <memory>
#include <string>

#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpellDeck.h"
#include "menus/profile/StateMenuPlayerInfo.h"
#include "online/social/VisitedProfile.h"
#include "protocol/wire/home/VisitedHomeDataMessage.h"
#include "protocol/wire/home/VisitedHomeDeck.h"

namespace {

using kv::StateMenuPlayerInfo;

// Ids whose halves differ, so a swap shows in what is asked for.
constexpr int32_t kOwnHigh = 5;
constexpr int32_t kOwnLow = 42;
constexpr int64_t kMate = (int64_t{6} << 32) | 7;

class PlayerInfoMenu : public menutest::MenuLogicTest<StateMenuPlayerInfo> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        kv::resetVisitedProfile();
        LogicClientAvatar* own = clientHome()->getAvatar();
        own->setAccountId(LogicLong(kOwnHigh, kOwnLow));
        // A leader: the panel's rule would offer kicking anyone in the clan.
        own->setAllianceId(new LogicLong(0, 999));
        own->setAllianceName(String("Keepers"));
        own->setAllianceRole(2);
    }
    void TearDown() override
    {
        StateMenuPlayerInfo::setPlayer(0);
        kv::resetVisitedProfile();
        MenuLogicTest::TearDown();
    }
    static std::unique_ptr<VisitedHomeDataMessage> memberAnswer(int64_t id)
    {
        auto message = std::make_unique<VisitedHomeDataMessage>();
        auto home = std::make_unique<VisitedHomeDeck>();
        home->setDeck(std::make_unique<LogicSpellDeck>());
        message->setHomeDeck(std::move(home));
        auto avatar = std::unique_ptr<LogicClientAvatar>(LogicClientAvatar::createNewAvatar());
        avatar->setAccountId(LogicLong(static_cast<int32_t>(id >> 32), static_cast<int32_t>(id)));
        avatar->setName(String("Mate"));
        avatar->setAllianceId(new LogicLong(0, 999));
        avatar->setAllianceName(String("Keepers"));
        avatar->setAllianceRole(1);
        message->setAvatar(std::move(avatar));
        return message;
    }
};

TEST_F(PlayerInfoMenu, WithoutAChosenPlayerItShowsTheOwnProfileOnline)
{
    open();
    EXPECT_EQ(appFlow.calls.back(), "visit " + std::to_string(kOwnHigh) + " " + std::to_string(kOwnLow));
    EXPECT_EQ(state->panelUI().status(), 1);
    EXPECT_TRUE(shown("LOADING"));
}

TEST_F(PlayerInfoMenu, AClanMateTheViewerCouldKickStillShowsNoAdminButtons)
{
    StateMenuPlayerInfo::setPlayer(kMate);
    open();
    EXPECT_EQ(appFlow.calls.back(), "visit 6 7");
    ASSERT_TRUE(kv::receiveVisitedHome(*memberAnswer(kMate)));
    frames(2);
    EXPECT_FALSE(shown("LOADING"));
    EXPECT_EQ(state->panelUI().playerId(), kMate);
    EXPECT_FALSE(shown("ADMIN"));
    EXPECT_FALSE(shown("ADMIN_ROLE"));
}

TEST_F(PlayerInfoMenu, ATapOutsideClosesAndTheNextPushShowsTheOwnProfile)
{
    StateMenuPlayerInfo::setPlayer(7);
    open();
    ASSERT_TRUE(kv::receiveVisitedHome(*memberAnswer(7)));
    frames(30);
    // A tap on the panel keeps it.
    state->touchDown(0, 667, 375, 1.0f);
    state->touchUp(0, 667, 375);
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuPlayerInfo::Id);
    state->touchDown(0, 2, 2, 1.0f);
    state->touchUp(0, 2, 2);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    EXPECT_EQ(StateMenuPlayerInfo::player(), 0);
    open();
    EXPECT_EQ(appFlow.calls.back(), "visit " + std::to_string(kOwnHigh) + " " + std::to_string(kOwnLow));
}

// An answer for another account than the one asked for: nothing of it is
// shown, the popup says the profile did not come and closes.
TEST_F(PlayerInfoMenu, AnAnswerForAnotherAccountClosesWithANotice)
{
    StateMenuPlayerInfo::setPlayer(7);
    open();
    EXPECT_FALSE(kv::receiveVisitedHome(*memberAnswer(8)));
    frames(2);
    EXPECT_NE(state->panelUI().playerId(), 8);
    ASSERT_FALSE(services.toasts.empty());
    EXPECT_EQ(services.toasts.back().text, kv::Localization::getTextByIndex(991).c_str());
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
    EXPECT_EQ(services.toasts.size(), 1u) << "said once";
}

}  // namespace
