/*
 * A computer player that makes no moves: each think counts the call and answers with decision kind
 * 0. The saved state is empty on both sides, so writing and reading stay in step.
 */
#include "battle/match/AiPlayer.h"

namespace kv {

AiPlayer::AiPlayer(int playerIndex, int32_t paramA, int32_t paramB, uint32_t seed, int32_t profile)
    : m_playerIndex(playerIndex), m_paramA(paramA), m_paramB(paramB), m_profile(profile)
{
    m_random.setSeed(seed);
}

AiPlayer::~AiPlayer() = default;

void AiPlayer::reset()
{
    m_thinkCount = 0;
}

void AiPlayer::think(Match&, AiDecision& decision, float)
{
    ++m_thinkCount;
    decision.kind = 0;
}

void AiPlayer::writeState(b2StateStream&) const {}
void AiPlayer::readState(b2StateStream&) {}
void AiPlayer::onTutorialEvent(int) {}

AiPlayer* createAiPlayer(Match&, int playerIndex, int, int32_t paramA, int32_t paramB, uint32_t seed, int32_t profile)
{
    // The caller takes over the new object.
    return new AiPlayer(playerIndex, paramA, paramB, seed, profile);
}

} // namespace kv
