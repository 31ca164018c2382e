// The challenge modes drive the intro panel through the battle screen's side
// of the mode seam: shown at tick 300 with every hand card introduced, the
// cards pop a quarter second apart and fly home with their sounds, and a tap
// on the battle screen ends the pop-in and closes the panel's tooltip.
#include <gtest/gtest.h>

#include <cmath>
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
#include "battle/match/Challenge.h"
#include "battle/runner/BattleRunner.h"
#include "engine/gfx/GfxState.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/system/File.h"
#include "support/ModeBattle.h"
#include "visual/world/BattleViewState.h"

namespace {

// Each row picks one challenge kind and the AI settings that go with it, and the fixture runs all
// its tests once per row. SetUp builds a headless battle with that kind, attaches it to the real
// battle screen and starts it. The tests then step the application until the mode itself opens the
// intro panel, and read the panel, the hand cards and the recorded sounds. The panel and the
// screen are reached through global accessors, so TearDown has to undo what SetUp registered
// before the next row runs.
struct IntroModeCase {
    const char* name;
    int override;  // the challenge kind
    int aiKind;
    int aiParam;
};

// The name becomes the last part of the test name, so it may hold only letters, digits and
// underscores, and must be unique in the table.
const IntroModeCase kIntroModeCases[] = {
    {"Attack", 7, 3, 1},
    {"Defense", 6, 2, 2},
};

class IntroModesFixture : public ::testing::TestWithParam<IntroModeCase> {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/kv_intromode_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_home = pattern;
        f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
        f::setScreenSize(1334, 750, 1.0f);
        f::frameDeltaTime = 1.0f / 60.0f;
        app.init();
        std::string error;
        ASSERT_TRUE(kv::HeadlessBattle::loadData(error)) << error;
        ASSERT_TRUE(kv::Localization::load("/gen/lang/en.bin", nullptr, 4));
        // The recorder and the sling are registered by address and live in this fixture, which is
        // why TearDown sets both back to null.
        kv::setFightSoundRecorder(&sounds);
        kv::setFightSling(&sling);
        kv::StateProtoFootball* screen = kv::battleScreen();
        kv::battleRunner().start(&battle.match);
        battle.match.setListener(&screen->battleListener());
        f::StateMachine::replace(kv::StateIdMain);
        f::StateMachine::push(kv::StateProtoFootball::Id, 0);
        // The override and AI settings must be in place before prepare, which builds the
        // challenge; the getMode check below confirms that the kind was taken over.
        battle.match.settings.challengeOverride = GetParam().override;
        battle.match.settings.aiKind = GetParam().aiKind;
        battle.match.settings.aiParamA = GetParam().aiParam;
        ASSERT_EQ(battle.prepare(2, 5), kv::Match::PREPARE_OK);
        ASSERT_EQ(battle.match.challenge->getMode(), GetParam().override);
        // The modes speak to the battle screen, not to the test's recorder.
        battle.match.setModeScreen(&screen->modeScreen());
        screen->onBattleStarted(false);
    }
    void TearDown() override
    {
        // The panel is finished first, while the match and the screen that owns the card nodes are
        // both still there.
        kv::challengeIntroPanel().finish(battle.match);
        // The match stops while the battle screen it speaks to still exists.
        kv::battleRunner().stop();
        battle.match.stop();
        battle.match.setModeScreen(nullptr);
        battle.match.setListener(nullptr);
        // gtest calls TearDown even after a fatal failure in SetUp, and a failed mkdtemp returns
        // before app.init, so deinit must be conditional.
        if (app.initialised()) {
            app.deinit();
        }
        kv::battleRunner().stop();
        kv::battleViewState().mirrored = false;
        kv::setFightSoundRecorder(nullptr);
        kv::setFightSling(nullptr);
        kv::Localization::clear();
        kv::HeadlessBattle::releaseData();
        kv::BattleConfig::resetDefaults();
        f::File::setUserDirectories(nullptr, nullptr);
        std::filesystem::remove_all(m_home);
    }
    // Frames until the mode showed its panel (tick 300).
    void runToTheIntro()
    {
        kv::ChallengeIntroPanel& panel = kv::challengeIntroPanel();
        for (int i = 0; i < 3000 && !panel.active(); ++i) {
            ASSERT_FALSE(panel.tooltipShown());
            app.update();
        }
        ASSERT_TRUE(panel.active()) << "the mode shows its panel";
        // The match has already counted past the reveal tick when the update that opened the panel
        // returns, hence the plus one.
        EXPECT_EQ(battle.match.tick, kv::ChallengeIntroPanel::RevealTick + 1);
    }
    int count(int32_t sound) const
    {
        int n = 0;
        for (const kv::FightSoundCall& s : sounds) {
            n += s.index == sound ? 1 : 0;
        }
        return n;
    }

    std::vector<kv::FightSoundCall> sounds;
    kv::FightSling sling;
    battletest::ModeMatch battle;
    kv::MainApp app{2};
    std::string m_home;
};

TEST_P(IntroModesFixture, TheModeIntroducesEveryHandCardAndSendsThemHome)
{
    kv::ChallengeIntroPanel& panel = kv::challengeIntroPanel();
    runToTheIntro();
    // A failed ASSERT inside runToTheIntro only returns from that helper, so the test must stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(panel.tooltipShown());
    ASSERT_NE(panel.panel(), nullptr);
    EXPECT_EQ(count(151), 1);
    float rest[4][2];
    // -1 marks a card not seen yet; panel time starts at zero, so it cannot be mistaken for a real
    // reading.
    float firstShown[4] = {-1, -1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(panel.card(i), nullptr) << "kept 0: all four cards are introduced";
        // These positions are read with the panel already open, so they are places in the intro
        // row, not in the hand. That is why the check after the flight expects x to differ.
        rest[i][0] = panel.card(i)->x;
        rest[i][1] = panel.card(i)->y;
    }
    // Drops the opening sound and whatever the battle played before, so the counts below cover
    // only the pop-in and the flight.
    sounds.clear();
    for (int frame = 0; frame < 2000 && !panel.isDone(); ++frame) {
        // The time is read before the update, so each card is stamped up to one frame early. The
        // shift is alike for all cards and mostly cancels in the differences; the 0.06 tolerance
        // covers one frame of pop-in, 3 / 60 = 0.05.
        const float t = panel.time();
        app.update();
        for (int i = 0; i < 4; ++i) {
            if (firstShown[i] < 0.0f && panel.card(i) != nullptr && panel.card(i)->scale > 0.0f) {
                firstShown[i] = t;
            }
        }
    }
    ASSERT_TRUE(panel.isDone());
    for (int i = 1; i < 4; ++i) {
        EXPECT_NEAR(firstShown[i] - firstShown[i - 1], 0.25f, 0.06f) << i;
    }
    EXPECT_EQ(count(127), 3) << "the fourth card plays no start sound";
    EXPECT_EQ(count(149), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panel.cardState(i), 2) << i;
        EXPECT_NE(panel.card(i)->x, rest[i][0]) << "the row was away from the hand: " << i;
        EXPECT_EQ(panel.card(i)->flags & f::UINode::Hidden, 0u) << "shown in the hand: " << i;
    }
    EXPECT_TRUE(battle.match.challenge->isIntroDone(battle.match));
}

TEST_P(IntroModesFixture, ATapOnTheBattleScreenEndsThePopInAndClosesTheTooltip)
{
    kv::ChallengeIntroPanel& panel = kv::challengeIntroPanel();
    runToTheIntro();
    ASSERT_FALSE(HasFatalFailure());
    app.update();
    ASSERT_LT(panel.time(), 1.0f);
    // The tap enters through the screen's touch handlers, so this also covers the path from the
    // screen to the panel's speed.
    kv::battleScreen()->touchDown(0, 600, 300, 1.0f);
    kv::battleScreen()->touchUp(0, 600, 300);
    // Speed 30 runs 1.5 s of the 5 s pop-in per frame.
    for (int i = 0; i < 4; ++i) {
        app.update();
    }
    EXPECT_FLOAT_EQ(panel.time(), 5.0f) << "speed 30: at the delay within four frames";
    EXPECT_FALSE(panel.tooltipShown());
    // The flight keeps its own pace.
    app.update();
    // Flight time runs at 1.5 times real time, 0.025 per frame; if the tap's factor of 30 still
    // applied, the step would be 0.75.
    EXPECT_NEAR(panel.time(), 5.0f + 1.5f / 60.0f, 1e-4f);
}

TEST_P(IntroModesFixture, TheScreenSeamKeepsTheCardsItIsTold)
{
    kv::ChallengeIntroPanel& panel = kv::challengeIntroPanel();
    runToTheIntro();
    ASSERT_FALSE(HasFatalFailure());
    // Ends the mode's own intro so that the positions read next are the hand's, and the panel can
    // be shown again with another card count.
    panel.finish(battle.match);
    float rest[4];
    for (int i = 0; i < 4; ++i) {
        rest[i] = kv::battleScreen()->slot(i).background->x;
    }
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The first argument is how many leading cards stay in the hand: with 2, cards 0 and 1 keep
    // still while 2 and 3 take part.
    kv::battleScreen()->modeScreen().showIntro(2, "Subject", "Text", "", white, 5.0f);
    bool moved[4] = {false, false, false, false};
    for (int frame = 0; frame < 400 && !panel.isDone(); ++frame) {
        panel.update(battle.match, 1.0f / 60.0f);
        for (int i = 0; i < 4; ++i) {
            // The flag latches because a card that took part ends up back home, where a single
            // comparison after the loop would find no difference.
            moved[i] = moved[i] || std::abs(panel.card(i)->x - rest[i]) > 1e-3f;
        }
    }
    EXPECT_FALSE(moved[0]);
    EXPECT_FALSE(moved[1]);
    EXPECT_TRUE(moved[2]);
    EXPECT_TRUE(moved[3]);
}

INSTANTIATE_TEST_SUITE_P(ChallengeModes, IntroModesFixture, ::testing::ValuesIn(kIntroModeCases),
                         [](const ::testing::TestParamInfo<IntroModeCase>& info) { return info.param.name; });

}  // namespace
