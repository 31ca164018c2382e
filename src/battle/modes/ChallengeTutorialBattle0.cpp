/*
 * Scripts a tutorial battle in three phases held in m_phase. The update methods show bubbles,
 * intros and pointers and play the opponent's units at set ticks, while the unit callbacks record
 * launches, deaths and knockouts as counters and flag bits. tick reads those flags and the score
 * to move to the next phase, and stores the tick of the change in m_phaseStart, from which phases
 * 1 and 2 time their steps. Flag bits also keep one-off hints from showing twice.
 */
#include "battle/modes/ChallengeTutorialBattle0.h"

#include "battle/ai/AiPlayer.h"
#include "battle/match/BattleAnalytics.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/modes/ModeScreen.h"
#include "battle/objects/GameObject.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/WrapInt.h"
#include "physics/common/b2StateStream.h"

namespace kv {

namespace {

const char* const TUTORIAL0_LAYOUTS[] = {"/ui/menu/tutorial/tut_popinfo_1.txt", "/ui/menu/tutorial/tut_pointer_hand.txt",
                                         "/ui/menu/tutorial/tut_pointer_target.txt"};

// The last stage's end goes to analytics once per process.
bool g_tutorial0EndReported = false;

} // namespace

int ChallengeTutorialBattle0::setup(Match& match, int32_t)
{
    // The count passed here must match the number of entries in TUTORIAL0_LAYOUTS.
    bindTutorial(match, TUTORIAL0_LAYOUTS, 3);
    match.manaPerTick = WrapInt::mul(BattleConfig::getManaAddPerTick(), 2);
    match.extraManaPerTick = BattleConfig::getManaExtraAddPerTick();
    m_phase = 0;
    m_launchCount[0] = m_launchCount[1] = 0;
    m_knockoutCount[0] = m_knockoutCount[1] = 0;
    m_flags = 0;
    m_phaseStart = 0;
    m_hintShown = false;
    m_keepsSelection = true;
    if (AiPlayer* ai = opponent(match)) {
        ai->mode = 0;
    }
    return 0;
}

void ChallengeTutorialBattle0::onStop(Match& match)
{
    TutorialChallenge::onStop(match);
    // tick lowers the scale to 55705 when phase 0 ends, so a battle stopped early in phase 1 would
    // otherwise leave it lowered.
    match.launchSpeedScale = 65536;
}

void ChallengeTutorialBattle0::answer(Match& match, int32_t unit, int32_t placement)
{
    showOpponentEmoji(match, 4);
    // One draw feeds both numbers: 0.5 gives 2 for the whole-number argument and 2.5 * 1.5 = 3.75
    // for the next.
    const float r = match.random2.randFloat();
    opponentPlays(match, unit, placement, static_cast<int32_t>(r + 2.0f), (r + 2.0f) * 1.5f, 4.0f);
}

void ChallengeTutorialBattle0::update(Match& match, float dt)
{
    if (match.state == Match::FINISHED) {
        return;
    }
    const int32_t t = match.tick;
    switch (m_phase) {
    case 0:
        updatePhase0(match, t, dt);
        screen().updateIntro(dt);
        break;
    case 1:
        updatePhase1(match, t, dt);
        break;
    default:
        updatePhase2(match, t, dt);
        break;
    }
}

void ChallengeTutorialBattle0::updatePhase0(Match& match, int32_t t, float dt)
{
    // t is the match tick itself, as phase 0 begins with the match; the later phases compare it
    // with m_phaseStart.
    if (t == 130) {
        screen().showBubble(100, 0);
    }
    if (t == 300) {
        showStageIntro(1700);
        m_pointer.set(screen(), 2, -1, -1);
        screen().setAimHint(0);
        match.launchSpeedScale = 65536;
        startStage(match, "TUTORIAL_BATTLE_FIRST_CHALLENGE_0");
    }
    if (t == 600) {
        ModeScreen::Tip tip;
        tip.clone = "BASE_POPUP";
        tip.anchor = ModeScreen::TIP_NODE;
        screen().showTip(tip);
    }
    if (t > 750) {
        m_pointer.update(match, screen(), 0, dt);
    }
    if ((m_flags & SECOND_LAUNCH_BUBBLE) == 0 && m_launchCount[0] > 1) {
        m_flags |= SECOND_LAUNCH_BUBBLE;
        screen().showBubble(100, 2);
    }
    // Closes the bubble at the sixth unit counted by onUnitScored, whichever side it belonged to.
    if ((m_flags & KNOCKOUT_BUBBLE_DONE) == 0 && m_knockoutCount[1] > 5) {
        m_flags |= KNOCKOUT_BUBBLE_DONE;
        screen().dismissBubble();
    }
    const MatchTeam& ai = match.teams[opponentTeam(match)];
    // Tested once every 60 ticks, and only while no unit 6 exists, so the answers do not pile up.
    if (t % 60 == 0 && ai.health < WrapInt::sub(ai.maxHealth, 8192000) && !unitExists(match, 6)) {
        m_flags |= ANSWERED_WITH_6;
        answer(match, 6, 6);
    }
}

void ChallengeTutorialBattle0::updatePhase1(Match& match, int32_t t, float dt)
{
    const int32_t p = m_phaseStart;
    if (t == p + 180) {
        screen().showBubble(100, 6);
    }
    if (t == p + 182) {
        setCard(match.players[0], 0, 7, 2);
        screen().refreshCardSlots();
        showStageIntro(1703);
    }
    if (t > p + 182) {
        screen().updateIntro(dt);
    }
    if (t % 20 == 0) {
        for (MatchTeam& team : match.teams) {
            // Lifts both teams back to about two thirds every 20 ticks: with maxHealth 1000 the
            // floor is 333 * 2 = 666. Health may dip below it between two passes. Dividing first
            // keeps the product within range.
            const int32_t floor = WrapInt::mul(team.maxHealth / 3, 2);
            team.health = team.health > floor ? team.health : floor;
        }
    }
    // Unit 2 is sent until onUnitDied marks its death, then unit 10 until it is killed or knocked
    // out. A unit that vanishes without its flag being set is sent again at a later multiple of
    // 60.
    if (t > p + 500 && t % 60 == 0) {
        if ((m_flags & UNIT2_DIED) == 0) {
            if (!unitExists(match, 2)) {
                m_pointer.set(screen(), 2, -1, 2);
                screen().showHintText(247);
                opponentPlays(match, 2, 6, 127, 20.0f, 15.0f);
            }
        } else if ((m_flags & UNIT10_DONE) == 0 && !unitExists(match, 10)) {
            m_pointer.set(screen(), 2, -1, 10);
            screen().showHintText(248);
            opponentPlays(match, 10, 6, 127, 0.55f, 0.825f);
            // Until now the phase ran at 55705 / 65536, about 0.85 of full launch speed; from unit
            // 10 on it is full again.
            match.launchSpeedScale = 65536;
        }
    }
    if (unitExists(match, 2)) {
        if ((m_flags & UNIT2_BUBBLE) == 0) {
            m_flags |= UNIT2_BUBBLE;
            screen().showBubble(100, 4);
        }
        m_pointer.update(match, screen(), 1, dt);
    } else if ((m_flags & UNIT2_BUBBLE) != 0 && (m_flags & UNIT2_BUBBLE_DONE) == 0) {
        m_flags |= UNIT2_BUBBLE_DONE;
        screen().dismissBubble();
    }
    if (unitExists(match, 10)) {
        m_pointer.update(match, screen(), 0, dt);
    }
}

void ChallengeTutorialBattle0::updatePhase2(Match& match, int32_t t, float dt)
{
    const int32_t p = m_phaseStart;
    if (t == p + 180) {
        screen().showBubble(100, 9);
    }
    if (t == p + 182) {
        setCard(match.players[0], 0, 2, 6);
        setCard(match.players[0], 1, 19, 0);
        // The field is cleared here because tick leaves the units standing when phase 1 ends.
        killSide(match, 0);
        killSide(match, 1);
        screen().refreshCardSlots();
        showStageIntro(1702);
    }
    if (t > p + 182) {
        screen().updateIntro(dt);
    }
    if (t <= p + 500) {
        return;
    }
    if (match.teams[opponentTeam(match)].health <= 0) {
        m_pointer.hide(screen());
    } else if ((m_flags & GOAL_REACHED) != 0) {
        m_pointer.set(screen(), 0, -1, -1);
        // t is the match tick, so the first answer comes at the next multiple of 300, not 300
        // ticks after the knockout.
        if ((m_flags & UNIT19_OUT) != 0 && t % 300 == 0) {
            answer(match, 23, 2);
        }
    } else if (!unitExists(match, 19)) {
        m_pointer.set(screen(), 1, 19, -1);
    } else {
        const GameObject* two = match.units->findByUnitType(2);
        const GameObject* nineteen = match.units->findByUnitType(19);
        // Positions are compared on the first axis: unit 2 at -10 with unit 19 at -12 keeps the
        // pointer set to 2, while unit 2 at -13 sets GOAL_REACHED. That flag stays set, so this
        // check does not run again even if both units are gone.
        if (two == nullptr || two->initialTransform.position[0] > nineteen->initialTransform.position[0]) {
            m_pointer.set(screen(), 1, 2, -1);
        } else {
            m_flags |= GOAL_REACHED;
            m_pointer.hide(screen());
        }
    }
    m_pointer.update(match, screen(), 0, dt);
}

void ChallengeTutorialBattle0::tick(Match& match)
{
    const int32_t t = match.tick;
    if (m_phase == 2) {
        if (match.teams[0].score == 3 && !g_tutorial0EndReported) {
            g_tutorial0EndReported = true;
            match.analytics().logLevelEnd("TUTORIAL_BATTLE_FIRST_CHALLENGE_2", true, stageSeconds(match));
        }
        return;
    }
    // Cleared during the earlier phases, so a later battle in the same process can report its end
    // again.
    g_tutorial0EndReported = false;
    if (m_phase == 0) {
        const GameObject* tower = match.teams[opponentTeam(match)].towerSlots[0].object;
        // Once the tower object's age is no longer zero, side 0 is cleared on each tick until a
        // score of 1 ends the phase.
        if (tower != nullptr && tower->age != 0) {
            killSide(match, 0);
        }
        if (match.teams[0].score != 1) {
            return;
        }
    } else if ((m_flags & (UNIT2_DIED | UNIT10_DONE)) != (UNIT2_DIED | UNIT10_DONE)) {
        return;
    } else {
        m_pointer.hide(screen());
    }
    screen().finishIntro();
    // Taken before startStage below begins the next stage, so that the length logged at the end
    // belongs to the finished one.
    const uint32_t seconds = stageSeconds(match);
    const int32_t finished = m_phase;
    m_phase += 1;
    screen().cancelCardSelection();
    screen().dismissBubble();
    if (finished == 0) {
        killSide(match, 0);
        killSide(match, 1);
    }
    m_phaseStart = t;
    screen().hideIntroCards();
    match.launchSpeedScale = finished == 0 ? 55705 : 65536;
    m_keepsSelection = m_phase != 2;
    startStage(match, finished == 0 ? "TUTORIAL_BATTLE_FIRST_CHALLENGE_1" : "TUTORIAL_BATTLE_FIRST_CHALLENGE_2");
    match.analytics().logLevelEnd(
        finished == 0 ? "TUTORIAL_BATTLE_FIRST_CHALLENGE_0" : "TUTORIAL_BATTLE_FIRST_CHALLENGE_1", true, seconds);
}

// readState must take the values in this same order. m_keepsSelection is not written because it
// follows from the phase.
void ChallengeTutorialBattle0::writeState(b2StateStream& stream) const
{
    stream.WriteInt32(m_phase);
    for (int i = 0; i < 2; ++i) {
        stream.WriteInt32(m_launchCount[i]);
    }
    for (int i = 0; i < 2; ++i) {
        stream.WriteInt32(m_knockoutCount[i]);
    }
    stream.WriteUInt32(m_flags);
    stream.WriteInt32(m_phaseStart);
    stream.WriteBool(m_hintShown);
}

void ChallengeTutorialBattle0::readState(b2StateStream& stream)
{
    const int32_t phase = stream.ReadInt32();
    int32_t launches[2];
    int32_t knockouts[2];
    for (int32_t& v : launches) {
        v = stream.ReadInt32();
    }
    for (int32_t& v : knockouts) {
        v = stream.ReadInt32();
    }
    const uint32_t flags = stream.ReadUInt32();
    const int32_t phaseStart = stream.ReadInt32();
    const bool hintShown = stream.ReadBool();
    // Everything is read into locals first, so a failed stream or a phase outside 0 to 2 changes
    // no member.
    if (stream.HasFailed() || phase < 0 || phase > 2) {
        stream.SetFailed();
        return;
    }
    m_phase = phase;
    for (int i = 0; i < 2; ++i) {
        m_launchCount[i] = launches[i];
        m_knockoutCount[i] = knockouts[i];
    }
    m_flags = flags;
    m_phaseStart = phaseStart;
    m_hintShown = hintShown;
    m_keepsSelection = m_phase != 2;
}

int ChallengeTutorialBattle0::getMode() const
{
    return 3;
}

void ChallengeTutorialBattle0::setupPlayer(Match& match, int32_t aiProfile, int playerIndex, MatchPlayer& player)
{
    if (playerIndex == 0) {
        // Unit 23 sits in the low 16 bits and 5 in the upper half; the seven -1 entries hold no
        // card.
        const int32_t single[8] = {23 + 5 * 65536, -1, -1, -1, -1, -1, -1, -1};
        player.deck.load(single);
        player.deck.dealHand(match.random);
        screen().hideIntroCards();
        return;
    }
    match.teams[playerIndex & 1].setReducedHealth(aiProfile);
}

void ChallengeTutorialBattle0::setupScores(Match& match, int32_t, int32_t, int32_t)
{
    match.meterProgress = Match::METER_OFF;
}

bool ChallengeTutorialBattle0::isMeterActive(const Match&, int32_t) const
{
    return false;
}

void ChallengeTutorialBattle0::onUnitDied(Match&, GameObject* unit, GameObject* killer)
{
    // A death without a killer does not count, so phase 1 sends such a unit again.
    if (unit == nullptr || killer == nullptr) {
        return;
    }
    if (unit->unitType == 10) {
        m_flags |= UNIT10_DONE;
    } else if (unit->unitType == 2) {
        m_flags |= UNIT2_DIED;
    }
}

void ChallengeTutorialBattle0::onTowerDestroyed(Match& match, int team, int slot)
{
    if (team != 0 && slot == 0) {
        showOpponentEmoji(match, 1);
    }
}

void ChallengeTutorialBattle0::onUnitLaunched(Match&, int side, int, int, const AimWindow&)
{
    if (side == 0) {
        m_pointer.onLaunched();
    }
    // The counter array has two places, so a side other than 0 or 1 must be kept out.
    if (side == 0 || side == 1) {
        m_launchCount[side] += 1;
    }
}

void ChallengeTutorialBattle0::onUnitScored(Match&, GameObject* unit, int farEnd, int)
{
    if (farEnd == 0 || unit == nullptr) {
        return;
    }
    if (!m_hintShown) {
        m_hintShown = true;
        screen().showHintText(214);
    }
    // A knockout finishes unit 10 just as a kill does; unit 2 has no such case here and must be
    // killed.
    if (unit->unitType == 10) {
        m_flags |= UNIT10_DONE;
    } else if (unit->unitType == 19) {
        m_flags |= UNIT19_OUT;
    }
    m_knockoutCount[1] += 1;
}

} // namespace kv
