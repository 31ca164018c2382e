/*
 * Runs a challenge in which the local player attacks with a limited stock of cards. setupPlayer
 * deals the hand and assignCardCounts derives each card's uses from tower damage and role. Each
 * tick then sums the uses left and ends the match once neither stock nor units remain. That sum is
 * kept in m_cardsRemaining and m_unlimited, which the result banner reads later and the state
 * stream carries.
 */
#include "battle/modes/ChallengeAttack.h"

#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/modes/ModeScreen.h"
#include "battle/objects/GameObject.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/util/WrapInt.h"
#include "physics/common/b2StateStream.h"

#include <vector>

namespace kv {

namespace {

struct AttackMember {
    int index;
    int32_t count;
    int32_t power;
};

constexpr int32_t ATTACK_BUDGET = 143360000; // 35000 x 4096
// Rounds of role 0 before a deck whose cards deal no tower damage stops.
constexpr int32_t ATTACK_MAX_ROUNDS = 1000;

void attackRounds(std::vector<AttackMember>& group, int32_t left)
{
    // With no members left would never fall, and the loop below would not end.
    if (group.empty()) {
        return;
    }
    const int32_t size = static_cast<int32_t>(group.size());
    while (left > 0) {
        for (AttackMember& m : group) {
            // Whole rounds keep all members equal, so the total rounds up: 5 uses over 2 cards
            // take 3 rounds and hand out 6.
            m.count += 1;
        }
        left -= size;
    }
}

} // namespace

int ChallengeAttack::setup(Match& match, int32_t)
{
    setupOpponentRules(match);
    m_cardsRemaining = 0;
    m_unlimited = false;
    return 0;
}

void ChallengeAttack::update(Match& match, float dt)
{
    if (match.tick == 300) {
        showChallengeIntro(match);
    }
    screen().updateIntro(dt);
}

void ChallengeAttack::tick(Match& match)
{
    const int human = match.localPlayer & 3;
    const MatchDeck& deck = match.players[human].deck;
    int32_t sum = 0;
    m_unlimited = false;
    for (const MatchDeck::Card& card : deck.cards) {
        if (card.unit < 0) {
            continue;
        }
        // A negative stock marks a card without a limit, which keeps the match from ending for
        // lack of cards.
        if (card.usesLeft < 0) {
            m_unlimited = true;
        } else {
            sum = WrapInt::add(sum, card.usesLeft);
        }
    }
    m_cardsRemaining = sum;
    if ((sum > 0 || m_unlimited) && deck.count > 0) {
        return;
    }
    // The last units may still score, so the match goes on until the player's side has none. The
    // low bit of the player index is the side.
    if (match.units != nullptr && match.units->countSide(human & 1) != 0) {
        return;
    }
    match.endMatch();
}

void ChallengeAttack::writeState(b2StateStream& stream) const
{
    stream.WriteInt32(m_cardsRemaining);
    stream.WriteBool(m_unlimited);
}

void ChallengeAttack::readState(b2StateStream& stream)
{
    m_cardsRemaining = stream.ReadInt32();
    m_unlimited = stream.ReadBool();
}

int ChallengeAttack::getMode() const
{
    return 7;
}

void ChallengeAttack::setupPlayer(Match& match, int32_t, int playerIndex, MatchPlayer& player)
{
    player.deck.dealHand(match.random);
    if (playerIndex == (match.localPlayer & 3)) {
        assignCardCounts(player.deck, match.settings.aiParamA);
    }
    screen().hideIntroCards();
}

void ChallengeAttack::assignCardCounts(MatchDeck& deck, int32_t difficulty)
{
    std::vector<AttackMember> roles[4];
    for (int i = 0; i < MatchDeck::CARD_COUNT; ++i) {
        const MatchDeck::Card& card = deck.cards[i];
        if (card.unit < 0) {
            continue;
        }
        const UnitConfig& unit = BattleConfig::getUnit(card.unit);
        if (unit.m_role < 0 || unit.m_role > 3) {
            continue;
        }
        const int32_t damage = BattleConfig::getUnitLevelStats(card.unit, card.level).m_damageTower;
        roles[unit.m_role].push_back({i, 0, WrapInt::mul(damage, unit.m_spawnCount)});
    }
    // Without a role 0 card there is no measure for the others, so usesLeft stays untouched on
    // each card.
    if (roles[0].empty()) {
        return;
    }
    int32_t budget = ATTACK_BUDGET;
    int32_t total = 0;
    // Each round gives one use to each role 0 card and takes its damage from the budget. A single
    // card of power 4096000 gets 35 rounds; roles 1 and 3 then share out 17 uses each.
    for (int32_t round = 0; round < ATTACK_MAX_ROUNDS && budget > 0; ++round) {
        for (AttackMember& m : roles[0]) {
            m.count += 1;
            budget = WrapInt::sub(budget, m.power);
        }
        total += static_cast<int32_t>(roles[0].size());
    }
    const int32_t half = total / 2;
    if (total > 1) {
        attackRounds(roles[1], half);
        attackRounds(roles[3], half);
    }
    attackRounds(roles[2], 5);
    // Difficulty 0, 1 and 2 give factors of 3, 2.5 and 2 once divided by 30, so a count of 35
    // becomes 105, 87 or 70.
    const int32_t scale = 90 - 15 * difficulty;
    for (const std::vector<AttackMember>& group : roles) {
        for (const AttackMember& m : group) {
            deck.cards[m.index].usesLeft = WrapInt::mul(m.count, scale) / 30;
        }
    }
}

ResultBanner ChallengeAttack::getResultBanner(int32_t ownScore, int32_t otherScore) const
{
    // Tells a player who ran out of cards from one who scored nothing with stock left; they get
    // different banner numbers.
    const bool outOfCards = m_cardsRemaining == 0 && !m_unlimited;
    if ((ownScore < 3 && outOfCards) || ownScore == 0) {
        return {ownScore < 3 && outOfCards ? 613 : 614, {0.961f, 0.294f, 0.098f, 1.0f}};
    }
    return Challenge::getResultBanner(ownScore, otherScore);
}

void ChallengeAttack::onCountdownStart(Match&)
{
    screen().hideTurnMarkers();
}

int32_t ChallengeAttack::adjustResultScore(int playerIndex, int32_t score, int32_t) const
{
    if (m_match == nullptr || playerIndex != (m_match->localPlayer & 3)) {
        return score;
    }
    // All or nothing for the local player: 1 or 2 becomes 0. Other players keep their score.
    return score == 3 ? 3 : 0;
}

} // namespace kv
