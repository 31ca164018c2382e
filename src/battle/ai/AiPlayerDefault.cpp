/*
 * Plays a side in one of two ways: scripted modes 1 to 6 drop fixed units by step counters, while
 * mode 7 weighs health, mana and the census in decide. reset picks the mode and fills the deck,
 * and think then drives the chosen path each tick after an opening pause. In decide, a chosen card
 * becomes a plan for a later call, and emotes or waiting plans can take a call before a new card
 * is chosen. suggest runs the same decide on a separate adviser kept in the match. Both paths draw
 * from the shared generator, so the order and number of draws are part of the behaviour.
 */
#include "battle/ai/AiPlayerDefault.h"

#include "battle/ai/AiCardLists.h"
#include "battle/ai/BattleHome.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorldListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/localisation/Localization.h"
#include "foundation/util/WrapInt.h"
#include "physics/common/b2Fixed.h"
#include "physics/common/b2StateStream.h"

#include <cmath>
#include <cstdint>

namespace kv {

namespace {

constexpr int kDefaultDeckSize = 8;
// Draws a deck fill may make before it takes the remaining candidates in order.
constexpr int kDefaultDeckDraws = 1000;
// Candidate buffer size. The collection is added before the opposing deck, so a collection that
// fills all 100 entries leaves no room for that deck.
constexpr int kDefaultMaxCandidates = 100;

bool defaultInHand(const MatchPlayer& player, int32_t unitType)
{
    return player.deck.findVisibleHandSlot(unitType) >= 0;
}

// A match without a unit list counts as having no such unit.
bool defaultUnitPresent(const Match& match, int32_t unitType)
{
    return match.units != nullptr && match.units->findByUnitType(unitType) != nullptr;
}

// Fills up to eight entries from the candidates (packed unit + level << 16),
// never the same unit type twice: random draws first, then, should the
// draws run out, the first unused candidates in order.
void defaultFillDeck(BattleRandom& random, const int32_t* candidates, int count, int32_t deck[kDefaultDeckSize])
{
    // Entries still at -1 afterwards are empty slots, left when there are fewer than eight
    // distinct types.
    for (int i = 0; i < kDefaultDeckSize; ++i) {
        deck[i] = -1;
    }
    // Only the low 16 bits are compared, so one unit at two levels is a single type. Candidates of
    // types 3, 3 and 7 give two, and the target below becomes 2; without that limit the draw loop
    // would use up all its draws looking for a third.
    int distinct = 0;
    for (int i = 0; i < count; ++i) {
        bool seen = false;
        for (int j = 0; j < i && !seen; ++j) {
            seen = (candidates[j] & 0xFFFF) == (candidates[i] & 0xFFFF);
        }
        distinct += seen ? 0 : 1;
    }
    const int target = distinct < kDefaultDeckSize ? distinct : kDefaultDeckSize;
    const auto taken = [&](int32_t entry, int filled) {
        for (int j = 0; j < filled; ++j) {
            if ((deck[j] & 0xFFFF) == (entry & 0xFFFF)) {
                return true;
            }
        }
        return false;
    };
    int filled = 0;
    // A rejected duplicate still uses a draw. With no candidates the target is 0, so neither the
    // generator nor the list is touched.
    for (int draws = 0; filled < target && draws < kDefaultDeckDraws; ++draws) {
        const int32_t entry = candidates[random.rand(count)];
        if (!taken(entry, filled)) {
            deck[filled++] = entry;
        }
    }
    for (int i = 0; i < count && filled < target; ++i) {
        if (!taken(candidates[i], filled)) {
            deck[filled++] = candidates[i];
        }
    }
}

} // namespace

AiPlayerDefault::AiPlayerDefault(Match& match, int playerSide, uint32_t seed, int32_t aiProfile) : AiPlayer(playerSide)
{
    resetIdentity();
    handSlot = -1;
    profile = aiProfile;
    // A fixed starting seed; suggest sets its own on the adviser right after construction.
    random.setSeed(0xFFFFFFFFu);
    (void)seed; // the factory seeds the C generator with it
    // Comes after resetIdentity, which would overwrite the rating, level and attack mode read
    // here.
    readOpponent(match);
}

void AiPlayerDefault::readOpponent(const Match& match)
{
    const MatchPlayer& opponent = match.players[(side + 1) % 2];
    // Rounded down to a multiple of 50: 1234 becomes 1200.
    rating = opponent.secondValue / 50 * 50;
    displayLevel = opponent.level;
    // Mode 3 needs both of the opposing player's values below 250 and no profile; decide then
    // starts later and may double its waits.
    attackMode = getProfile() == -1 && opponent.rating < 250 && opponent.secondValue < 250 ? 3 : 1;
}

void AiPlayerDefault::resetIdentity()
{
    name = Localization::getText("TID_NPC_1");
    clanName = "Korvane Bots";
    rating = 100;
    displayLevel = 0;
    mode = 1;
    deckChoice = 1;
    attackMode = 1;
    kind = 0;
}

// The four scripted profiles replace the mode and the rating set before the call. Other profiles
// keep both and get only a name picked by rating.
void AiPlayerDefault::applyProfile()
{
    int32_t textIndex = 421;
    switch (profile) {
    case 1:
        mode = 2;
        rating = 30;
        textIndex = 421;
        break;
    case 10:
        mode = 3;
        rating = 55;
        textIndex = 422;
        break;
    case 20:
        mode = 4;
        rating = 80;
        textIndex = 423;
        break;
    case 30:
        mode = 5;
        rating = 125;
        textIndex = 424;
        break;
    default:
        if (rating >= 3300) {
            textIndex = 452;
        } else if (rating >= 1) {
            // One text per hundred points: 1234 gives 421 + 11 = 432. Ratings 1 to 199 share 421,
            // since the division truncates toward zero, and 3299 reaches 452, the same text as the
            // branch above.
            textIndex = 421 + (rating - 100) / 100;
        }
        break;
    }
    name = Localization::getTextByIndex(textIndex).c_str();
}

// The order matters: resetIdentity restores defaults, readOpponent overlays the opposing player's
// values, the override replaces the rating, and applyProfile comes last so that it can name the
// opponent by the final rating or switch to a script.
void AiPlayerDefault::reset(Match& match, int32_t ratingOverride)
{
    handSlot = -1;
    thinkTicks = 0;
    scriptStep = 0;
    usedMask = 0;
    emoteInterval = 0;
    reactionEmote = 0;
    quickCard = false;
    // -1 tells decide that the opening schedule has not been drawn yet.
    nextPlayTick = -1;
    // Far enough back that the minimum gap between plays cannot hold up the first one.
    lastPlayTick = -10000;
    oppValueSnap = -1;
    ownValueSnap = -1;
    // INT32_MAX stands for no emote scheduled, as the tick does not get that far.
    nextEmoteTick = INT32_MAX;
    reactionTick = INT32_MAX;
    resetIdentity();
    ticksSinceCard = 0;
    clearCensus();
    plannedPlays.clear();
    readOpponent(match);
    // Taken now so that the first health comparison measures from the start of the battle.
    oppValueSnap = match.teams[1 - team()].health;
    ownValueSnap = match.teams[team()].health;
    if (ratingOverride >= 0) {
        rating = ratingOverride;
    }
    // The default is the deciding mode; it is set before applyProfile because a scripted profile
    // must be able to replace it.
    mode = 7;
    deckChoice = 2;
    applyProfile();
    int32_t deck[kDefaultDeckSize];
    if (deckChoice == 2) {
        chooseDeckFromCollection(match, deck);
    } else if (deckChoice == 1) {
        chooseDeckRandom(deck);
    } else {
        for (int i = 0; i < kDefaultDeckSize; ++i) {
            deck[i] = i;
        }
    }
    match.players[side].deck.load(deck);
    for (uint8_t& c : cooldowns) {
        c = 0;
    }
}

// Reads the unit table up to the first entry that is not loaded, so later entries are not
// considered. A negative availability level excludes a unit, and the candidates carry level 0 in
// their upper bits.
void AiPlayerDefault::chooseDeckRandom(int32_t deck[8])
{
    int32_t candidates[UNIT_TYPES];
    int count = 0;
    for (int32_t u = 0; u < UNIT_TYPES; ++u) {
        const UnitConfig& unit = BattleConfig::getUnit(u);
        if (unit.m_loaded == 0) {
            break;
        }
        if (unit.m_availableAtLevel >= 0) {
            candidates[count++] = u;
        }
    }
    defaultFillDeck(random, candidates, count, deck);
}

// Pools the owned cards with the opposing player's deck. A type present in both can be drawn at
// either level, but defaultFillDeck lets it in once.
void AiPlayerDefault::chooseDeckFromCollection(const Match& match, int32_t deck[8])
{
    int32_t candidates[kDefaultMaxCandidates];
    int count = 0;
    const BattleHome& home = match.home();
    const int32_t owned = home.getOwnedCardCount();
    for (int32_t i = 0; i < owned && count < kDefaultMaxCandidates; ++i) {
        const BattleHome::OwnedCard card = home.getOwnedCard(i);
        if (card.unitType >= 0 && card.unitType < UNIT_TYPES) {
            // Unit 23 at level 3 packs to 23 + 3 * 65536 = 196631.
            candidates[count++] = WrapInt::add(card.unitType, WrapInt::shl(card.level, 16));
        }
    }
    const MatchDeck& opponent = match.players[(side + 1) % 2].deck;
    for (const MatchDeck::Card& card : opponent.cards) {
        if (card.unit >= 0 && card.unit < UNIT_TYPES && count < kDefaultMaxCandidates) {
            candidates[count++] = WrapInt::add(card.unit, WrapInt::shl(card.level, 16));
        }
    }
    defaultFillDeck(random, candidates, count, deck);
}

void AiPlayerDefault::writeShortState(b2StateStream& stream) const
{
    AiPlayer::writeShortState(stream);
    stream.WriteInt32(usedMask);
    stream.WriteInt32(thinkTicks);
}

// Both words are read into locals and stored only if the stream held them, so a record cut short
// here leaves these two fields as they were. The base fields have been read by then.
bool AiPlayerDefault::readShortState(b2StateStream& stream)
{
    if (!AiPlayer::readShortState(stream)) {
        return false;
    }
    const int32_t readMask = stream.ReadInt32();
    const int32_t readTicks = stream.ReadInt32();
    if (stream.HasFailed()) {
        return false;
    }
    usedMask = readMask;
    thinkTicks = readTicks;
    return true;
}

void AiPlayerDefault::writeExtension(b2StateStream& stream) const
{
    AiPlayer::writeExtension(stream);
    // readExtension assigns these words by position, so a change of order or count must be made in
    // both methods.
    for (const int32_t word : {profile, scriptStep, nextPlayTick, lastPlayTick, oppValueSnap, ownValueSnap,
                               nextEmoteTick, emoteInterval, reactionTick, reactionEmote}) {
        stream.WriteInt32(word);
    }
    stream.WriteBool(quickCard);
    for (const uint8_t c : cooldowns) {
        stream.WriteByte(c);
    }
}

bool AiPlayerDefault::readExtension(b2StateStream& stream)
{
    if (!AiPlayer::readExtension(stream)) {
        return false;
    }
    // Everything is read before the first field is stored; a failed read therefore leaves all of
    // this class's own extension fields unchanged.
    int32_t words[10];
    for (int32_t& word : words) {
        word = stream.ReadInt32();
    }
    const bool readQuick = stream.ReadBool();
    uint8_t readCooldowns[UNIT_TYPES];
    for (uint8_t& c : readCooldowns) {
        c = stream.ReadByte();
    }
    if (stream.HasFailed()) {
        return false;
    }
    profile = words[0];
    scriptStep = words[1];
    nextPlayTick = words[2];
    lastPlayTick = words[3];
    oppValueSnap = words[4];
    ownValueSnap = words[5];
    nextEmoteTick = words[6];
    emoteInterval = words[7];
    reactionTick = words[8];
    reactionEmote = words[9];
    quickCard = readQuick;
    for (int i = 0; i < UNIT_TYPES; ++i) {
        cooldowns[i] = readCooldowns[i];
    }
    return true;
}

// Step 100 is the value runMode4 and runMode5 wait for once a single key object stands. For
// profile 10 the script restarts with 300 of its 500 waiting ticks already counted, so the next
// action comes about 200 ticks later.
void AiPlayerDefault::onTutorialEvent(int32_t event)
{
    if ((profile == 20 || profile == 30) && event == 1) {
        scriptStep = 100;
        ticksSinceCard = 0;
    } else if (profile == 10 && event == 0) {
        scriptStep = 0;
        ticksSinceCard = 300;
    }
}

void AiPlayerDefault::think(Match& match, AiDecision& decision, float)
{
    if (profile >= 0) {
        match.listener().onTutorialEvent(profile, thinkTicks);
    }
    const int32_t before = thinkTicks;
    thinkTicks = WrapInt::add(thinkTicks, 1);
    // Counting from 0, the first 179 calls stop here and the 180th is the first to act. The
    // listener above is told of the tick even during this pause.
    if (before <= 178) {
        return;
    }
    if (mode >= 1 && mode <= 6) {
        runScript(match);
    } else if (mode == 7) {
        decision.live = true;
        // Scripts run each tick and keep their own counters, whereas decide runs once in 60 ticks.
        // Its chances, such as one in twenty, are per call and not per tick.
        if (match.tick % 60 == 0) {
            decide(match, decision);
        }
    }
}

// Measures along x only, from the own front tower, and returns the distance with the unit's
// position as raw 16.16 values. Neutral units count too, since only the own team is skipped. With
// nothing found the result is 10000000 and the position 0, 0, which decide takes as very far away.
float AiPlayerDefault::findNearestEnemy(const Match& match, int32_t& px, int32_t& py) const
{
    const float reference = static_cast<float>(match.getFrontTowerPosition(team()).x) * (1.0f / 65536.0f);
    float best = 10000000.0f;
    px = 0;
    py = 0;
    if (match.units == nullptr) {
        return best;
    }
    for (const GameObject* object : match.units->units()) {
        if (object->side == team()) {
            continue;
        }
        float x = 0.0f;
        float y = 0.0f;
        unitPlace(*object, x, y);
        const float d = std::fabs(x - reference);
        if (d < best) {
            best = d;
            px = b2Fixed::fromFloat(x).raw();
            py = b2Fixed::fromFloat(y).raw();
        }
    }
    return best;
}

// Returns a hand slot by trying card lists in falling priority; a list is consulted only while the
// earlier ones gave no visible card. The placement changes only for a corner answer (2) or the
// last resort (1). If nothing matches the result is 0, which decide uses as hand slot 0, and no
// random draw is made.
int AiPlayerDefault::chooseCard(const Match& match, bool counterMode, bool generalMode, bool allowLastResort,
                                int32_t& placement)
{
    const MatchPlayer& player = match.players[side];
    int candidates[64];
    int count = 0;
    const auto addList = [&](const AiCardList& list, bool cornerAnswer) {
        for (int i = 0; i < list.count && count < 64; ++i) {
            const int slot = player.deck.findVisibleHandSlot(list.units[i]);
            if (slot >= 0) {
                candidates[count++] = slot;
                if (cornerAnswer) {
                    placement = 2;
                }
            }
        }
    };
    // Record 0 is the whole field and record 1 is zone 0, so the corner test below looks at a
    // single zone.
    const auto threatCounted = [&](int record, bool withNeutral) {
        for (int i = 0; i < aicards::threats.count; ++i) {
            const int32_t u = aicards::threats.units[i];
            if (censusCount(record, ENEMY, u) != 0 || (withNeutral && censusCount(record, NEUTRAL, u) != 0)) {
                return true;
            }
        }
        return false;
    };
    if (counterMode && threatCounted(0, false)) {
        addList(aicards::counters, false);
    }
    if (count == 0 && counterMode) {
        addList(aicards::counterFallback, false);
    }
    // quickCard still describes the previous play here: after a threat card, corner answers are
    // preferred even when zone 0 holds no threat.
    if (count == 0 && generalMode && (quickCard || threatCounted(1, true))) {
        addList(aicards::cornerAnswers, true);
    }
    if (count == 0 && generalMode) {
        addList(aicards::general, false);
    }
    if (count == 0 && allowLastResort) {
        const int slot = player.deck.findVisibleHandSlot(aicards::kLastResort);
        if (slot < 0) {
            return 0;
        }
        candidates[count++] = slot;
        placement = 1;
    }
    if (count == 0) {
        return 0;
    }
    return candidates[random.rand(count)];
}

void AiPlayerDefault::playHandSlot(Match& match, int slot, int32_t placement, AiDecision& decision)
{
    const MatchPlayer& player = match.players[side];
    const int32_t unit = slot >= 0 && slot < 4 ? player.deck.hand[slot] : -1;
    if (unit < 0) {
        return;
    }
    handSlot = slot;
    // Planned for the next tick, so the card is not played in this call; a later decide finds it
    // through runPlannedPlays.
    planPlay(match, WrapInt::add(match.tick, 1), unit, placement, true, -1, 10.0f, 4.0f);
    // A suggestion has to describe the move now, so it reports the drop's base with the aim on the
    // same point. decide fits both into the unit's window afterwards.
    if (!decision.live) {
        decision.value = unit;
        decision.level = player.getCardLevel(unit);
        float bx = 0.0f;
        float by = 0.0f;
        getDropBase(match, side, placement, bx, by);
        decision.baseX = fixed(bx);
        decision.baseY = fixed(by);
        decision.aimX = decision.baseX;
        decision.aimY = decision.baseY;
        decision.kind = AiDecision::HAND_CARD;
    }
}

namespace {

// The decision's base and aim fitted into the unit's aiming window.
void defaultFitWindow(const Match& match, int side, AiDecision& decision)
{
    // For an emote the value is an emote id, which must not be looked up as a unit.
    if (decision.kind != AiDecision::CARD && decision.kind != AiDecision::HAND_CARD) {
        return;
    }
    if (decision.value < 0 || decision.value >= AiPlayer::UNIT_TYPES) {
        return;
    }
    AimWindow window{decision.baseX, decision.baseY, decision.aimX, decision.aimY};
    match.updateAimWindow(side, decision.value, window, 0);
    decision.baseX = window.anchorX;
    decision.baseY = window.anchorY;
    decision.aimX = window.dragX;
    decision.aimY = window.dragY;
}

void defaultEmote(AiDecision& decision, int32_t emote)
{
    decision.kind = AiDecision::EMOTE;
    decision.value = emote;
}

} // namespace

// Higher ratings shorten all three times down to a floor. Rating 400 gives 620, 1140 and 520
// ticks; rating 1000 gives 60, 690 and 50, the first and last being floors.
AiPlayerDefault::Pace AiPlayerDefault::paceFor(int32_t r)
{
    return {std::max<int32_t>(60, WrapInt::sub(1020, r)), std::max<int32_t>(120, WrapInt::sub(1440, WrapInt::mul(3, r) / 4)),
            std::max<int32_t>(50, WrapInt::sub(840, WrapInt::mul(4, r) / 5))};
}

// Works as a chain of early returns: finished match, due reaction, idle emote, no key objects,
// planned play, minimum gap, then the wait for nextPlayTick. Only a call that passes them all
// picks a new card. Moving a step changes which random draws are made and thus every later choice.
void AiPlayerDefault::decide(Match& match, AiDecision& decision)
{
    const int own = team();
    const int opp = 1 - own;
    const int32_t tick = match.tick;
    const int32_t r = paceRating >= 0 ? paceRating : match.players[(side + 1) % 2].rating;
    const bool aggressive = attackMode == 3;
    // In attack mode 3, being ahead on score doubles the gap and the waits.
    const int32_t mult = aggressive && match.teams[opp].score < match.teams[own].score ? 2 : 1;
    const Pace pace = paceFor(r);
    const int32_t waitBase = pace.waitBase;
    const int32_t randBase = pace.randBase;
    const int32_t minGap = pace.minGap;

    // Drawn once, in the opening. The first play is set for tick 420 to 719, or 960 to 1259 in
    // mode 3. If the first call comes at tick 420 or later, nextPlayTick stays -1 and there is no
    // opening wait.
    if (tick < 420 && nextPlayTick == -1) {
        nextPlayTick = WrapInt::add(static_cast<int32_t>(random.rand(300)), aggressive ? 960 : 420);
        oppValueSnap = match.teams[opp].health;
        ownValueSnap = match.teams[own].health;
        emoteInterval = WrapInt::add(static_cast<int32_t>(random.rand(24000)), 300);
        const uint32_t x = random.rand(10);
        // Not plain means a rating of 128 to 140, or one chance in ten above 100; the first emote
        // then comes at tick 420 to 599 instead of being spread over the whole interval.
        const bool plain = (r < 128 || r > 140) && (r <= 100 || x != 0);
        const int32_t limit = plain ? emoteInterval : 180;
        nextEmoteTick = WrapInt::add(static_cast<int32_t>(random.rand(limit)), 420);
    }
    if (match.state == Match::FINISHED) {
        if (random.rand(8) == 0) {
            defaultEmote(decision, 16);
        }
        return;
    }
    // Saved before the snapshot is overwritten, since the loss since the last call is measured
    // against it.
    const int32_t previous = ownValueSnap;
    oppValueSnap = match.teams[opp].health;
    ownValueSnap = match.teams[own].health;
    if (reactionTick <= tick) {
        defaultEmote(decision, reactionEmote);
        reactionTick = INT32_MAX;
        return;
    }
    // Needs a loss of an eighth of full health since the last call: with a maximum of 4000, a fall
    // from 3000 to 2500 or less. The draw is made only after such a loss, and the emote follows 90
    // to 269 ticks later.
    if (int64_t{ownValueSnap} <= int64_t{previous} - match.teams[own].maxHealth / 8 && random.rand(20) == 0) {
        reactionTick = WrapInt::add(WrapInt::add(tick, static_cast<int32_t>(random.rand(180))), 90);
        reactionEmote = random.rand(2) != 0 ? 1 : 3;
    }
    if (tick >= nextEmoteTick) {
        nextEmoteTick = WrapInt::add(WrapInt::add(tick, static_cast<int32_t>(random.rand(emoteInterval))), 300);
        if (tick < 720) {
            defaultEmote(decision, random.rand(2) != 0 ? 12 : 11);
        } else {
            static constexpr int32_t kIdleEmotes[8] = {4, 4, 4, 0, 0, 5, 13, 10};
            defaultEmote(decision, kIdleEmotes[random.rand(8)]);
        }
        return;
    }
    if (standingKeyObjects(match) == 0) {
        return;
    }
    if (runPlannedPlays(match, decision)) {
        defaultFitWindow(match, side, decision);
        return;
    }
    // Rating 400 keeps 520 ticks between plays, or 1040 when doubled. The 64-bit sum cannot
    // overflow.
    if (int64_t{tick} < int64_t{lastPlayTick} + int64_t{minGap} * mult) {
        return;
    }
    int32_t px = 0;
    int32_t py = 0;
    const float dist = findNearestEnemy(match, px, py);
    const int32_t mana = match.players[side].mana;
    const int64_t total = BattleConfig::getManaTotal();
    // Before the scheduled tick a play is still possible, if an enemy has come close or mana is
    // nearly full.
    if (tick < nextPlayTick) {
        // Higher ratings react from farther away: rating 0 gives 1 unit, 100 gives 6, and 140 or
        // more gives the cap of 8.
        const float near = std::min(8.0f, static_cast<float>(WrapInt::sub(r, 80) / 20) + 5.0f);
        if (standingKeyObjects(match) < 2 && dist <= near) {
            // Rating 200 draws from 50, so it hesitates one time in five, and then only with mana
            // under 70 percent. Ratings below 44 hesitate each time.
            const uint32_t k = random.rand(r >= 40 ? r / 4 : 10);
            if (k < 10u && (r < 110 || mana < total * 7 / 10)) {
                return;
            }
        } else if (dist > 8.0f && mana < total * 9 / 10) {
            return;
        }
    }
    // True when the opposing health is just above a multiple of a third of its maximum. With 3000
    // the period is 1000, so 2050 qualifies while 2000 and 2150 do not. A zero period makes fmod
    // return NaN, which fails both comparisons.
    const float period = static_cast<float>(match.teams[opp].maxHealth / 3);
    const float phase = std::fmod(static_cast<float>(match.teams[opp].health), period);
    const bool edge = phase > 0.0f && phase < period * 0.1f;

    // Must precede the threat loop and chooseCard, which both read the census.
    scanBoard(match);
    int32_t placement = 0;
    bool generalThreat = false;
    for (int i = 0; i < aicards::general.count && !generalThreat; ++i) {
        generalThreat = censusCount(0, ENEMY, aicards::general.units[i]) != 0;
    }
    int slot = 0;
    if (generalThreat) {
        const bool close = dist < 14.0f;
        slot = chooseCard(match, close, true, edge, placement);
        if (close) {
            // Replaces whatever chooseCard set, following the nearest enemy's y in 16.16: below
            // -4.0 gives 3, from there to 0 gives 5, above 0 gives 4.
            placement = py < -0x40000 ? 3 : (py <= 0 ? 5 : 4);
        }
    } else {
        slot = chooseCard(match, false, true, edge, placement);
    }
    quickCard = aicards::threats.contains(match.players[side].deck.hand[slot]);
    playHandSlot(match, slot, placement, decision);
    defaultFitWindow(match, side, decision);
    // After a threat card the next play follows in 60 to 179 ticks. Otherwise rating 400 waits 620
    // to 1759 ticks, before doubling.
    const int32_t wait = quickCard ? 60 : WrapInt::mul(waitBase, mult);
    const int32_t spread = quickCard ? 120 : WrapInt::mul(randBase, mult);
    nextPlayTick = WrapInt::add(WrapInt::add(tick, wait), static_cast<int32_t>(random.rand(spread)));
    lastPlayTick = tick;
}

bool AiPlayerDefault::playScripted(Match& match, int32_t unitType, int32_t placement, bool payMana, float aimX,
                                   float aimY)
{
    return playCard(match, unitType, placement, payMana, -1, aimX, aimY);
}

void AiPlayerDefault::runScript(Match& match)
{
    switch (mode) {
    case 1:
        runMode1(match);
        break;
    case 2:
        runMode2(match);
        break;
    case 3:
        runMode3(match);
        break;
    case 4:
        runMode4(match);
        break;
    case 5:
        runMode5(match);
        break;
    // think calls this for modes 1 to 6 only, so the default is mode 6.
    default:
        runMode6(match);
        break;
    }
}

void AiPlayerDefault::runMode1(Match& match)
{
    if (ticksSinceCard < 60 || standingKeyObjects(match) == 0) {
        ticksSinceCard = WrapInt::add(ticksSinceCard, 1);
        return;
    }
    // A slot is drawn only while none is held, which is what keeps an unpaid card selected.
    if (handSlot == -1) {
        handSlot = static_cast<int32_t>(random.next() & 3u);
    }
    // Unpaid, the same slot is tried again next tick.
    playScripted(match, match.players[side].deck.hand[handSlot], 7, true, 10.0f, 4.0f);
}

void AiPlayerDefault::runMode6(Match& match)
{
    ticksSinceCard = WrapInt::add(ticksSinceCard, 1);
    if (ticksSinceCard == 150) {
        playScripted(match, 5, 7, false, 10.0f, 4.0f);
        // Past 150, so the equality test does not match again while the counter keeps rising.
        ticksSinceCard = 200;
    }
}

void AiPlayerDefault::runMode2(Match& match)
{
    const int k = standingKeyObjects(match);
    if (ticksSinceCard < 500 || k == 0) {
        ticksSinceCard = WrapInt::add(ticksSinceCard, 1);
        return;
    }
    // Cleared before the checks, so a round that plays nothing still costs another 500 ticks.
    ticksSinceCard = 0;
    if (k == 3 || defaultUnitPresent(match, 19)) {
        return;
    }
    const MatchPlayer& player = match.players[side];
    int32_t unit = 0;
    if (k == 1) {
        // With one key object left, half the rounds use unit 23 if it is in hand; the others, or a
        // hand without it, fall back to unit 0.
        if ((random.next() & 1u) == 0) {
            unit = defaultInHand(player, 23) ? 23 : 0;
        }
    } else if (k == 2) {
        unit = 23;
    } else {
        return;
    }
    if (!defaultInHand(player, unit)) {
        return;
    }
    handSlot = player.deck.findVisibleHandSlot(unit);
    playScripted(match, unit, 7, true, 10.0f, 4.0f);
}

// Unpaid drops every 500 ticks, chosen by the key objects left and scriptStep. With two standing,
// step 0 plays once, then steps 1, 2 and 3 repeat with 2 as a silent round. A unit 19 on the field
// holds the step from 1 onward.
void AiPlayerDefault::runMode3(Match& match)
{
    const int k = standingKeyObjects(match);
    if (ticksSinceCard < 500 || k == 0) {
        ticksSinceCard = WrapInt::add(ticksSinceCard, 1);
        return;
    }
    ticksSinceCard = 0;
    if (k == 2) {
        if (scriptStep == 0) {
            playScripted(match, 10, 7, false, 0.6f, 1.0f);
        } else {
            if (defaultUnitPresent(match, 19)) {
                return;
            }
            if (scriptStep == 3) {
                playScripted(match, 0, 7, false, 4.0f, 4.0f);
            } else if (scriptStep == 1) {
                playScripted(match, 23, 7, false, 2.0f, 4.0f);
            }
        }
        scriptStep = scriptStep < 3 ? scriptStep + 1 : 1;
    } else if (k == 3) {
        if (defaultUnitPresent(match, 19)) {
            return;
        }
        if (scriptStep == 2) {
            playScripted(match, 23, 7, false, 10.0f, 4.0f);
        } else if (scriptStep == 1) {
            playScripted(match, 0, 7, false, 2.0f, 4.0f);
            scriptStep = 2;
        } else if (scriptStep == 0) {
            // Step 0 repeats its drop each round until the unit list holds something, checked
            // before the drop is made.
            if (match.units != nullptr && !match.units->units().empty()) {
                scriptStep = 1;
            }
            playScripted(match, 23, 7, false, 10.0f, 4.0f);
        }
    }
}

void AiPlayerDefault::runMode4(Match& match)
{
    const int k = standingKeyObjects(match);
    const int32_t threshold = scriptStep > 1 ? 60 : 100;
    // Set up by onTutorialEvent. This state skips both the wait for unit 19 to leave and the
    // counter play, so the closing drop is not held back.
    const bool last = scriptStep == 100 && k == 1;
    if (ticksSinceCard < threshold || k == 0) {
        ticksSinceCard = WrapInt::add(ticksSinceCard, 1);
        return;
    }
    ticksSinceCard = 0;
    if (scriptStep == 0) {
        playScripted(match, 19, 6, false, 20.0f, 15.0f);
        scriptStep = 1;
        return;
    }
    if (scriptStep == 1) {
        playScripted(match, 1, 6, false, 3.5f, 1.8f);
        scriptStep = 2;
        return;
    }
    if (defaultUnitPresent(match, 19) && !last) {
        return;
    }
    scanBoard(match);
    // A counter takes the whole round and leaves scriptStep where it was.
    if (!last && tryCounter(match, 2, 7, 23, 1, 7, 20.0f, 4.0f)) {
        return;
    }
    if (k != 2 && k != 3) {
        if (!last) {
            return;
        }
        playScripted(match, 2, 7, false, 10.0f, 5.0f);
        scriptStep = 50;
        return;
    }
    if (scriptStep == 22) {
        playScripted(match, 0, 7, false, 4.0f, 4.0f);
    } else if (scriptStep == 12) {
        playScripted(match, 23, 7, false, 2.0f, 4.0f);
    } else if (scriptStep == 4) {
        playScripted(match, 64, 7, false, 1.0f, 1.0f);
    }
    // Steps run 2 to 30 and start over at 2, one per round. Only 4, 12 and 22 drop a unit, which
    // spaces the drops out.
    scriptStep = scriptStep < 30 ? scriptStep + 1 : 2;
}

void AiPlayerDefault::runMode5(Match& match)
{
    const int k = standingKeyObjects(match);
    if (ticksSinceCard < 60 || k == 0) {
        ticksSinceCard = WrapInt::add(ticksSinceCard, 1);
        return;
    }
    if (k == 1 && scriptStep == 100) {
        playScripted(match, 37, 7, false, 10.0f, 5.0f);
        // Leaves step 100, so this drop happens once per event.
        scriptStep = 200;
    } else if (k == 2) {
        if (scriptStep == 5) {
            playScripted(match, 1, 6, false, 8.0f, 1.0f);
        } else if (scriptStep == 3) {
            playScripted(match, 19, 6, false, 10.0f, 5.0f);
        }
        if (scriptStep <= 9) {
            scriptStep += 1;
        }
    }
    ticksSinceCard = 0;
    scanBoard(match);
    // Columns are the enemy type, primary card, secondary card, once-only mask and special card.
    // The first row that takes the round ends the loop, so row order is priority. The masks 1, 2,
    // 4 and 8 are separate bits of usedMask, and -1 means no special card.
    static constexpr int32_t kCounterPlan[5][5] = {
        {2, 23, 7, 1, 1}, {19, 1, 2, 2, 0}, {10, 0, 7, -1, -1}, {17, 10, 1, 4, 23}, {0, 2, 0, 8, 7}};
    static constexpr float kCounterAim[5][2] = {{20.0f, 4.0f}, {20.0f, 4.0f}, {40.0f, 20.0f}, {20.0f, 4.0f},
                                               {20.0f, 4.0f}};
    for (int i = 0; i < 5; ++i) {
        const int32_t* c = kCounterPlan[i];
        if (tryCounter(match, c[0], c[1], c[2], c[3], c[4], kCounterAim[i][0], kCounterAim[i][1])) {
            return;
        }
    }
}

// True means the round is used up, even if the card could not be paid; false lets the caller try
// something else. It needs a fresh scanBoard, as the enemy is looked for in the census.
bool AiPlayerDefault::tryCounter(Match& match, int32_t enemyType, int32_t primary, int32_t secondary, int32_t mask,
                                 int32_t special, float f0, float f1)
{
    if (enemyType < 0 || enemyType >= UNIT_TYPES || censusCount(0, ENEMY, enemyType) == 0) {
        return false;
    }
    if (cooldowns[enemyType] > 0) {
        // Counts calls made while the enemy is present, not ticks: after a successful counter, the
        // next eight such calls are refused.
        cooldowns[enemyType] -= 1;
        return false;
    }
    const MatchDeck& deck = match.players[side].deck;
    // The special card is played once per mask bit and battle. The bit is set only on a successful
    // play, so an unpaid card stays available; one missing from the hand falls through to the
    // normal pair.
    if (mask >= 0 && (usedMask & mask) == 0) {
        handSlot = deck.findVisibleHandSlot(special);
        if (handSlot >= 0) {
            if (playScripted(match, special, 7, true, 10.0f, 4.0f)) {
                cooldowns[enemyType] = 8;
                usedMask |= mask;
            }
            return true;
        }
    }
    int32_t unit = primary;
    handSlot = deck.findVisibleHandSlot(primary);
    if (handSlot < 0) {
        unit = secondary;
        handSlot = deck.findVisibleHandSlot(secondary);
    }
    if (handSlot < 0) {
        return false;
    }
    // With the card paid the level is the deck's; f0 only fills the slot.
    if (playCard(match, unit, 7, true, static_cast<int32_t>(f0), f1, 4.0f)) {
        // Started only by a successful play, so an unpaid counter can be tried again on the next
        // call.
        cooldowns[enemyType] = 8;
    }
    return true;
}

// Asks a per-player adviser that is created on first use and kept in match.advisers, so its
// schedule and generator carry on between calls. It calls decide directly, without the opening
// pause or the 60-tick step of think. An index out of range returns a decision of kind NOTHING.
AiDecision AiPlayerDefault::suggest(Match& match, int playerIndex)
{
    AiDecision decision;
    decision.live = false;
    if (playerIndex < 0 || playerIndex >= Match::MAX_PLAYERS) {
        return decision;
    }
    AiPlayer*& adviser = match.advisers[playerIndex];
    if (adviser == nullptr) {
        const uint32_t now = match.clockSeconds();
        auto* brain = new AiPlayerDefault(match, playerIndex, now, -1);
        // Set before the first decide, so the adviser does not pay for or drop a card.
        brain->adviseOnly = true;
        const uint32_t instance = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(brain));
        // Replaces the constructor's fixed seed. The player index, clock and object address are
        // mixed in, so advice can differ between runs; the unsigned sum simply wraps.
        brain->random.setSeed(static_cast<uint32_t>(playerIndex) * 134u + 134u + now + instance);
        adviser = brain;
    }
    // The cast relies on the adviser slots holding objects of this class.
    static_cast<AiPlayerDefault*>(adviser)->decide(match, decision);
    return decision;
}

} // namespace kv
