// The challenge intro panel on the battle screen's hand cards of a local
// battle: the pop-in row, the flight home with its sounds, the tap speed-up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/MainApp.h"
#include "app/fight/FightSling.h"
#include "app/fight/FightSound.h"
#include "app/fight/StateProtoFootball.h"
#include "app/states/StateRegistry.h"
#include "app/tutorial/ChallengeIntroPanel.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/File.h"
#include "support/ModeBattle.h"
#include "support/app/BattleScreenFixture.h"
#include "visual/world/BattleViewState.h"

namespace {

// Runs the panel on a real battle screen but drives it by hand: SetUp plays a local battle past
// the tick from which cards may appear, then sets the match speed to zero, and the tests open the
// panel with show and step it with their own panel.update calls. This makes panel time predictable
// from the number of frames. The panel is a shared object that remembers the screen's card nodes,
// so it must be finished before the base fixture takes the screen down.
class ChallengeIntroFixture : public apptest::BattleScreenFixture<> {
protected:
    void SetUp() override
    {
        BattleScreenFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function; going on would start
        // a battle on a half-built screen.
        if (HasFatalFailure()) {
            return;
        }
        startLocalBattle();
        // 320 lies past tick 300, before which the panel keeps its cards at scale zero.
        for (int i = 0; i < 2000 && battle.match.tick < 320; ++i) {
            app.update();
        }
        battle.match.speed = 0;
        updates(60);  // the deal settles
    }
    void TearDown() override
    {
        kv::challengeIntroPanel().finish(battle.match);
        BattleScreenFixture::TearDown();
    }
    // given is the number of leading cards that stay in the hand: 0 sends all four through the
    // intro, 4 none. The closing 5.0 is the panel time at which the pop-in ends and the flight
    // begins.
    void show(int32_t given)
    {
        const float colour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
        kv::challengeIntroPanel().show(battle.match, given, "Subject", "Text", "Sub", colour, 5.0f);
    }
};

TEST_F(ChallengeIntroFixture, CardsPopApartThenFlyHomeWithTheirSounds)
{
    kv::ChallengeIntroPanel& panel = kv::challengeIntroPanel();
    // Taken before the panel opens, so these are the true hand positions and the landing can be
    // compared to within 0.001.
    float rest[4][2];
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(kv::battleScreen()->slot(i).background, nullptr);
        rest[i][0] = kv::battleScreen()->slot(i).background->x;
        rest[i][1] = kv::battleScreen()->slot(i).background->y;
    }
    sounds.clear();
    show(0);
    EXPECT_TRUE(panel.tooltipShown());
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].index, 151);
    // Pop-in: t runs 3x real time; card i starts at t = 0.25 i.
    const float dt = 1.0f / 60.0f;
    float firstShown[4] = {-1, -1, -1, -1};
    // At 0.05 of panel time per frame the pop-in needs about 100 frames, so 200 is only a guard.
    // Stopping at 5.0 keeps the flight's sounds out of this phase.
    for (int frame = 0; frame < 200 && panel.time() < 5.0f; ++frame) {
        const float t = panel.time();
        panel.update(battle.match, dt);
        for (int i = 0; i < 4; ++i) {
            if (firstShown[i] < 0 && panel.card(i)->scale > 0.0f) {
                firstShown[i] = t;
            }
        }
    }
    for (int i = 1; i < 4; ++i) {
        // Stamps fall on a grid of 0.05, so a true gap of 0.25 can be read one frame off; 0.06
        // allows for that and no more.
        EXPECT_NEAR(firstShown[i] - firstShown[i - 1], 0.25f, 0.06f) << i;
    }
    EXPECT_NEAR(panel.card(0)->scale, 1.2f, 1e-3f);
    // Flight: sound 127 for the first three cards only, 149 on each arrival.
    sounds.clear();
    for (int frame = 0; frame < 300 && !panel.isDone(); ++frame) {
        panel.update(battle.match, dt);
    }
    ASSERT_TRUE(panel.isDone());
    std::vector<int32_t> starts;
    int32_t arrivals = 0;
    for (const kv::FightSoundCall& s : sounds) {
        if (s.index == 127) {
            starts.push_back(s.index);
        }
        arrivals += s.index == 149 ? 1 : 0;
    }
    EXPECT_EQ(starts.size(), 3u) << "the fourth card plays no start sound";
    EXPECT_EQ(arrivals, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panel.cardState(i), 2);
        EXPECT_NEAR(panel.card(i)->x, rest[i][0], 1e-3f) << i;
        EXPECT_NEAR(panel.card(i)->y, rest[i][1], 1e-3f) << i;
    }
}

TEST_F(ChallengeIntroFixture, ATapEndsThePopInAndClosesTheTooltip)
{
    kv::ChallengeIntroPanel& panel = kv::challengeIntroPanel();
    show(0);
    panel.update(battle.match, 1.0f / 60.0f);
    panel.setSpeed(30.0f);
    // The first update leaves time at 0.05; at speed 30 it then goes 1.55, 3.05, 4.55 and is held
    // at 5.0. The time check ends the loop there, before a further update would start the flight.
    for (int i = 0; i < 6 && panel.time() < 5.0f; ++i) {
        panel.update(battle.match, 1.0f / 60.0f);
    }
    EXPECT_FLOAT_EQ(panel.time(), 5.0f) << "at the delay within a few frames (1.5 s of pop-in per frame)";
    EXPECT_FALSE(panel.tooltipShown());
    // The flight keeps its own pace: one frame moves t by 1.5 dt.
    panel.update(battle.match, 1.0f / 60.0f);
    EXPECT_NEAR(panel.time(), 5.0f + 1.5f / 60.0f, 1e-4f);
}

TEST_F(ChallengeIntroFixture, GivenCardsStayAndEarlyTicksKeepCardsHidden)
{
    kv::ChallengeIntroPanel& panel = kv::challengeIntroPanel();
    float rest[4];
    for (int i = 0; i < 4; ++i) {
        rest[i] = kv::battleScreen()->slot(i).background->x;
    }
    show(4);
    for (int i = 0; i < 400 && !panel.isDone(); ++i) {
        panel.update(battle.match, 1.0f / 60.0f);
        for (int c = 0; c < 4; ++c) {
            // Checked on every frame, since a card that left and came back would pass a check made
            // only at the end.
            ASSERT_NEAR(panel.card(c)->x, rest[c], 1e-3f) << "given = deck size moves nothing";
        }
    }
    panel.finish(battle.match);
    // Before tick 300 the cards stay invisible.
    show(0);
    const int32_t tick = battle.match.tick;
    // The tick is set back by hand to reach the early case without a second battle, and is
    // restored below so that teardown sees the match as it was.
    battle.match.tick = 100;
    panel.update(battle.match, 1.0f / 60.0f);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(panel.card(c)->scale, 0.0f);
    }
    battle.match.tick = tick;
}

}  // namespace

namespace {

// The panel still remembers nodes of the unloaded screen, and update, finish and hide are each
// called after the rebuild. Apart from the final check, the test counts on a crash or a memory
// checker to reveal any use of the deleted nodes.
TEST_F(ChallengeIntroFixture, ARebuiltScreenLeavesTheOldCardsAlone)
{
    kv::ChallengeIntroPanel& panel = kv::challengeIntroPanel();
    show(0);
    kv::StateProtoFootball* screen = kv::battleScreen();
    screen->unload();  // the remembered card nodes are deleted
    screen->load();
    panel.update(battle.match, 1.0f / 60.0f);
    panel.finish(battle.match);
    panel.hide();
    EXPECT_FALSE(panel.active());
}

}  // namespace
