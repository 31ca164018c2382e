/*
 * Supplies the ordinary match's rules as overridable defaults and makes the mode object for a
 * match. Match::prepareLevel calls setup first for the mana rates, then setupPlayer for each hand
 * and setupScores for the item meter. The last two work with match.random, so swapping them can
 * change what a given seed produces. Most of the later hooks do nothing here, which lets a mode
 * override just the moments it cares about.
 */
#include "battle/match/Challenge.h"

#include "battle/match/Match.h"
#include "battle/match/MatchPlayer.h"
#include "battle/modes/ChallengeAttack.h"
#include "battle/modes/ChallengeBlastBombs.h"
#include "battle/modes/ChallengeDefense.h"
#include "battle/modes/ChallengeSpTraining.h"
#include "battle/modes/ChallengeTutorialBattle0.h"
#include "battle/modes/ChallengeTutorialBattle1.h"
#include "battle/modes/ChallengeTutorialBattle2.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/WrapInt.h"

namespace kv {

namespace {

// The fixed starting hands of the scripted opponents' battles.
struct ChallengeFixedHand {
    int32_t profile;
    int32_t hand[5];
    int32_t next[3];
};

// setupPlayer replaces hand[3] of the 110 row when card 44 is not in the deck, so 44 has to stay
// at that position.
constexpr ChallengeFixedHand CHALLENGE_FIXED_HANDS[] = {
    {1, {23, 2, 19, 0, 64}, {-1, -1, -1}},
    {10, {2, 19, 7, 0, 23}, {64, -1, -1}},
    {20, {2, 1, 19, 7, 0}, {23, 64, -1}},
    {110, {2, 1, 19, 44, 56}, {23, 7, 10}},
};

} // namespace

Challenge::~Challenge() = default;

int Challenge::setup(Match& match, int32_t aiProfile)
{
    const int32_t add = BattleConfig::getManaAddPerTick();
    int32_t bonus = 0;
    // Integer division drops the remainder: with add = 90 the bonus is 60, 45, 30 or 22 for
    // profiles 1, 10, 20 and 30, and 0 for others.
    switch (aiProfile) {
    case 1:
        // Multiplying first keeps precision: add = 5 gives 10 / 3 = 3, while dividing first would
        // give 2.
        bonus = WrapInt::mul(2, add) / 3;
        break;
    case 10:
        bonus = add / 2;
        break;
    case 20:
        bonus = add / 3;
        break;
    case 30:
        bonus = add / 4;
        break;
    default:
        break;
    }
    match.manaPerTick = WrapInt::add(add, bonus);
    match.extraManaPerTick = BattleConfig::getManaExtraAddPerTick();
    return bonus;
}

void Challenge::onStop(Match&) {}
void Challenge::update(Match&, float) {}
void Challenge::tick(Match&) {}
void Challenge::writeState(b2StateStream&) const {}
void Challenge::readState(b2StateStream&) {}

int Challenge::getMode() const
{
    return 0;
}

bool Challenge::isIntroDone(const Match&) const
{
    return true;
}

void Challenge::setupPlayer(Match& match, int32_t aiProfile, int, MatchPlayer& player)
{
    // The player index is ignored, so both sides of a battle against a listed profile start from
    // the same fixed hand.
    for (const ChallengeFixedHand& fixed : CHALLENGE_FIXED_HANDS) {
        if (fixed.profile != aiProfile) {
            continue;
        }
        int32_t hand[5];
        for (int i = 0; i < 5; ++i) {
            hand[i] = fixed.hand[i];
        }
        if (aiProfile == 110 && player.deck.findCard(44) == nullptr) {
            hand[3] = 0;
        }
        player.deck.setHand(hand, fixed.next, 3, match.random);
        // Leaving here keeps dealHand from replacing the fixed hand.
        return;
    }
    player.deck.dealHand(match.random);
}

void Challenge::setupScores(Match& match, int32_t aiProfile, int32_t levelSum, int32_t healthSum)
{
    match.meterThreshold = WrapInt::mul(2, healthSum);
    // levelSum adds the two teams' levels, so halving it gives their average rounded down: levels
    // 4 and 7 give 5.
    match.meterItemParam = match.settings.flatLevels != 0 ? 127 : levelSum / 2;
    match.meterProgress = 0;
    // Drawn before the profile checks, even when the item is then replaced or the meter is off.
    // Moving the draw could shift later results of match.random.
    match.meterItem = BattleConfig::drawItem(match.level, match.random, match.mode == 1 || match.mode == 2);
    if (aiProfile >= 0) {
        // Asks the virtual isMeterActive, so a mode can switch the meter off by overriding that
        // alone. A profile of -1 skips this block and keeps the meter on.
        if (!isMeterActive(match, aiProfile)) {
            match.meterProgress = Match::METER_OFF;
        } else if (aiProfile == 30) {
            match.meterThreshold = healthSum;
            match.meterItem = 2;
        }
    }
}

bool Challenge::isMeterActive(const Match&, int32_t aiProfile) const
{
    return aiProfile != 1 && aiProfile != 10 && aiProfile != 20;
}

bool Challenge::keepsCardSelected() const
{
    return false;
}

bool Challenge::hasTimeLimit() const
{
    return true;
}

float Challenge::getHudIntroTime() const
{
    return 0.0f;
}

bool Challenge::animatesCardDeal() const
{
    return true;
}

bool Challenge::hasObjectivePanel(int32_t) const
{
    return false;
}

void Challenge::onTouchDown(int, float, float, float) {}

// A draw and a win share text 612 and differ just in colour; a loss has its own text, 615.
ResultBanner Challenge::getResultBanner(int32_t ownScore, int32_t otherScore) const
{
    ResultBanner banner;
    if (ownScore < otherScore) {
        banner = {615, {0.38431373f, 0.74117649f, 1.0f, 1.0f}};
    } else if (ownScore == otherScore) {
        banner = {612, {1.0f, 0.79607844f, 0.0f, 1.0f}};
    } else {
        banner = {612, {0.96078432f, 0.29411766f, 0.09803922f, 1.0f}};
    }
    return banner;
}

void Challenge::onCountdownStart(Match&) {}
void Challenge::onUnitDied(Match&, GameObject*, GameObject*) {}
void Challenge::onTowerDestroyed(Match&, int, int) {}
void Challenge::onUnitLaunched(Match&, int, int, int, const AimWindow&) {}
void Challenge::onUnitScored(Match&, GameObject*, int, int) {}

int32_t Challenge::adjustResultScore(int, int32_t score, int32_t) const
{
    return score;
}

void Challenge::countWaveTick() {}
void Challenge::setWaveFinished() {}

void Challenge::onLevelObject(GameObject*) {}

int Challenge2v2Default::setup(Match& match, int32_t aiProfile)
{
    // The base must run first, because the lines below scale the rates it has just written. A rate
    // of 10 becomes 850 / 100 = 8. The returned bonus stays unscaled.
    const int bonus = Challenge::setup(match, aiProfile);
    match.manaPerTick = WrapInt::mul(match.manaPerTick, 85) / 100;
    match.extraManaPerTick = WrapInt::mul(match.extraManaPerTick, 85) / 100;
    return bonus;
}

int Challenge2v2Default::getMode() const
{
    return 8;
}

// The caller owns the new object; Match deletes it in stop, or in prepareLevel before making the
// next one.
Challenge* createChallenge(int mode)
{
    switch (mode) {
    case 1:
        return new ChallengeBlastBombs();
    case 2:
        return new ChallengeSpTraining();
    case 3:
        return new ChallengeTutorialBattle0();
    case 4:
        return new ChallengeTutorialBattle1();
    case 5:
        return new ChallengeTutorialBattle2();
    case 6:
        return new ChallengeDefense();
    case 7:
        return new ChallengeAttack();
    case 8:
        return new Challenge2v2Default();
    default:
        return new Challenge();
    }
}

// The results are ids for createChallenge, so the two switches have to agree.
int challengeModeForAiProfile(int32_t aiProfile)
{
    switch (aiProfile) {
    case 100:
        return 3;
    case 105:
        return 4;
    case 110:
        return 5;
    default:
        return 0;
    }
}

} // namespace kv
