// The four tutorial battles' scripts: hints, the opponent's lines and its
// nudges, tick by tick.
#include "app/tutorial/BattleTutorialSteps.h"

#include <algorithm>

#include "app/fight/FightSling.h"
#include "app/platform/AppClientSeams.h"
#include "app/tutorial/StateGameTutorialBubble.h"
#include "battle/ai/AiPlayer.h"
#include "battle/match/Match.h"
#include "battle/match/MatchPlayer.h"
#include "battle/match/MatchUnitList.h"
#include "battle/runner/BattleRunner.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "visual/world/VisualListener.h"

namespace kv {

namespace {

// One instance serves whichever tutorial battle is running. runBattleTutorialStep clears it at
// tick 0 only, so its flags outlast the last tick and onBattleTutorialResult can still use them.
BattleTutorialState g_tutorialSteps;
std::vector<BattleSpeech>* g_speechRecorder = nullptr;

// The bubble gets its category and step before its state is pushed, so it already has its content
// when the state machine enters it.
void tutorialHint(int32_t category, int32_t step)
{
    StateGameTutorialBubble::show(category, step);
    f::StateMachine::push(StateGameTutorialBubble::Id, 1);
}

// The opponent of the local player; -1 without a local player.
int32_t tutorialSpeaker(const Match& m) { return m.localPlayer >= 0 ? 1 - m.localPlayer : -1; }

// Common path for spoken lines: text is the localisation index, or -1 for a free line. The
// recorder gets its entry before the emote bubble is shown; without a local player neither
// happens.
void say(const Match& m, int32_t text, const char* line, float seconds)
{
    const int32_t speaker = tutorialSpeaker(m);
    if (speaker < 0) {
        return;
    }
    if (g_speechRecorder != nullptr) {
        g_speechRecorder->push_back(BattleSpeech{speaker, text, 0, line});
    }
    showBattleEmojiText(speaker, line, seconds);
}

void tutorialSay(const Match& m, int32_t text) { say(m, text, Localization::getTextByIndex(text).c_str(), 4.0f); }

void tutorialEmoji(const Match& m)
{
    const int32_t speaker = tutorialSpeaker(m);
    if (speaker < 0) {
        return;
    }
    if (g_speechRecorder != nullptr) {
        g_speechRecorder->push_back(BattleSpeech{speaker, -1, 1, {}});
    }
    showBattleEmoji(speaker, 1);
}

// Counts the opponent's tower slots that still hold an object. The -1 without a valid opponent
// matches none of the callers' tests for 2, 1 or 0 towers, so no tower event fires then.
int32_t tutorialTowersLeft(const Match& m)
{
    const int32_t speaker = tutorialSpeaker(m);
    if (speaker < 0 || speaker > 1) {
        return -1;
    }
    int32_t left = 0;
    for (const MatchTeam::TowerSlot& slot : m.teams[speaker].towerSlots) {
        left += slot.object != nullptr ? 1 : 0;
    }
    return left;
}

// Looks through the whole state stack, so a bubble covered by another state still counts as open;
// secondBattle tests only the top state.
bool tutorialHintOpen() { return f::StateMachine::findInStack(StateGameTutorialBubble::Id) >= 0; }

void tutorialNudge(Match& m, int32_t event)
{
    const int32_t speaker = tutorialSpeaker(m);
    if (speaker >= 0 && m.aiPlayers[speaker] != nullptr) {
        m.aiPlayers[speaker]->onTutorialEvent(event);
    }
}

// Runs two kinds of step: the switch fires on exact ticks, so a skipped value of t loses its hint,
// while the checks below it run on every tick and use flags to speak once.
void firstBattle(Match& m, int32_t t)
{
    BattleTutorialState& s = g_tutorialSteps;
    MatchPlayer& me = m.players[0];
    const int32_t total = BattleConfig::getManaTotal();
    const FightSling& sling = fightSling();
    switch (t) {
        case 0:
            me.mana = std::min(me.mana + MatchPlayer::manaSlot(), total);
            StateGameTutorialBubble::setCardTapHints(false);
            tutorialHint(1, 0);
            break;
        case 240: tutorialHint(1, 1); break;
        case 260:
            // The later hints depend on what the player has done by then: this one is left out
            // when unit 19 is already selected, and the next when a launch has gone.
            if (sling.m_selectedUnit != 19) {
                tutorialHint(1, 2);
            }
            break;
        case 265:
            if (!tutorialLaunchSeen()) {
                tutorialHint(1, 4);
            }
            break;
        case 305:
            if (sling.m_selectedUnit != 2 && me.mana >= MatchPlayer::unitManaCost(2)) {
                tutorialHint(1, 6);
            }
            break;
        case 310:
            if (!tutorialLaunchSeen() && sling.m_selectedUnit == 2) {
                tutorialHint(1, 7);
            } else {
                StateGameTutorialBubble::setCardTapHints(true);
            }
            break;
        default:
            // The countdown starts at 240 and only runs from tick 1101, so with a call on every
            // tick it reaches 0 at tick 1340. The -1 then keeps it from firing again.
            if (t > 1100 && s.countdown > 0 && --s.countdown == 0) {
                tutorialSay(m, 213);
                s.countdown = -1;
            }
            break;
    }
    // Idle reminder, tested at ticks 600, 1200, 1800 and so on: full mana means nothing is being
    // spent. A selected unit gets step 7, no selection step 8, and an open bubble suppresses it so
    // that hints do not pile up.
    if (t > 0 && t % 600 == 0 && me.mana == total && !tutorialHintOpen()) {
        tutorialHint(1, sling.m_selectedUnit >= 0 ? 7 : 8);
        tutorialSay(m, 213);
    }
    const int32_t speaker = tutorialSpeaker(m);
    if (speaker >= 0 && speaker <= 1 && !s.hitAnnounced && m.teams[speaker].health < m.teams[speaker].maxHealth) {
        s.hitAnnounced = 1;
        tutorialSay(m, 214);
    }
    const int32_t left = tutorialTowersLeft(m);
    if (left == 2 && !s.firstTowerAnnounced) {
        s.firstTowerAnnounced = 1;
        tutorialSay(m, 215);
    }
    if (left == 1 && !s.lastTowerReached) {
        s.lastTowerReached = 1;
        tutorialSay(m, 216);
        // With the tower count first seen at 1 on tick 900, the emoji is due at tick 1140.
        s.emojiAt = t + 240;
    }
    if (s.emojiAt >= 0 && t == s.emojiAt) {
        s.emojiAt = -1;
        tutorialEmoji(m);
    }
}

// Types 20 and 30 follow the same plan with different texts: timed hints until one enemy tower is
// left, then a jump from lesson 0 to lesson 3. From there the early return leaves only the closing
// line, 120 ticks after savedTick, so a jump at tick 900 speaks at tick 1020.
void laterBattle(Match& m, int32_t type, int32_t t)
{
    BattleTutorialState& s = g_tutorialSteps;
    const int32_t left = tutorialTowersLeft(m);
    if (type == 20) {
        if (s.lesson == 3) {
            if (t == s.savedTick + 120) {
                tutorialSay(m, 248);
            }
            return;
        }
        if (t == 600) {
            tutorialSay(m, 247);
        } else if (t == 200) {
            tutorialHint(20, 42);
        }
        if (left == 1 && !s.lastTowerReached) {
            s.lastTowerReached = 1;
            tutorialNudge(m, 1);
            s.lesson = 3;
            s.savedTick = t;
        }
        return;
    }
    // type 30
    if (s.lesson == 3) {
        if (t == s.savedTick + 120) {
            tutorialSay(m, 266);
        }
        return;
    }
    if (t == 1200) {
        tutorialHint(30, 55);
    }
    if (left == 1 && !s.lastTowerReached) {
        s.lastTowerReached = 1;
        tutorialNudge(m, 1);
        s.lesson = 3;
        s.savedTick = t;
    }
}

// Lessons run from 0 to 4, and the early returns keep timed hints and lesson progress from mixing
// in one tick. Lesson 4 has its own branch at the top, so the steps below it run only for lessons
// 0 to 3.
void secondBattle(Match& m, int32_t t)
{
    BattleTutorialState& s = g_tutorialSteps;
    const int32_t left = tutorialTowersLeft(m);
    if (s.lesson >= 4) {
        if (t == s.savedTick + 240) {
            tutorialHint(10, 31);
        }
        // The last-tower event is handled only from lesson 4 on. If the count is already 1 when
        // that lesson begins, it is picked up on the lesson's first tick.
        if (left == 1 && !s.lastTowerReached) {
            s.lastTowerReached = 1;
            tutorialNudge(m, 1);
            tutorialEmoji(m);
        }
        if (left == 0 && !s.noTowerLeft) {
            s.noTowerLeft = 1;
            tutorialNudge(m, 2);
            tutorialEmoji(m);
        }
        return;
    }
    MatchPlayer& me = m.players[0];
    if (t == 0) {
        // The lesson starts short of mana: a committed play pays first.
        const int32_t cut = 5 * (me.mana / 8);
        // The division is done first in integers: 100 mana gives 100 / 8 = 12 and a cut of 60.
        if (me.manaCommitted > 0) {
            me.manaCommitted -= cut;
        } else {
            me.mana -= cut;
        }
        tutorialHint(10, 28);
        return;
    }
    if (t == 200) {
        tutorialHint(10, 29);
        return;
    }
    // Waits for the first tick after 240 on which no bubble is on top, so it cannot cover step 29;
    // the flag makes it a single showing.
    if (t > 240 && f::StateMachine::topStateId() != StateGameTutorialBubble::Id && !s.hint30Shown) {
        s.hint30Shown = 1;
        tutorialHint(10, 30);
        return;
    }
    const int32_t speaker = tutorialSpeaker(m);
    if (f::StateMachine::topStateId() == StateGameTutorialBubble::Id) {
        // An open hint holds the opponent still.
        if (speaker >= 0 && m.aiPlayers[speaker] != nullptr) {
            // Clearing the counter on every tick also restarts the wait for 400 in lesson 3. The
            // return below pauses the lesson countdown and the tower check as well.
            m.aiPlayers[speaker]->ticksSinceCard = 0;
        }
        return;
    }
    if (t > 299 && s.lesson == 0) {
        s.lesson = 1;
        tutorialSay(m, 233);
        s.countdown = 240;
    } else if (s.lesson == 1 && m.units != nullptr && !m.units->units().empty()) {
        if (--s.countdown <= 0) {
            s.lesson = 2;
            tutorialSay(m, 234);
        }
    }
    // The first fallen tower moves the script to lesson 3 from whichever earlier lesson it is in,
    // dropping the lines of lessons 1 and 2 that were not yet spoken.
    if (left == 2 && !s.firstTowerAnnounced) {
        s.firstTowerAnnounced = 1;
        s.lesson = 3;
        tutorialNudge(m, 0);
        tutorialEmoji(m);
    }
    if (s.lesson == 3 && speaker >= 0 && m.aiPlayers[speaker] != nullptr &&
        m.aiPlayers[speaker]->ticksSinceCard == 400) {
        tutorialSay(m, 235);
        s.lesson = 4;
        s.savedTick = t;
    }
}

}  // namespace

constexpr uint32_t kTutorialStateRequestBit = 1u << 30;
constexpr int32_t kTutorialRequestedState = 60;

BattleTutorialState& battleTutorialState() { return g_tutorialSteps; }

void setBattleSpeechRecorder(std::vector<BattleSpeech>* recorder) { g_speechRecorder = recorder; }

bool tutorialLaunchSeen() { return fightSling().launchedThisBattle(); }

// The reset must come before the script runs, since the scripts' tick 0 steps and countdowns build
// on it. The pending state request is handled ahead of the match test, so it works without a
// current match too.
void runBattleTutorialStep(int32_t type, int32_t t)
{
    if (t == 0) {
        g_tutorialSteps = BattleTutorialState{};
        g_tutorialSteps.countdown = 240;
    }
    // The transition test stands first on purpose: while a transition runs, takeFirstBits is not
    // called and the request is left for a later tick.
    if (!f::StateMachine::isTransitioning() && appHubScreen().takeFirstBits(kTutorialStateRequestBit)) {
        f::StateMachine::requestPush(kTutorialRequestedState, 0);
    }
    Match* m = battleRunner().currentMatch();
    if (m == nullptr) {
        return;
    }
    switch (type) {
        case 1: firstBattle(*m, t); break;
        case 10: secondBattle(*m, t); break;
        case 20:
        case 30: laterBattle(*m, type, t); break;
        default: break;
    }
}

// Shows at most one closing hint per flag until the next tick 0 clears them; a repeated call
// returns false. Types 100, 105 and 110 share the hints of 1, 10 and 20, and type 1 has the same
// hint for a win and a loss.
bool onBattleTutorialResult(int32_t type, bool won)
{
    BattleTutorialState& s = g_tutorialSteps;
    if (type == 1 || type == 100) {
        if (s.resultHintShown) {
            return false;
        }
        s.resultHintShown = 1;
        tutorialHint(1, 11);
        return true;
    }
    int32_t category = 0;
    switch (type) {
        case 10:
        case 105: category = 10; break;
        case 20:
        case 110: category = 20; break;
        case 30: category = 30; break;
        default: return false;
    }
    if (s.resultHintShown2) {
        return false;
    }
    s.resultHintShown2 = 1;
    // For example, a won type 20 gives step 43 and a lost type 30 gives step 57.
    const int32_t step = category == 10 ? (won ? 32 : 33) : category == 20 ? (won ? 43 : 44) : (won ? 56 : 57);
    tutorialHint(category, step);
    return true;
}

// The index is -1 because the line does not come from the localisation table; a null line is
// turned into an empty one before it reaches the recorder's string.
void sayInBattle(const char* line, float seconds)
{
    if (const Match* m = battleRunner().currentMatch()) {
        say(*m, -1, line != nullptr ? line : "", seconds);
    }
}

}  // namespace kv
