#pragma once

#include "foundation/battleconfig/BattleRandom.h"

#include <cstdint>

class b2StateStream;

namespace kv {

class Match;

// What an opponent decided in one think: kind 0 nothing, 1 a launch, 2 an
// emote, 3 a scripted launch; then up to six values.
struct AiDecision {
    int32_t kind = 0;
    int32_t value = -1;
    int32_t acting = 1;
    int32_t values[6] = {0, 0, 0, 0, 0, 0};
};

// The base of the built-in opponents: its side, two parameters, its own
// generator and think counter. This base never acts; the opponents that
// play derive from it and are made by createAiPlayer.
class AiPlayer {
public:
    AiPlayer(int playerIndex, int32_t paramA, int32_t paramB, uint32_t seed, int32_t profile);
    virtual ~AiPlayer();

    virtual void reset();
    virtual void think(Match& match, AiDecision& decision, float dt);
    virtual void writeState(b2StateStream& stream) const;
    virtual void readState(b2StateStream& stream);
    virtual void onTutorialEvent(int event);

    int32_t getProfile() const { return m_profile; }
    int playerIndex() const { return m_playerIndex; }
    BattleRandom& random() { return m_random; }

    int32_t planValue = 0; // set by the challenges

protected:
    int m_playerIndex;
    int32_t m_paramA;
    int32_t m_paramB;
    int32_t m_profile;
    int32_t m_thinkCount = 0;
    BattleRandom m_random;
};

// Kind 3 attacker, 2 defender, 1 bomber, other the default opponent. The
// opponents are not built yet: every kind gives the idle base.
AiPlayer* createAiPlayer(Match& match, int playerIndex, int kind, int32_t paramA, int32_t paramB, uint32_t seed,
                         int32_t profile);

} // namespace kv
