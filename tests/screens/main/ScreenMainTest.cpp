// The main screen's buttons and refreshes: the training button's long
// press, the play request's refusals and the slots-full warning, the clan
// and social refresh pacing.
#include "screens/main/MainScreenFixture.h"

#include "battle/match/MatchSettings.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"

namespace {

using maintest::MainScreenTest;
using maintest::slotChest;

// Hold time is read from the host's clock, which the test moves between Down and Up. The limit is
// exclusive: 500 ms still records "training 0", and 501 ms is the first hold that records
// "training 1".
TEST_F(MainScreenTest, ATrainingPressLongerThanHalfASecondSwapsTheSides)
{
    enter(false);
    const struct {
        int64_t held;
        const char* call;
    } presses[] = {{0, "training 0"}, {500, "training 0"}, {501, "training 1"}, {4000, "training 1"}};
    for (const auto& p : presses) {
        f::UINode* train = node("BUTTON_TRAIN");
        ASSERT_NE(train, nullptr);
        services.calls.clear();
        // The listener is called directly, so no hit test or touch input takes part. Down must
        // come before the clock moves, because the press length is the difference between the two
        // events.
        train->getListener()->invoke(train, f::UIFunctorBase::Down, nullptr);
        host.ms += p.held;
        train->getListener()->invoke(train, f::UIFunctorBase::Up, nullptr);
        EXPECT_EQ(services.calls, (std::vector<std::string>{p.call})) << p.held;
    }
    // The options record: word 0 = 1, words 1, 6 and 10 = -1, 7 = 13,
    // 11 = 2, 12 = 1, 20 = 1, 13-19 and 21-43 every bit, the rest 0.
    std::vector<int32_t> expected(44, 0);
    expected[0] = 1;
    expected[1] = expected[6] = expected[10] = -1;
    expected[7] = 13;
    expected[11] = 2;
    expected[12] = 1;
    expected[20] = 1;
    for (int i = 13; i <= 19; ++i) {
        expected[i] = -1;
    }
    for (int i = 21; i <= 43; ++i) {
        expected[i] = -1;
    }
    // Compared after the loop, so this is the record left by the last press, the one held for 4000
    // ms.
    EXPECT_EQ(services.trainingOptions, expected);
}

TEST_F(MainScreenTest, PlayRefusesUntilTheDeckTutorialAndConnectionAllowIt)
{
    // Both logs are emptied first, so each case sees only the calls and toasts of its own press.
    const auto play = [&] {
        services.calls.clear();
        services.toasts.clear();
        screen->requestBattle();
    };
    enter(false);
    const std::string chestWaiting = slotChest(0, 4);
    // Each refusal has its own text index. With seven cards a waiting chest picks text 277 and
    // sets the hint counter to 1800, while without one the text is 278 and the counter stays 0.
    // Nine cards are refused like seven. Tutorial step 40 refuses, yet step 32 lets the battle
    // through.
    const struct {
        const char* name;
        int32_t deck;
        bool chest;
        int32_t step;
        int32_t connection;
        int32_t toast;  // 0: the battle is asked for
        int32_t hint;
    } cases[] = {{"a short deck, a chest waiting", 7, true, 50, 1, 277, 1800},
                 {"a short deck, nothing waiting", 7, false, 50, 1, 278, 0},
                 {"a full deck and more", 9, false, 50, 1, 278, 0},
                 {"mid-tutorial", 8, false, 40, 1, 279, 0},
                 {"the naming step", 8, false, 32, 1, 0, 0},
                 {"offline", 8, false, 50, 3, 1000, 0},
                 {"ready", 8, true, 50, 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setChests(c.chest ? chestWaiting : "");
        services.deckCards = c.deck;
        services.step = c.step;
        services.connection = c.connection;
        // The first case leaves 1800 here, and the counter is compared in every case, so it has to
        // start from 0 each time.
        services.hintCounter = 0;
        play();
        if (c.toast == 0) {
            EXPECT_EQ(services.calls, (std::vector<std::string>{"battle 0"}));
            EXPECT_TRUE(services.toasts.empty());
        } else {
            // A fatal check, because the next lines read toasts[0], which does not exist when
            // nothing was shown.
            ASSERT_EQ(services.toasts.size(), 1u);
            EXPECT_EQ(services.toasts[0].text, kv::Localization::getTextByIndex(c.toast).c_str());
            EXPECT_EQ(services.toasts[0].style, 1);
            EXPECT_FALSE(services.called("battle 0"));
        }
        EXPECT_EQ(services.hintCounter, c.hint);
    }
    // The tutorial's hook takes the click before anything else.
    services.playHookTakes = true;
    // The last case left a full deck, step 50 and connection 1, so without the hook this press
    // would record "battle 0".
    play();
    EXPECT_TRUE(services.calls.empty());
}

// With four chests in the slots the first press may push a warning in place of the battle, and the
// second press goes through. The last number of the push line gives the ground: 0 for low
// trophies, 1 for the daily limit. At 600 trophies, 10 wins give no warning and 50 do.
TEST_F(MainScreenTest, FullSlotsWarnOnceUnderFiveHundredTrophiesOrAtTheDailyLimit)
{
    setChests(slotChest(0, 4) + ", " + slotChest(1, 4) + ", " + slotChest(2, 4) + ", " + slotChest(3, 4));
    enter(false);
    LogicClientAvatar* avatar = clientHome()->getAvatar();
    const struct {
        const char* name;
        int32_t trophies;
        int32_t wins;
        std::vector<std::string> first;
        std::vector<std::string> second;
    } cases[] = {{"100 trophies", 100, 0, {"push 65 1 limit 0"}, {"battle 0"}},
                 {"600 trophies, 10 daily wins", 600, 10, {"battle 0"}, {"battle 0"}},
                 {"600 trophies at the daily limit", 600, 50, {"push 65 1 limit 1"}, {"battle 0"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is static and outlives a press, so a case that inherited it as true would skip
        // the warning it expects.
        kv::ScreenMain::slotsFullWarningShown() = false;
        avatar->setScore(c.trophies);
        avatar->setDailyWinRewardCount(c.wins);
        services.calls.clear();
        screen->requestBattle();
        EXPECT_EQ(services.calls, c.first);
        services.calls.clear();
        screen->requestBattle();
        EXPECT_EQ(services.calls, c.second);
    }
    // A free slot clears the warning again.
    setChests(slotChest(0, 4));
    screen->requestBattle();
    EXPECT_FALSE(kv::ScreenMain::slotsFullWarningShown());
}

TEST_F(MainScreenTest, TheClanIsAskedForOnceAfterEachShowAndNeverWithoutAClan)
{
    enter(false);
    frames(3);
    EXPECT_TRUE(screen->clanRefreshWanted()) << "no clan: tried again each frame";
    clientHome()->getAvatar()->setAllianceId(new LogicLong(3, 99));
    frames(1);
    EXPECT_FALSE(screen->clanRefreshWanted());
    // The request sets the next allowed time 30 seconds ahead on host.now, which counts seconds,
    // unlike host.ms.
    EXPECT_EQ(screen->nextClanRefresh(), static_cast<uint32_t>(host.now + 30));
    // Showing the screen again raises the wish for a refresh but does not shorten the wait, so the
    // flag stays up until the clock reaches the stored time.
    screen->onShow(0);
    frames(1);
    EXPECT_TRUE(screen->clanRefreshWanted()) << "within 30 s of the last request";
    host.now += 30;
    frames(1);
    EXPECT_FALSE(screen->clanRefreshWanted());
    EXPECT_TRUE(services.called("screen Main"));
}

// The limit is inclusive: after 59 seconds the refresh is still armed, and the frame at 60 seconds
// disarms it. Each clock step needs a frame after it for the screen to notice.
TEST_F(MainScreenTest, TheSocialListIsMarkedOnceSixtySecondsAfterTheEntry)
{
    enter(false);
    EXPECT_TRUE(screen->socialRefreshArmed());
    host.now += 59;
    frames(1);
    EXPECT_TRUE(screen->socialRefreshArmed());
    host.now += 1;
    frames(1);
    EXPECT_FALSE(screen->socialRefreshArmed());
}

TEST_F(MainScreenTest, TheBuildLabelsAndTheChestWidgetsAreInPlace)
{
    EXPECT_EQ(text(node("BUILDC")), "Content: 6");
    // rfind with start position 0 can only match at the beginning, so this is a prefix test and
    // whatever follows the bracket is left open.
    EXPECT_EQ(text(node("BUILD")).rfind("Build: 11477 (", 0), 0u);
    EXPECT_FALSE(shown(node("PROGRESS")));
    EXPECT_FALSE(shown(node("DEV_OPTIONS")));
    for (int32_t i = 0; i < kv::ChestManager::WidgetCount; ++i) {
        ASSERT_NE(kv::chestManager().widget(i), nullptr) << i;
        EXPECT_EQ(kv::chestManager().widget(i)->getType(), 14);
    }
    // The manager and the screen must hand out the same widget object, not two widgets for one
    // chest.
    EXPECT_EQ(kv::chestManager().widget(kv::ChestManager::CrownWidget), screen->chestWidget(0));
    EXPECT_EQ(kv::chestManager().widget(kv::ChestManager::CrownWidget)->getParent(), node("CHESTCROWN"));
    EXPECT_EQ(slotWidget(2)->getParent(), node("CHEST2"));
    EXPECT_EQ(slotWidget(2)->variant(), 5);
}

}  // namespace
