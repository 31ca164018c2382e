// The three states only their ids reach: the trial chest popup closes by
// open or back, never by continue; the arena upgrade shows its layout and
// closes on back; the chest information refreshes its price once a second
// and hands over to the chest reward only on the shop's success.
#include "menus/MenuLogicFixture.h"

#include "foundation/system/Time.h"
#include "menus/chest/StateMenuChestReward.h"
#include "menus/options/StateMenuChestInfo.h"
#include "menus/options/StateMenuPopupOpenPvpTrialEgg.h"
#include "online/web/WebProfile.h"

namespace {

using kv::StateMenuArenaUpgrade;
using kv::StateMenuChestInfo;
using kv::StateMenuPopupOpenPvpTrialEgg;

bool onHub() { return f::StateMachine::topStateId() == 0; }

class TrialChestPopup : public menutest::MenuLogicTest<StateMenuPopupOpenPvpTrialEgg> {};

TEST_F(TrialChestPopup, ContinueStaysOpenOpenClosesAndLaterTouchesAreIgnored)
{
    open();
    frames(40);
    press("BUTTON_CONTINUE");
    frames(60);
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuPopupOpenPvpTrialEgg::Id);
    press("BUTTON_OPEN");
    EXPECT_TRUE(state->closing());
    press("BUTTON_OPEN");
    state->onBack();
    EXPECT_FALSE(services.called("sound 166")) << "no sound";
    ASSERT_TRUE(framesUntil(onHub));
}

TEST_F(TrialChestPopup, BackClosesToo)
{
    open();
    frames(40);
    state->onBack();
    ASSERT_TRUE(framesUntil(onHub));
}

class ArenaUpgradePopup : public menutest::MenuLogicTest<StateMenuArenaUpgrade> {};

TEST_F(ArenaUpgradePopup, ShowsItsLayoutAndClosesOnBack)
{
    open();
    for (const char* name : {"ARENAINFO", "REWARDS", "CARDS", "INFO"})
        EXPECT_TRUE(shown(name)) << name;
    EXPECT_NE(state->cardTemplate(), nullptr);
    frames(40);
    state->onBack();
    ASSERT_TRUE(framesUntil(onHub));
}

class ChestInfoPopup : public menutest::MenuLogicTest<StateMenuChestInfo> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        StateMenuChestInfo::refreshClock() = 0.0f;
        for (auto& chest : kv::webProfile().chests)
            chest = kv::WebProfile::Chest{};
    }
    std::string cost()
    {
        auto* label = dynamic_cast<f::UINodeItemText*>(node("COST"));
        return label != nullptr ? label->text : "<none>";
    }
};

TEST_F(ChestInfoPopup, TheCostRefreshesOnceASecondWhileTheChestRuns)
{
    kv::webProfile().chests[2].endTime = f::Time::getSeconds(0) + 3600;
    state->setChest(2);
    open();
    frames(59);
    EXPECT_EQ(state->cost(), 0) << "not before a second";
    EXPECT_EQ(cost(), "0");
    frames(2);
    EXPECT_EQ(state->cost(), 999);
    EXPECT_EQ(cost(), "999");
    // An ended chest keeps the last price.
    kv::webProfile().chests[2].endTime = 1;
    auto* label = dynamic_cast<f::UINodeItemText*>(node("COST"));
    label->setText("x");
    frames(61);
    EXPECT_EQ(cost(), "x");
}

TEST_F(ChestInfoPopup, OnlyTheShopsSuccessOpensTheReward)
{
    // The reward sequence a previous chest left finished (phase 0).
    kv::StateMenuChestReward reward;
    state->setChest(1);
    open();
    const struct {
        int32_t api, request, code;
        bool opens;
    } cases[] = {{kv::Online::Api::TypeUser, 0, 0, false},
                 {kv::Online::Api::TypeShop, 1, 0, false},
                 {kv::Online::Api::TypeShop, 0, 3, false},
                 {kv::Online::Api::TypeShop, 0, 0, true}};
    for (const auto& c : cases) {
        services.calls.clear();
        state->onApiResult(c.api, c.request, c.code);
        EXPECT_EQ(services.called("chest reward 1"), c.opens) << c.api << " " << c.request << " " << c.code;
        // Opened only once prepared afresh for this chest.
        EXPECT_EQ(kv::StateMenuChestReward::isPending(), c.opens);
    }
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuChestInfo::Id) << "a refusal leaves the popup";
}

}  // namespace
