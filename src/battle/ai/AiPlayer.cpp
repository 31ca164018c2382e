/*
 * Provides what the opponents share: a census of the board by zone, the placing and aiming of
 * cards, a queue of plays for later ticks, and saving and loading of state. planCard turns a unit
 * type and a placement into an AiDecision. playCard does so live and passes the result to
 * commitPlay, which pays and schedules the drop, while runPlannedPlays sends due plays down either
 * path. Draws come from the random member, which is saved with the state, so changing their number
 * or order changes later plays.
 */
#include "battle/ai/AiPlayer.h"

#include "battle/common/BattleRandomState.h"
#include "battle/common/FixedConvert.h"
#include "battle/components/types/ComponentMath.h"
#include "battle/match/GameEventDbgDropBox.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitList.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "battle/world/LevelSettings.h"
#include "foundation/util/WrapInt.h"
#include "physics/common/b2StateStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kv {

namespace {

constexpr int32_t kAiDropRise = 0x58000; // 5.5

// The drop line's distance from the centre: the team's sling x, 18.0 before
// a level gives one.
int32_t aiDropLine(const Match& match, int team)
{
    // Settings 16 and 17 hold the sling x of teams 0 and 1. The sign is dropped here and put back
    // per team in getDropBase.
    const float slingX = match.world != nullptr ? match.world->settings().getFloat(16 + team) : 18.0f;
    return fixed(std::fabs(slingX));
}

float aiRawToFloat(int32_t raw)
{
    // Raw values carry 16 fraction bits: 0x58000 becomes 5.5.
    return static_cast<float>(raw) * (1.0f / 65536.0f);
}

int32_t aiAbs(int32_t v)
{
    return v < 0 ? WrapInt::neg(v) : v;
}

} // namespace

AiPlayer::AiPlayer(int playerSide) : side(playerSide)
{
    std::memset(m_census, 0, sizeof(m_census));
}

AiPlayer::~AiPlayer() = default;

void AiPlayer::onMatchStopped(Match&) {}
void AiPlayer::startWave(int32_t) {}
void AiPlayer::onTutorialEvent(int32_t) {}

void AiPlayer::writeState(b2StateStream& stream) const
{
    writeShortState(stream);
    writeExtension(stream);
}

bool AiPlayer::readState(b2StateStream& stream)
{
    // The order must match writeState. If the extension fails, the short state has already been
    // replaced.
    return readShortState(stream) && readExtension(stream);
}

void AiPlayer::writeShortState(b2StateStream& stream) const
{
    stream.WriteByte(static_cast<uint8_t>(mode));
    stream.WriteByte(static_cast<uint8_t>(deckChoice));
    stream.WriteInt32(ticksSinceCard);
    stream.WriteInt32(handSlot);
    stream.WriteInt32(side);
    writeBattleRandom(stream, random);
}

bool AiPlayer::readShortState(b2StateStream& stream)
{
    // Read into locals first, so a failed stream leaves mode, deckChoice, ticksSinceCard, handSlot
    // and side as they were.
    const uint8_t readMode = stream.ReadByte();
    const uint8_t readDeckChoice = stream.ReadByte();
    const int32_t readTicks = stream.ReadInt32();
    const int32_t readSlot = stream.ReadInt32();
    const int32_t readSide = stream.ReadInt32();
    // Side picks a player and the slot a hand entry: nothing outside them.
    if (readSide < 0 || readSide >= Match::MAX_PLAYERS || readSlot < -1 || readSlot > 3) {
        stream.SetFailed();
    }
    readBattleRandom(stream, random);
    if (stream.HasFailed()) {
        return false;
    }
    mode = readMode;
    deckChoice = readDeckChoice;
    ticksSinceCard = readTicks;
    handSlot = readSlot;
    side = readSide;
    return true;
}

void AiPlayer::writeExtension(b2StateStream& stream) const
{
    stream.WriteInt32(attackMode);
    stream.WriteInt32(kind);
    stream.WriteInt32(ticksSincePlan);
    stream.WriteInt32(static_cast<int32_t>(plannedPlays.size()));
    for (const AiPlannedPlay& play : plannedPlays) {
        stream.WriteInt32(play.tick);
        stream.WriteInt32(play.unitType);
        stream.WriteInt32(play.placement);
        stream.WriteBool(play.payMana);
        stream.WriteInt32(play.level);
        stream.WriteFloat(play.aimX);
        stream.WriteFloat(play.aimY);
    }
}

bool AiPlayer::readExtension(b2StateStream& stream)
{
    // Six 4-byte values and one byte for payMana, 25 in all; it must change along with the fields
    // written per play.
    constexpr int64_t kPlayBytes = 4 * 6 + 1;
    const int32_t readAttackMode = stream.ReadInt32();
    const int32_t readKind = stream.ReadInt32();
    const int32_t readTicks = stream.ReadInt32();
    const int32_t count = stream.ReadInt32();
    // Checked before the reserve below, so a damaged count cannot ask for a huge allocation. Ten
    // plays need 250 bytes left in the stream; the 64-bit product cannot overflow.
    if (count < 0 || count > MAX_PLANNED_PLAYS || int64_t{count} * kPlayBytes > stream.GetRemaining()) {
        stream.SetFailed();
    }
    if (stream.HasFailed()) {
        return false;
    }
    std::vector<AiPlannedPlay> plays;
    plays.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        AiPlannedPlay play;
        play.tick = stream.ReadInt32();
        play.unitType = stream.ReadInt32();
        play.placement = stream.ReadInt32();
        play.payMana = stream.ReadBool();
        play.level = stream.ReadInt32();
        play.aimX = stream.ReadFloat();
        play.aimY = stream.ReadFloat();
        plays.push_back(play);
    }
    if (stream.HasFailed()) {
        return false;
    }
    // Assigned only once the whole list has been read, so a stream cut short keeps the old queue.
    attackMode = readAttackMode;
    kind = readKind;
    ticksSincePlan = readTicks;
    plannedPlays = std::move(plays);
    return true;
}

void AiPlayer::clearCensus()
{
    std::memset(m_census, 0, sizeof(m_census));
}

void AiPlayer::unitPlace(const GameObject& object, float& x, float& y)
{
    // The physics body gives the position when there is one; the transform serves objects without
    // a body.
    if (const b2Body* body = cm::bodyOf(&object)) {
        x = body->GetPosition().x.toFloat();
        y = body->GetPosition().y.toFloat();
        return;
    }
    x = object.transform.position[0];
    y = object.transform.position[1];
}

void AiPlayer::scanBoard(const Match& match)
{
    // Cleared even when there is no unit list, so that counts of an earlier scan don't linger.
    clearCensus();
    if (match.units == nullptr) {
        return;
    }
    for (const GameObject* object : match.units->units()) {
        const int32_t type = object->unitType;
        // Counters exist for unit types 0..99 only.
        if (type < 0 || type >= UNIT_TYPES) {
            continue;
        }
        const int group = object->side == -1 ? NEUTRAL : (object->side == team() ? OWN : ENEMY);
        float x = 0.0f;
        float y = 0.0f;
        unitPlace(*object, x, y);
        const int zone = getZone(x, y);
        // Record 0 counts the whole board and record 1 + zone the zone alone: an enemy in zone 4
        // raises records 0 and 5.
        for (const int record : {0, 1 + zone}) {
            uint8_t& counter = m_census[record][group][type];
            // A byte per type; a full one stays full rather than read as none.
            if (counter != 0xFF) {
                ++counter;
            }
        }
    }
}

int32_t AiPlayer::censusCount(int record, CensusGroup group, int32_t unitType) const
{
    if (record < 0 || record >= CENSUS_RECORDS || unitType < 0 || unitType >= UNIT_TYPES) {
        return 0;
    }
    return m_census[record][group][unitType];
}

bool AiPlayer::hasEnemyOnField() const
{
    // Answers from the last scanBoard, not from the live board.
    for (const uint8_t counter : m_census[0][ENEMY]) {
        if (counter != 0) {
            return true;
        }
    }
    return false;
}

int AiPlayer::getZone(float x, float y) const
{
    // Zone 9 is everywhere off the grid. A NaN x fails every comparison and would otherwise land
    // in the middle column.
    if (y > 10.0f || x < -16.0f || x > 16.0f || std::isnan(x)) {
        return 9;
    }
    const int row = y < -3.0f ? 0 : (y < 1.0f ? 1 : 2);
    int column = 1;
    if (x < -4.5f) {
        // Columns are mirrored by team, so that a zone means the same from either side: at x -6, y
        // 0 team 0 gets zone 1 and the other team zone 7.
        column = team() == 0 ? 0 : 2;
    } else if (x >= 4.5f) {
        column = team() == 0 ? 2 : 0;
    }
    return column * 3 + row;
}

int AiPlayer::standingKeyObjects(const Match& match) const
{
    int count = 0;
    for (const MatchTeam::TowerSlot& slot : match.teams[team()].towerSlots) {
        count += slot.object != nullptr ? 1 : 0;
    }
    return count;
}

void AiPlayer::getDropBase(const Match& match, int playerSide, int32_t placement, float& x, float& y)
{
    const int playerTeam = playerSide & 1;
    const int32_t line = aiDropLine(match, playerTeam);
    x = aiRawToFloat(playerTeam == 0 ? WrapInt::neg(line) : line);
    const int32_t t = match.getFrontTowerPosition(playerTeam).y;
    // For a tower at or below 0, t + reach is 5.5, so reach is the span from the tower's height up
    // to that line. With t at -4.0 reach is 9.5, and placements 5 and 6 drop halfway, at 0.75.
    const int32_t reach = WrapInt::add(aiAbs(t), kAiDropRise);
    int32_t raw = 0;
    switch (placement) {
    case 1:
    case 4:
        raw = kAiDropRise;
        break;
    case 2:
    case 3:
        raw = t;
        break;
    case 5:
    case 6:
        raw = WrapInt::add(t, reach / 2);
        break;
    default:
        // The one case that draws a random number; placement 0 ends up here too.
        raw = WrapInt::add(t, static_cast<int32_t>(random.rand(reach)));
        break;
    }
    y = aiRawToFloat(raw);
}

void AiPlayer::planCard(Match& match, int playerSide, int32_t unitType, int32_t placement, AiDecision& decision,
                        bool payMana, float aimX, float aimY)
{
    if (playerSide < 0 || playerSide >= Match::MAX_PLAYERS || unitType < 0 || unitType >= UNIT_TYPES) {
        decision.kind = AiDecision::NOTHING;
        return;
    }
    const MatchPlayer& player = match.players[playerSide];
    // Any mana state but 2 turns a paid play down; unpaid plays skip the test.
    if (payMana && player.getManaState(unitType, match.getBonusManaPerTick()) != 2) {
        decision.kind = AiDecision::NOTHING;
        return;
    }
    // A suggestion only asks whether the card could be played; it never pays.
    if (!decision.live && match.checkCardPlay(playerSide, unitType) != 0) {
        // Leaves decision as the caller passed it, unlike the refusals above, which set NOTHING.
        return;
    }
    // Attack mode 3 takes a random part off the horizontal pull of placements 1, 2, 3 and 5, which
    // costs one more draw than the other modes.
    const bool aggressive = attackMode == 3;
    switch (placement) {
    case 0:
        // In 16.16 the base 0x3C0000 is 60.0 and the draw's bound 3933900 is about 60.03; both
        // axes are drawn separately.
        aimX = aiRawToFloat(WrapInt::add(static_cast<int32_t>(random.rand(3933900)), 0x3C0000));
        aimY = aiRawToFloat(WrapInt::add(static_cast<int32_t>(random.rand(3933900)), 0x3C0000));
        break;
    case 1:
    case 5: {
        aimX = static_cast<float>(100 - (aggressive ? static_cast<int32_t>(random.rand(50)) : 0));
        const int32_t lift = static_cast<int32_t>(random.rand(1311300));
        // Placement 1 adds 90.0 to the lift, while 5 uses the lift alone.
        aimY = aiRawToFloat(placement == 1 ? WrapInt::add(lift, 0x5A0000) : lift);
        break;
    }
    case 2:
        aimX = static_cast<float>(120 - (aggressive ? static_cast<int32_t>(random.rand(60)) : 0));
        // A base of 35.0 plus a draw bounded by about 10.0, or by about 60.0 in attack mode 3.
        aimY = aiRawToFloat(WrapInt::add(static_cast<int32_t>(random.rand(aggressive ? 3933900 : 655650)), 0x230000));
        break;
    case 3:
        aimX = static_cast<float>(120 - (aggressive ? static_cast<int32_t>(random.rand(60)) : 0));
        // Taking off 15.0 lets the result go below zero, which puts the aim point above the base
        // instead of under it.
        aimY = aiRawToFloat(WrapInt::sub(static_cast<int32_t>(random.rand(1966950)), 0xF0000));
        break;
    default:
        // Other placements, 4 and 6 among them, keep the aimX and aimY passed in.
        break;
    }
    float bx = 0.0f;
    float by = 0.0f;
    // Comes after the aim draws, because getDropBase may draw as well and the sequence has to stay
    // the same.
    getDropBase(match, playerSide, placement, bx, by);
    decision.value = unitType;
    decision.level = player.getCardLevel(unitType);
    decision.baseX = fixed(bx);
    decision.baseY = fixed(by);
    // The pull goes away from the field: to the right of team 1's sling, to
    // the left of team 0's.
    const float away = (playerSide & 1) != 0 ? 1.0f : -1.0f;
    if (decision.live) {
        // For team 0 with its base at -18 and a pull of 100, the aim x is -118. This path adds in
        // fixed point and the suggestion below in float, so their low bits can differ.
        decision.aimX = WrapInt::add(decision.baseX, fixed(aimX * away));
        decision.aimY = WrapInt::sub(decision.baseY, fixed(aimY));
    } else {
        decision.aimX = fixed(aimX * away + bx);
        decision.aimY = fixed(by - aimY);
    }
    decision.kind = AiDecision::CARD;
}

bool AiPlayer::playCard(Match& match, int32_t unitType, int32_t placement, bool payMana, int32_t level, float aimX,
                        float aimY)
{
    AiDecision decision;
    decision.live = true;
    planCard(match, side, unitType, placement, decision, payMana, aimX, aimY);
    // A given level counts for unpaid plays only; a paid card, or a negative level, keeps the
    // player's own card level.
    if (level >= 0 && !payMana) {
        decision.level = level;
    }
    if (decision.kind == AiDecision::NOTHING) {
        return false;
    }
    AimWindow window{decision.baseX, decision.baseY, decision.aimX, decision.aimY};
    match.updateAimWindow(side, unitType, window, 0);
    const int32_t aim[4] = {window.anchorX, window.anchorY, window.dragX, window.dragY};
    commitPlay(match, unitType, decision.level, payMana, aim);
    ticksSinceCard = 0;
    // Reset after commitPlay, which still needs the slot to mark the card as played.
    handSlot = -1;
    return true;
}

void AiPlayer::commitPlay(Match& match, int32_t unitType, int32_t level, bool payMana, const int32_t window[4])
{
    // Only records the advice: no mana is spent and no drop is scheduled, yet playCard still
    // resets its counters and returns true.
    if (adviseOnly) {
        adviceUnit = unitType;
        std::copy(window, window + 4, adviceWindow);
        return;
    }
    MatchPlayer& player = match.players[side];
    if (payMana) {
        const int32_t cost = MatchPlayer::unitManaCost(unitType);
        player.deck.markPlayed(handSlot);
        // The whole cost comes from one store, manaCommitted when it is at least 1 and mana
        // otherwise; it is not split between them.
        if (player.manaCommitted >= 1) {
            player.manaCommitted = WrapInt::sub(player.manaCommitted, cost);
        } else {
            player.mana = WrapInt::sub(player.mana, cost);
        }
    }
    match.events.add(new GameEventDbgDropBox(side, unitType, level, window[0], window[1], window[2], window[3],
                                             WrapInt::add(match.tick, DROP_DELAY)));
    // The listener gets the current tick, whereas the event above carries the tick of the drop,
    // DROP_DELAY later.
    match.listener().onLaunchScheduled(match.tick, side, unitType, level, window);
}

void AiPlayer::planPlay(Match& match, int32_t tick, int32_t unitType, int32_t placement, bool payMana, int32_t level,
                        float aimX, float aimY)
{
    // A tick that has already come is played at once. ticksSincePlan restarts either way, even if
    // playCard turns the card down.
    if (match.tick < tick) {
        plannedPlays.push_back({tick, unitType, placement, payMana, level, aimX, aimY});
    } else {
        playCard(match, unitType, placement, payMana, level, aimX, aimY);
    }
    ticksSincePlan = 0;
}

bool AiPlayer::runPlannedPlays(Match& match, AiDecision& decision)
{
    // With no key object standing nothing runs, and the queue is kept as it is.
    if (standingKeyObjects(match) == 0) {
        return false;
    }
    bool ran = false;
    for (size_t i = 0; i < plannedPlays.size();) {
        // A copy, since the entry is erased before it runs. The erase moves the next entry to i,
        // so i advances only past plays that are not yet due.
        const AiPlannedPlay play = plannedPlays[i];
        if (play.tick > match.tick) {
            ++i;
            continue;
        }
        plannedPlays.erase(plannedPlays.begin() + static_cast<std::ptrdiff_t>(i));
        // A paid card must still sit in the slot it was chosen from; after
        // an earlier play this tick the slot is gone (-1) and nothing runs.
        const MatchDeck& deck = match.players[side].deck;
        const bool inHand = handSlot >= 0 && handSlot < MatchDeck::HAND_SLOTS && deck.hand[handSlot] == play.unitType;
        if (play.payMana && !inHand) {
            // The play has already left the queue, so a paid card that is no longer in its slot is
            // dropped for good.
            continue;
        }
        if (decision.live) {
            playCard(match, play.unitType, play.placement, play.payMana, play.level, play.aimX, play.aimY);
        } else {
            // When several plays are due, a later suggestion overwrites the earlier one in the
            // same decision.
            planCard(match, side, play.unitType, play.placement, decision, play.payMana, play.aimX, play.aimY);
        }
        // Reports that a due play was attempted, even if the card was then refused.
        ran = true;
    }
    return ran;
}

} // namespace kv
