/*
 * Runs a defense battle in three waves against an opponent whose base objects are shifted 30 units
 * away. countWaveTick and setWaveFinished record how the current wave is going, and update starts
 * the next wave once the finished mark is set and the opponent has no units left. When the wave
 * index reaches WAVES, update ends the match. The three counters are also the mode's saved state.
 */
#include "battle/modes/ChallengeDefense.h"

#include "battle/ai/AiPlayer.h"
#include "battle/components/CompPhysical.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/modes/ModeScreen.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "foundation/util/WrapInt.h"
#include "physics/common/b2StateStream.h"
#include "physics/dynamics/b2Body.h"

#include <string>

namespace kv {

namespace {

// Human units past this x (27.0) are taken off the field.
constexpr int32_t DEFENSE_FIELD_END = 0x1AFFFF;

bool defenseNameStarts(const std::string& name, const char* prefix)
{
    return name.rfind(prefix, 0) == 0;
}

} // namespace

int ChallengeDefense::setup(Match& match, int32_t)
{
    setupOpponentRules(match);
    m_waveTicks = 0;
    m_waveFinished = 0;
    m_wave = 0;
    return 0;
}

// m_wave counts from zero, so wave 0 shows as "1/3" and wave 2 as "3/3". Call it only while m_wave
// is below WAVES.
void ChallengeDefense::announceWave(Match& match)
{
    if (AiPlayer* ai = opponent(match)) {
        ai->startWave(m_wave);
    }
    const std::string text = std::string(Localization::getTextByIndex(1848).c_str()) + ": " +
                             std::to_string(m_wave + 1) + "/" + std::to_string(WAVES);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    screen().showToast(text, 2, white, 2.0f, 0.3f);
}

void ChallengeDefense::update(Match& match, float dt)
{
    if (match.tick == 300) {
        showChallengeIntro(match);
    }
    if (match.tick == 560) {
        announceWave(match);
    }
    screen().updateIntro(dt);
    const int human = match.localPlayer & 1;
    const int opponentSide = 1 - human;
    if (match.units != nullptr) {
        for (GameObject* unit : match.units->units()) {
            if (unit->side != human || unit->physical == nullptr) {
                continue;
            }
            const b2Body* body = static_cast<const CompPhysical*>(unit->physical)->getBody();
            // Positions are 16.16 fixed point and 27.0 is 0x1B0000, one above the limit, so a unit
            // at exactly 27.0 goes too. It is only flagged here, which leaves the list unchanged
            // while it is walked.
            if (body != nullptr && body->GetPosition().x.raw() > DEFENSE_FIELD_END) {
                unit->flags |= GameObject::FLAG_REMOVE;
            }
        }
    }
    // A finished wave holds the next one back until the opponent's side is empty; a null unit list
    // counts as empty. From m_wave 2 the step gives 3, which is not announced and ends the match
    // below.
    if (m_waveFinished != 0) {
        if ((match.units != nullptr && match.units->countSide(opponentSide) != 0) || match.state == Match::FINISHED) {
            return;
        }
        if (m_wave < WAVES) {
            m_wave += 1;
            m_waveTicks = 0;
            m_waveFinished = 0;
            if (m_wave < WAVES) {
                announceWave(match);
            }
        }
    }
    if (m_wave == WAVES) {
        match.endMatch();
    }
}

void ChallengeDefense::writeState(b2StateStream& stream) const
{
    stream.WriteInt32(m_waveTicks);
    stream.WriteInt32(m_waveFinished);
    stream.WriteInt32(m_wave);
}

void ChallengeDefense::readState(b2StateStream& stream)
{
    const int32_t ticks = stream.ReadInt32();
    const int32_t finished = stream.ReadInt32();
    const int32_t wave = stream.ReadInt32();
    // All three values are read before one is stored, so a bad stream leaves the mode as it was.
    // WAVES itself is valid: it is the index after the last wave.
    if (stream.HasFailed() || wave < 0 || wave > WAVES) {
        stream.SetFailed();
        return;
    }
    m_waveTicks = ticks;
    m_waveFinished = finished != 0 ? 1 : 0;
    m_wave = wave;
}

int ChallengeDefense::getMode() const
{
    return 6;
}

void ChallengeDefense::setupPlayer(Match& match, int32_t, int, MatchPlayer& player)
{
    player.deck.dealHand(match.random);
    screen().hideIntroCards();
}

void ChallengeDefense::onCountdownStart(Match& match)
{
    const int opponentIndex = (1 - match.localPlayer) & 3;
    if (match.world != nullptr) {
        // The opponent's sling and drop bounds move out with its base.
        const float sign = (opponentIndex & 1) != 0 ? 1.0f : -1.0f;
        // With localPlayer 0 the opponent is 1, so settings 17 and 19 get 32.5 and 33.5; with
        // localPlayer 1, settings 16 and 18 get the negatives.
        match.world->settings().setFloat(16 + (opponentIndex & 1), 32.5f * sign);
        match.world->settings().setFloat(18 + (opponentIndex & 1), 33.5f * sign);
    }
    screen().hidePlayerMarker(opponentIndex);
    screen().hideTurnMarkers();
}

int32_t ChallengeDefense::adjustResultScore(int playerIndex, int32_t score, int32_t otherScore) const
{
    if (m_match == nullptr || playerIndex != (m_match->localPlayer & 3)) {
        return score;
    }
    // The local player's own score plays no part: 0 against 2 still gives 3.
    return otherScore == 3 ? 0 : 3;
}

void ChallengeDefense::countWaveTick()
{
    m_waveTicks = WrapInt::add(m_waveTicks, 1);
}

void ChallengeDefense::setWaveFinished()
{
    m_waveFinished = 1;
}

void ChallengeDefense::onLevelObject(GameObject* object)
{
    if (object == nullptr) {
        return;
    }
    const std::string& name = object->name;
    for (const char* prefix : {"TOWER1", "TONGUE1", "LEADER1", "BOW1"}) {
        if (defenseNameStarts(name, prefix)) {
            object->initialTransform.position[0] += 30.0f;
            return;
        }
    }
}

} // namespace kv
