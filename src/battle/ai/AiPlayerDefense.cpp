/*
 * Plays a wave as a budget of cards. startWave turns the wave number and attackMode into a card
 * count and two caps, and think spends it one card at a time, drawing at random from the deck and
 * redrawing cards that break the limits. Until startWave has run, cardsLeft is 0 and think only
 * lets time pass. The wave counters go through the state stream, so a restored brain continues
 * mid-wave.
 */
#include "battle/ai/AiPlayerDefense.h"

#include "battle/ai/AiCardLists.h"
#include "battle/ai/AiPlayerAttack.h"
#include "battle/match/Challenge.h"
#include "battle/match/Match.h"
#include "foundation/util/WrapInt.h"
#include "physics/common/b2StateStream.h"

namespace kv {

namespace {

constexpr int kDefenseChallengeMode = 6;
constexpr int kDefenseMaxRedraws = 100;

} // namespace

AiPlayerDefense::AiPlayerDefense(int playerSide, int32_t difficulty, uint32_t seed, int32_t aiKind)
    : AiPlayer(playerSide)
{
    attackMode = difficulty;
    kind = aiKind;
    random.setSeed(seed);
    clearWave();
}

void AiPlayerDefense::clearWave()
{
    cardsLeft = 0;
    threatCount = 0;
    threatStreak = 0;
    swarmCount = 0;
    swarmLimit = 0;
    threatLimit = 0;
    lastCard = -1;
}

// Keeps attackMode, kind and the random sequence from the constructor. The rating argument is
// ignored because think reads the player's own.
void AiPlayerDefense::reset(Match&, int32_t)
{
    clearWave();
    mode = 7;
    deckChoice = 2;
}

void AiPlayerDefense::writeExtension(b2StateStream& stream) const
{
    AiPlayer::writeExtension(stream);
    // readExtension assigns these by position, so both lists must change together.
    for (const int32_t word : {cardsLeft, threatCount, threatStreak, swarmCount, swarmLimit, threatLimit, lastCard}) {
        stream.WriteInt32(word);
    }
}

bool AiPlayerDefense::readExtension(b2StateStream& stream)
{
    if (!AiPlayer::readExtension(stream)) {
        return false;
    }
    int32_t words[7];
    for (int32_t& word : words) {
        word = stream.ReadInt32();
    }
    // The words are checked before any is assigned, so a short stream leaves the wave counters as
    // they were.
    if (stream.HasFailed()) {
        return false;
    }
    cardsLeft = words[0];
    threatCount = words[1];
    threatStreak = words[2];
    swarmCount = words[3];
    swarmLimit = words[4];
    threatLimit = words[5];
    lastCard = words[6];
    return true;
}

// Wave 3 in mode 1 gives m = 9 * 20 = 180: 18 cards, threat limit 6, swarm limit 3. Wave 0 in mode
// 0 gives m = 25: 2 cards and both limits 0.
void AiPlayerDefense::startWave(int32_t wave)
{
    const int32_t perWave = attackMode == 0 ? 5 : (attackMode == 1 ? 9 : 13);
    const int32_t m = WrapInt::mul(perWave, WrapInt::add(WrapInt::mul(wave, 5), 5));
    cardsLeft = m / 10;
    threatLimit = m / 30;
    swarmLimit = m / 50;
    threatCount = 0;
    threatStreak = 0;
    swarmCount = 0;
}

void AiPlayerDefense::think(Match& match, AiDecision& decision, float)
{
    decision.live = true;
    if (match.challenge != nullptr && match.challenge->getMode() == kDefenseChallengeMode) {
        // Counted before the pacing check, so waiting ticks count too.
        match.challenge->countWaveTick();
    }
    const MatchPlayer& player = match.players[side];
    const int32_t e = AiPlayerAttack::paceStep(player.rating);
    const int32_t period = 250 - e * 180 / 1000;
    // With e = 500 the period is 160 ticks; mode 1 shortens it to 120 and mode 2 to 80.
    const int32_t reduction = attackMode == 1 ? period / 4 : (attackMode == 2 ? period / 2 : 0);
    if (ticksSinceCard < period - reduction || standingKeyObjects(match) == 0 || cardsLeft <= 0) {
        ticksSinceCard = WrapInt::add(ticksSinceCard, 1);
        return;
    }
    const int32_t n = player.deck.count;
    const auto draw = [&]() {
        const uint32_t index = random.rand(n);
        // An empty deck still takes its draw, so the sequence stays the same.
        return n > 0 && n <= MatchDeck::CARD_COUNT ? player.deck.cards[index].unit : -1;
    };
    int32_t unit = draw();
    if (unit < 0) {
        return;
    }
    // The cap ends the loop when no card can pass, as in a deck of one repeated card; the last
    // draw is then played anyway.
    const auto redraw = [&](auto&& again) {
        for (int i = 0; i < kDefenseMaxRedraws && again(unit); ++i) {
            unit = draw();
        }
    };
    redraw([&](int32_t u) {
        // Both conditions must hold, so threats past the limit still pass until three have come in
        // a row.
        return u == lastCard || (aicards::threats.contains(u) && threatCount >= threatLimit && threatStreak >= 3);
    });
    redraw([&](int32_t u) { return u == lastCard || (aicards::swarms.contains(u) && swarmCount >= swarmLimit); });
    if (cardsLeft <= 2) {
        redraw([&](int32_t u) { return u == lastCard || aicards::threats.contains(u); });
    }
    scanBoard(match);
    playCard(match, unit, 1, false, 127, 10.0f, 4.0f);
    lastCard = unit;
    if (aicards::threats.contains(unit)) {
        threatCount += 1;
        threatStreak += 1;
    } else {
        threatStreak = 0;
        if (aicards::swarms.contains(unit)) {
            swarmCount += 1;
        }
    }
    cardsLeft -= 1;
    // Reached once per wave, when the last card is played, since the check above stops think at 0
    // cards.
    if (cardsLeft == 0 && match.challenge != nullptr) {
        match.challenge->setWaveFinished();
    }
}

} // namespace kv
