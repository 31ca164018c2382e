/*
 * Scripts a tutorial battle in two phases around the item meter. In the first, the opponent is fed
 * units until the meter is full, which sets METER_FULL; tick sees that flag, records the start
 * tick and switches phase. In the second, player 0 gets a new card and secondPhaseMeter fills the
 * meter and hands out items from a fixed list. The callbacks note the loss of a unit 10, which
 * changes what the opponent sends in the first phase.
 */
#include "battle/modes/ChallengeTutorialBattle1.h"

#include "battle/ai/AiPlayer.h"
#include "battle/match/BattleAnalytics.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/modes/ModeScreen.h"
#include "battle/objects/GameObject.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/WrapInt.h"
#include "physics/common/b2StateStream.h"

#include <cstring>

namespace kv {

namespace {

const char* const TUTORIAL1_LAYOUTS[] = {"/ui/menu/tutorial/tut_pointer_arrow.txt",
                                         "/ui/menu/tutorial/tut_pointer_hand.txt",
                                         "/ui/menu/tutorial/tut_pointer_target.txt"};

// Indexed by m_itemCycle, which runs from 0 to 5 and then starts again at 0.
constexpr int32_t TUTORIAL1_ITEMS[6] = {0, 2, 8, 2, 0, 2};

// The second phase's end goes to analytics once per process until a first phase runs again.
bool g_tutorial1EndReported = false;

} // namespace

int ChallengeTutorialBattle1::setup(Match& match, int32_t)
{
    bindTutorial(match, TUTORIAL1_LAYOUTS, 3);
    match.manaPerTick = WrapInt::mul(BattleConfig::getManaAddPerTick(), 2);
    match.extraManaPerTick = BattleConfig::getManaExtraAddPerTick();
    m_phase = 0;
    m_flags = 0;
    m_phaseStartTick = 0;
    m_meterTimer = 0;
    m_itemCycle = 0;
    m_nextOpponentUnit = 2;
    std::memset(m_unitCounts, 0, sizeof m_unitCounts);
    m_keepsSelection = false;
    if (AiPlayer* ai = opponent(match)) {
        ai->mode = 0;
    }
    return 0;
}

void ChallengeTutorialBattle1::update(Match& match, float dt)
{
    if (match.state == Match::FINISHED) {
        return;
    }
    if (m_phase == 0) {
        updateFirstPhase(match, match.tick, dt);
    } else {
        updateSecondPhase(match, dt);
    }
}

void ChallengeTutorialBattle1::updateFirstPhase(Match& match, int32_t t, float dt)
{
    if (t == 130) {
        screen().showBubble(105, 64);
    }
    if (t == 300) {
        showStageIntro(1704);
        m_pointer.set(screen(), 0, -1, -1);
        startStage(match, "TUTORIAL_BATTLE_SECOND_CHALLENGE_0");
    }
    screen().updateIntro(dt);
    // With a threshold of 1000 this waits for a progress of 500, and then for a moment when the
    // pulse is below 0.05.
    if ((m_flags & ARROW_SHOWN) == 0 && screen().progressPulse() < 0.05f &&
        match.meterProgress >= match.meterThreshold / 2) {
        m_flags |= ARROW_SHOWN;
        ModeScreen::Tip arrow;
        arrow.clone = "POINTER_ARROW";
        arrow.anchor = ModeScreen::TIP_NODE;
        arrow.node = "PROGRESS";
        arrow.offsetY = -80.0f;
        arrow.rotation = 3.14159265f;
        screen().showTip(arrow);
        screen().showBubble(105, 65);
    }
    const int opponentSide = opponentTeam(match);
    if (t > 500 && (m_flags & METER_FULL) == 0) {
        // Past tick 500 the first pass comes at 720. Counts are rebuilt from zero each time, so
        // units that have left drop out.
        if (t % 240 == 0) {
            std::memset(m_unitCounts, 0, sizeof m_unitCounts);
            for (const GameObject* unit : match.units->units()) {
                // These tests keep both indices inside the 2 by 100 table.
                if ((unit->side == 0 || unit->side == 1) && unit->unitType >= 0 && unit->unitType < 100) {
                    uint8_t& n = m_unitCounts[unit->side][unit->unitType];
                    n = static_cast<uint8_t>(n + 1);
                }
            }
            const uint8_t* theirs = m_unitCounts[opponentSide];
            // Until a unit 10 has been lost, only unit 10 is sent. After that the opponent runs
            // through 2, 64, 10 and 2 again, one at a time, and waits until none of the three is
            // left on its side.
            if ((m_flags & UNIT10_LOST) != 0) {
                if (theirs[2] == 0 && theirs[10] == 0 && theirs[64] == 0) {
                    const int32_t u = m_nextOpponentUnit;
                    // readState restores this value without a range test, so another number plays
                    // nothing here.
                    if (u == 2 || u == 10 || u == 64) {
                        opponentPlays(match, u, 6, 127, u == 2 ? 10.0f : 1.5f, u == 2 ? 15.0f : 2.25f);
                        m_nextOpponentUnit = u == 64 ? 10 : (u == 10 ? 2 : 64);
                    }
                    m_pointer.set(screen(), 0, -1, -1);
                }
            } else if (theirs[10] == 0) {
                opponentPlays(match, 10, 6, 127, 1.5f, 2.25f);
                if ((m_flags & CARD_POINTER) != 0) {
                    m_pointer.set(screen(), 0, -1, -1);
                } else {
                    m_pointer.set(screen(), 1, 56, 10);
                    m_flags |= CARD_POINTER;
                }
            }
        }
        m_pointer.update(match, screen(), 0, dt);
    }
    // tick acts on this flag to change the phase, and the script above sends no more units once it
    // is set.
    if ((m_flags & METER_FULL) == 0 && match.meterProgress >= match.meterThreshold) {
        m_flags |= METER_FULL;
        killSide(match, 1);
        killSide(match, 0);
    }
    if (t % 20 == 0) {
        MatchTeam& team = match.teams[opponentSide];
        // Dividing and multiplying by 3 gives nearly full health: 1000 becomes 999. The opponent's
        // team alone is lifted, so its health does not wear down while the meter fills.
        const int32_t floor = WrapInt::mul(team.maxHealth / 3, 3);
        team.health = team.health > floor ? team.health : floor;
    }
}

void ChallengeTutorialBattle1::updateSecondPhase(Match& match, float dt)
{
    // Phase time, not match time: tick sets m_phaseStartTick when the phase changes.
    const int32_t t = WrapInt::sub(match.tick, m_phaseStartTick);
    if (t == 31) {
        killSide(match, 1);
    }
    if (t == 369) {
        screen().showBubble(105, 66);
    }
    if (t == 370) {
        MatchPlayer& player = match.players[0];
        setCard(player, 0, 1, 0);
        // Unit -1 empties the second slot, which held unit 7 from the starting deck.
        setCard(player, 1, -1, 0);
        screen().refreshCardSlots();
        showStageIntro(1699);
    }
    if (t > 370) {
        screen().updateIntro(dt);
    }
    if (t == 700) {
        m_pointer.set(screen(), 1, -1, 50);
    }
    if (t > 700) {
        secondPhaseMeter(match);
        m_pointer.update(match, screen(), 0, dt);
    }
}

// Advances the meter by one call. Normally a fifth is added every 60 calls, so an empty meter
// takes 300, and a full one waits 180 more before it grants an item. With a threshold of 1003 a
// fifth is 200: five steps give 1000 and a sixth is capped at 1003.
void ChallengeTutorialBattle1::secondPhaseMeter(Match& match)
{
    const int32_t progress = match.meterProgress;
    const int32_t threshold = match.meterThreshold;
    size_t limit = 5;
    // While m_itemCycle is 0 the timer is forced past both limits on each call: with a threshold
    // of 1000 an empty meter fills in five calls and the sixth grants the item. The same happens
    // after each round of six items.
    if (m_itemCycle == 0) {
        m_meterTimer = 180;
        limit = 3;
    }
    // With this many units in the list, whichever side they are on, the meter stands still and its
    // timer is not advanced.
    if (match.units != nullptr && match.units->units().size() >= limit) {
        return;
    }
    const int32_t old = m_meterTimer;
    m_meterTimer = WrapInt::add(old, 1);
    if (progress < threshold) {
        if (old >= 59) {
            const int32_t filled = WrapInt::add(progress, threshold / 5);
            match.meterProgress = filled < threshold ? filled : threshold;
            m_meterTimer = 0;
        }
        return;
    }
    if (old >= 179) {
        m_meterTimer = 0;
        match.meterProgress = 0;
        match.meterItem = TUTORIAL1_ITEMS[m_itemCycle];
        m_itemCycle = m_itemCycle >= 5 ? 0 : m_itemCycle + 1;
    }
}

void ChallengeTutorialBattle1::tick(Match& match)
{
    if (m_phase == 0) {
        g_tutorial1EndReported = false;
        if ((m_flags & METER_FULL) == 0) {
            return;
        }
        screen().finishIntro();
        // The first phase's length before the second phase restarts the clock.
        const uint32_t seconds = stageSeconds(match);
        m_phase = 1;
        // Not part of the saved state; readState sets it again from the phase.
        m_keepsSelection = true;
        screen().cancelCardSelection();
        screen().dismissBubble();
        m_phaseStartTick = match.tick;
        screen().hideIntroCards();
        startStage(match, "TUTORIAL_BATTLE_SECOND_CHALLENGE_1");
        match.analytics().logLevelEnd("TUTORIAL_BATTLE_SECOND_CHALLENGE_0", true, seconds);
        return;
    }
    if (match.teams[0].score == 3 && !g_tutorial1EndReported) {
        match.analytics().logLevelEnd("TUTORIAL_BATTLE_SECOND_CHALLENGE_1", true, stageSeconds(match));
        g_tutorial1EndReported = true;
    }
}

// The unit counts go out as 200 single bytes between the phase and the flags, and readState
// depends on that order.
void ChallengeTutorialBattle1::writeState(b2StateStream& stream) const
{
    stream.WriteInt32(m_phase);
    for (const auto& side : m_unitCounts) {
        for (const uint8_t n : side) {
            stream.WriteByte(n);
        }
    }
    stream.WriteUInt32(m_flags);
    stream.WriteInt32(m_phaseStartTick);
    stream.WriteInt32(m_meterTimer);
    stream.WriteInt32(m_itemCycle);
    stream.WriteInt32(m_nextOpponentUnit);
}

void ChallengeTutorialBattle1::readState(b2StateStream& stream)
{
    const int32_t phase = stream.ReadInt32();
    uint8_t counts[2][100];
    for (auto& side : counts) {
        for (uint8_t& n : side) {
            n = stream.ReadByte();
        }
    }
    const uint32_t flags = stream.ReadUInt32();
    const int32_t phaseStartTick = stream.ReadInt32();
    const int32_t meterTimer = stream.ReadInt32();
    const int32_t itemCycle = stream.ReadInt32();
    const int32_t next = stream.ReadInt32();
    // itemCycle indexes a list of six, so a value outside 0 to 5 must not get through. No member
    // is changed until the whole stream has passed.
    if (stream.HasFailed() || phase < 0 || phase > 1 || itemCycle < 0 || itemCycle > 5) {
        stream.SetFailed();
        return;
    }
    m_phase = phase;
    std::memcpy(m_unitCounts, counts, sizeof m_unitCounts);
    m_flags = flags;
    m_phaseStartTick = phaseStartTick;
    m_meterTimer = meterTimer;
    m_itemCycle = itemCycle;
    m_nextOpponentUnit = next;
    m_keepsSelection = m_phase == 1;
}

int ChallengeTutorialBattle1::getMode() const
{
    return 4;
}

void ChallengeTutorialBattle1::setupPlayer(Match& match, int32_t aiProfile, int playerIndex, MatchPlayer& player)
{
    if (playerIndex == 0) {
        // The low 16 bits are the unit, so the second entry is unit 7 with 2 in the upper half.
        const int32_t cards[8] = {56, 7 + 2 * 65536, -1, -1, -1, -1, -1, -1};
        player.deck.load(cards);
        player.deck.dealHand(match.random);
        screen().hideIntroCards();
        return;
    }
    match.teams[playerIndex & 1].setReducedHealth(aiProfile);
}

void ChallengeTutorialBattle1::setupScores(Match& match, int32_t, int32_t levelSum, int32_t healthSum)
{
    // A healthSum of 500 gives a threshold of 1000. Below, levelSum / 2 drops the remainder, so 7
    // gives 3.
    match.meterThreshold = WrapInt::mul(2, healthSum);
    match.meterItemParam = levelSum / 2;
    match.meterProgress = 0;
    match.meterItem = 2;
}

bool ChallengeTutorialBattle1::isMeterActive(const Match&, int32_t) const
{
    return true;
}

// Deaths and knockouts both end here. Only the first phase counts them, since its script alone
// reads the flag. The unit's side is not checked.
void ChallengeTutorialBattle1::onUnitLost(const GameObject* unit)
{
    if (m_phase == 0 && unit != nullptr && unit->unitType == 10) {
        m_flags |= UNIT10_LOST;
    }
}

void ChallengeTutorialBattle1::onUnitDied(Match&, GameObject* unit, GameObject*)
{
    // The killer is ignored, so a death without one counts as well.
    onUnitLost(unit);
}

void ChallengeTutorialBattle1::onTowerDestroyed(Match& match, int team, int slot)
{
    if (team == 1 && slot == 0) {
        match.modeScreen().showEmoji(1, 1);
    }
}

void ChallengeTutorialBattle1::onUnitLaunched(Match&, int side, int, int, const AimWindow&)
{
    if (side == 0) {
        m_pointer.onLaunched();
    }
}

void ChallengeTutorialBattle1::onUnitScored(Match&, GameObject* unit, int farEnd, int)
{
    if (farEnd != 0) {
        onUnitLost(unit);
    }
}

} // namespace kv
