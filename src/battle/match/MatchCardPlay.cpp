// Card play, confirmed drops, spawning, battle events, the tower lanes and
// the sling of each side.
#include "battle/match/Match.h"
#include "battle/world/DebugLineBatch.h"

#include "battle/common/FixedConvert.h"
#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/match/BattleAnalytics.h"
#include "battle/match/Challenge.h"
#include "battle/match/GameEventAddEvent.h"
#include "battle/match/GameEventAddUnit.h"
#include "battle/match/JointedBodies.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"
#include "battle/objects/PrototypeCatalogue.h"
#include "battle/world/GameWorld.h"
#include "battle/world/ObjectRotator.h"
#include "battle/world/GameWorldListener.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/battleconfig/UnitConfig.h"
#include "foundation/resources/ShapeOutline.h"
#include "foundation/util/WrapInt.h"
#include "physics/dynamics/b2Body.h"

#include <vector>

namespace kv {

namespace {

// Accepts a null object or one without a physical part, so the tower lookups can pass an empty
// slot and simply get nullptr back.
b2Body* cardPlayBodyOf(const GameObject* object)
{
    if (object == nullptr || object->physical == nullptr) {
        return nullptr;
    }
    return static_cast<const CompPhysical*>(object->physical)->getBody();
}

} // namespace

// Returns 0 when the card may be played, otherwise a refusal code: 4 once finished, 3 before tick
// 240, 2 for a bad player index or too little mana. The index has to be tested before players is
// read.
int Match::checkCardPlay(int player, int unit) const
{
    if (state == FINISHED) {
        return 4;
    }
    if (tick < 240) {
        return 3;
    }
    if (player < 0 || player >= MAX_PLAYERS) {
        return 2;
    }
    const MatchPlayer& p = players[player];
    const int32_t cost = MatchPlayer::unitManaCost(unit);
    const int32_t slot = MatchPlayer::manaSlot();
    // A card is accepted up to one slot short of its cost. With a slot of 100 and a cost of 300,
    // mana plus commitment of 200 passes and 199 is refused. The sums are taken in 64 bits so they
    // cannot overflow.
    if (int64_t{p.mana} + p.manaCommitted < int64_t{cost} - slot) {
        return 2;
    }
    return 0;
}

// The check comes first, so a refused play leaves both hand and mana as they were. An accepted one
// marks the hand card, which stays marked until performDrop hands it to returnCard.
int Match::playCard(int player, int unit, int flags)
{
    const int refused = checkCardPlay(player, unit);
    if (refused != 0) {
        return refused;
    }
    MatchPlayer& p = players[player];
    const int32_t cost = MatchPlayer::unitManaCost(unit);
    markCardPlayed(player, unit);
    // The cost moves from mana to manaCommitted, so the sum that checkCardPlay reads does not
    // change until confirmDrop pays. As a play may be a slot short, mana can go negative: 200 with
    // a cost of 300 leaves -100 and 300 committed. Bit 0 of flags skips the move.
    if ((flags & 1) == 0) {
        p.manaCommitted = WrapInt::add(p.manaCommitted, cost);
        p.mana = WrapInt::sub(p.mana, cost);
    }
    return 0;
}

void Match::playCardForPlayer(const int32_t record[2])
{
    playCard(record[0], record[1], 0);
}

void Match::confirmDrop(const int32_t drop[DROP_WORDS])
{
    // Words from the server: a player or unit outside the tables drops nothing.
    if (drop[0] < 0 || drop[0] >= MAX_PLAYERS || drop[1] < 0 || drop[1] >= BattleConfig::UNIT_COUNT) {
        return;
    }
    // The level is filled in on a copy, because the recorder further down must store the words as
    // they arrived, a level of -1 included.
    int32_t r[DROP_WORDS];
    for (int i = 0; i < DROP_WORDS; ++i) {
        r[i] = drop[i];
    }
    MatchPlayer& p = players[r[0]];
    if (r[2] == -1) {
        r[2] = p.getCardLevel(r[1]);
    }
    const int32_t cost = MatchPlayer::unitManaCost(r[1]);
    // A drop that went through playCard is paid out of the commitment. With nothing committed the
    // cost has not been set aside yet and comes straight from mana.
    if (p.manaCommitted > 0) {
        p.manaCommitted = WrapInt::sub(p.manaCommitted, cost);
    } else {
        p.mana = WrapInt::sub(p.mana, cost);
    }
    const int32_t casting = BattleConfig::getUnit(r[1]).m_castingTimeTicks;
    // A unit with a casting time is paid for now, but its card is returned and the unit spawned
    // only when processDelayedDrops has counted it down.
    if (casting > 0) {
        DelayedDrop delayed;
        for (int i = 0; i < DROP_WORDS; ++i) {
            delayed.drop[i] = r[i];
        }
        delayed.ticksLeft = casting;
        delayedDrops.push_back(delayed);
        // Recorded at the confirmation tick, so a replay confirms it again
        // then and counts the same casting time.
        if (mode != 3) {
            recorder.add(GameEventAddUnit(tick, drop), tick);
        }
        return;
    }
    performDrop(r);
    if (mode != 3) {
        recorder.add(GameEventAddUnit(tick, drop), tick);
    }
}

// Takes the resolved words: player, unit, level, then four for the aim window. The card is
// returned and counted even when dropUnit refuses the window and spawns nothing.
void Match::performDrop(const int32_t r[DROP_WORDS])
{
    returnCard(r[0], r[1]);
    AimWindow window{r[3], r[4], r[5], r[6]};
    dropUnit(r[0], r[1], r[2], window, true);
    countCardPlayed(r[0], r[1]);
    if (mode != 3) {
        listener().onUnitLaunched(tick, r[0], r[1]);
    }
}

void Match::processDelayedDrops()
{
    // Counted down and performed in list order; performing may append.
    for (size_t i = 0; i < delayedDrops.size();) {
        DelayedDrop& delayed = delayedDrops[i];
        // Decremented before the test, so a casting time of 3 is performed on the third call.
        delayed.ticksLeft -= 1;
        if (delayed.ticksLeft > 0) {
            ++i;
            continue;
        }
        // The words are copied out and the entry erased before performing, since the erase
        // invalidates the reference and an append could move the list. The index stays put because
        // the next entry has slid into its place.
        int32_t r[DROP_WORDS];
        for (int w = 0; w < DROP_WORDS; ++w) {
            r[w] = delayed.drop[w];
        }
        delayedDrops.erase(delayedDrops.begin() + static_cast<std::ptrdiff_t>(i));
        performDrop(r);
    }
}

void Match::countCardPlayed(int player, int unit)
{
    // A unit that is not one of the player's deck cards gives -1 and is not counted.
    const int card = players[player].deck.findCardIndex(unit);
    if (card >= 0) {
        stats.cards[sideOfPlayer(player)][card].played += 1;
    }
}

// Without checkWindow the unit is spawned directly: no window check, no challenge callback and no
// group spawn. With it, a refused window returns nullptr before any of these happen.
GameObject* Match::dropUnit(int side, int unit, int unitLevel, AimWindow& window, bool checkWindow)
{
    side &= 1;
    // The launch is computed from the window as received. updateAimWindow takes the same window by
    // mutable reference later, so swapping the two could change the launch velocity.
    const SlingLaunch launch = computeLaunch(side, unit, window);
    if (side != (localPlayer & 1)) {
        m_analytics->reportOpponentSpam(tick);
    }
    GameObject* spawned = nullptr;
    if (!checkWindow) {
        spawned = spawnUnit(side, unit, unitLevel, window.anchorX, window.anchorY, launch.velX, launch.velY);
    } else {
        if (!updateAimWindow(side, unit, window, 0)) {
            return nullptr;
        }
        if (challenge != nullptr) {
            challenge->onUnitLaunched(*this, side, unit, unitLevel, window);
        }
        spawned = spawnUnit(side, unit, unitLevel, window.anchorX, window.anchorY, launch.velX, launch.velY);
        // For a unit that comes in numbers only the first is spawned here. The queue gets the same
        // anchor and velocity together with that first unit, which may be null if creation failed.
        if (BattleConfig::getUnit(unit).m_spawnCount >= 2) {
            groupSpawns.queueDrop(*this, side, unit, unitLevel, window.anchorX, window.anchorY, launch.velX,
                                  launch.velY, spawned);
        }
    }
    if (spawned != nullptr) {
        markLaunched(spawned);
    }
    return spawned;
}

GameObject* Match::spawnUnit(int side, int unit, int unitLevel, int32_t x, int32_t y, int32_t vx, int32_t vy)
{
    const int32_t angle = sling::velocityAngle(vx, vy);
    GameObject* object = m_unitSystem->createUnit(*this, side, unit, unitLevel, x, y, vx, vy, angle);
    if (object == nullptr) {
        return nullptr;
    }
    // The rotation comes before the listener call, so the listener sees the unit already in its
    // launch pose.
    rotateToLaunchAngle(side, object, angle);
    listener().onUnitSpawned(side, unit, object);
    return object;
}

void Match::markCardPlayed(int player, int unit)
{
    if (mode == 3 || player < 0 || player >= MAX_PLAYERS) {
        return;
    }
    MatchDeck& deck = players[player].deck;
    // Only an unmarked card is found here. A second play of the same unit finds no slot once the
    // first has been marked, unless the hand holds it twice.
    const int slot = deck.findHandSlot(unit);
    if (slot >= 0) {
        deck.markPlayed(slot);
    }
}

// Spends one use of the card and cycles it to the back of the queue. Returns 0 only when no use is
// left, in which case the hand is not cycled; every other path returns 1, also in mode 3, where
// the deck is not touched.
int Match::returnCard(int player, int unit)
{
    if (mode == 3 || player < 0 || player >= MAX_PLAYERS) {
        return 1;
    }
    MatchDeck& deck = players[player].deck;
    if (MatchDeck::Card* card = deck.findCard(unit)) {
        if (card->usesLeft >= 0) {
            const int32_t before = card->usesLeft;
            // A card with no use left stays used up (-1 would make it unlimited).
            if (before > 0) {
                card->usesLeft = before - 1;
            }
            // With 2 uses left the card drops to 1 and still cycles. With 1 it drops to 0 and
            // returns here, leaving its hand slot as it is.
            if (before <= 1) {
                return 0;
            }
        }
    }
    // The marked value is looked for first, so the slot that was actually played is the one
    // cycled. The plain value serves drops whose card was not marked beforehand.
    int slot = deck.findHandSlot(unit - MatchDeck::PLAYED_MARK);
    if (slot < 0) {
        slot = deck.findHandSlot(unit);
    }
    if (slot < 0) {
        return 1;
    }
    deck.cycleCard(slot, unit);
    return 1;
}

void Match::addBattleEvent(const int32_t record[3])
{
    // The player word comes from outside: an event of no player is dropped.
    if (record[0] < 0 || record[0] >= MAX_PLAYERS || record[0] >= settings.playerCount) {
        return;
    }
    listener().onBattleEvent(tick, record[0], record[1], record[2]);
    // Mode 3 plays from the replay reader, so its events are passed to the listener but not
    // recorded again.
    if (mode != 3) {
        recorder.add(GameEventAddEvent(tick, record), tick);
    }
}

// Turns the body and everything jointed to it about the body's own position, so a unit of several
// parts keeps its shape. A unit without a body is left alone.
void Match::rotateToLaunchAngle(int side, GameObject* unit, int32_t angle)
{
    b2Body* body = cardPlayBodyOf(unit);
    if (body == nullptr) {
        return;
    }
    // Angles are raw 16.16 radians, and 205887 / 65536 is about 3.14159. Side 1 is therefore
    // turned a further half turn.
    if (side == 1) {
        angle = WrapInt::add(angle, 205887);
    }
    ObjectRotator rotator(body->GetPosition(), b2Fixed::fromRaw(angle));
    std::vector<b2Body*> bodies;
    collectJointedBodies(bodies, body);
    for (b2Body* b : bodies) {
        rotator.visit(b);
    }
}

void Match::markLaunched(GameObject* unit)
{
    if (unit->unitType != 56) {
        unit->flags |= 0x800000;
    }
}

// Derives the lanes from the starting transforms of the ground and of team 0's towers, not from
// live bodies, so they do not shift as towers fall. The same lanes serve both sides. Returns false
// before writing any lane if the ground or its outline is not there.
bool Match::measureTowerLanes()
{
    GameObject* ground = world != nullptr ? world->findObject("GROUND") : nullptr;
    if (ground == nullptr) {
        return false;
    }
    ground->side = static_cast<int8_t>(253 - 256);
    const Component* shape = ground->getComponent(1);
    const ShapeOutline* outline = shape != nullptr ? const_cast<Component*>(shape)->getOutline() : nullptr;
    if (outline == nullptr || outline->count() == 0) {
        return false;
    }
    // The first outline vertex is local to the ground object, so the object's own height is added
    // to get the world height.
    groundTop = WrapInt::add(fixed(outline->vertices()[0].y), fixed(ground->initialTransform.position[1]));
    for (int j = 0; j < 3; ++j) {
        const GameObject* tower = teams[0].towerSlots[j].object;
        const float ty = tower != nullptr ? tower->initialTransform.position[1] : 0.0f;
        const float tx = tower != nullptr ? tower->initialTransform.position[0] : 0.0f;
        // A lane lies half a unit (0x8000) below its tower's position. A missing tower counts as
        // position 0 and gives a lane at -0.5.
        const int32_t h = WrapInt::sub(fixed(ty), 0x8000);
        lanes[j] = {h, WrapInt::sub(h, groundTop)};
        // Overwritten on each pass, so the value that stays is that of slot 2.
        towerExtentX = fixed(tx < 0.0f ? -tx : tx);
    }
    // The fourth lane has no tower and is extrapolated: lanes 1 and 2 at heights 2 and 5 give a
    // spacing of 3 and a top lane at 8.
    laneSpacing = WrapInt::sub(lanes[2].height, lanes[1].height);
    const int32_t top = WrapInt::add(lanes[2].height, laneSpacing);
    lanes[3] = {top, WrapInt::sub(top, groundTop)};
    return true;
}

Match::TowerLane Match::getTowerLane(int index) const
{
    return index >= 0 && index < 4 ? lanes[index] : TowerLane();
}

// Slots empty from 0 upwards in this reckoning: slot 0 filled gives lane 2, slot 1 as the first
// filled gives lane 1. Lane 0 means either that only slot 2 is left or that there is no tower, so
// callers cannot tell these apart.
int Match::getFrontTowerLane(int side) const
{
    const MatchTeam& team = teams[side & 1];
    for (int k = 0; k < 3; ++k) {
        if (team.towerSlots[k].object != nullptr) {
            return 2 - k;
        }
    }
    return 0;
}

// Looks at lanes 0 to lastLane, capped at the four that exist. A negative lastLane yields lane 0
// with a huge distance, so it loses any comparison by distance.
int Match::findClosestLane(int32_t y, int lastLane, int32_t* distance) const
{
    if (lastLane < 0) {
        if (distance != nullptr) {
            *distance = 0x7FFF0000;
        }
        return 0;
    }
    int best = 0;
    int64_t bestDistance = -1;
    for (int i = 0; i <= lastLane && i < 4; ++i) {
        int64_t d = int64_t{lanes[i].height} - y;
        d = d < 0 ? -d : d;
        // A bestDistance of -1 means nothing has been compared yet. The strict comparison keeps
        // the lower lane on a tie: with lanes at 0 and 3, a height of 1.5 gives lane 0.
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    if (distance != nullptr) {
        *distance = static_cast<int32_t>(bestDistance);
    }
    return best;
}

Match::Position Match::getFrontTowerPosition(int side) const
{
    const MatchTeam& team = teams[side & 1];
    // Uses the live body of the first slot that has one, so the result follows a moving tower.
    // Without any, it falls back to the fixed point (0, -25).
    for (int slot = 0; slot < 3; ++slot) {
        if (const b2Body* body = cardPlayBodyOf(team.towerSlots[slot].object)) {
            return {body->GetPosition().x.raw(), body->GetPosition().y.raw()};
        }
    }
    return {0, -25 * 65536};
}

// Collects the inputs that computeLaunch and updateAimWindow share, so that both work from the
// same sling. Without a world the sling stands at -18 or 18 by side.
SlingContext Match::slingContext(int side, int unit) const
{
    SlingContext c;
    side &= 1;
    const float slingX = world != nullptr ? world->settings().getFloat(16 + side) : (side == 0 ? -18.0f : 18.0f);
    c.slingX = fixed(slingX);
    c.bottomY = fixed(BattleConfig::getSlingBottomY());
    c.topMargin = aimTopMargin;
    c.targetY = getTeamTargetPosition(side).y;
    c.speedScale = launchSpeedScale;
    c.boundTowers = teams[side].boundTowerCount();
    // A negative unit means no particular unit and gets a scale of 1.
    const GameObject* prototype = unit >= 0 ? prototypeCatalogue().unitPrototype(unit) : nullptr;
    c.prototypeScaleX = prototype != nullptr ? prototype->initialTransform.scale[0] : 1.0f;
    return c;
}

SlingLaunch Match::computeLaunch(int side, int unit, const AimWindow& window) const
{
    return sling::computeLaunch(side & 1, SlingLimits::forUnit(unit), slingContext(side, unit), window.anchorX,
                                window.anchorY, window.dragX, window.dragY);
}

// Leaves the match unchanged; results go out through the window, shift and the return value.
bool Match::updateAimWindow(int side, int unit, AimWindow& window, int flags, int32_t* shift) const
{
    return sling::updateAimWindow(side & 1, unit, SlingLimits::forUnit(unit), slingContext(side, unit), window, flags,
                                  shift);
}

sling::SplitLaunch Match::computeSplitLaunch(int variant, int32_t startX, int32_t startY, int32_t velX,
                                            int32_t velY) const
{
    return sling::splitLaunch(variant, startX, startY, velX, velY);
}

void Match::drawDebugLines(DebugLineBatch& batch) const
{
    constexpr float kToFloat = 1.0f / 65536.0f;
    const float green[4] = {0.0f, 1.0f, 0.0f, 0.5f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    batch.begin(1.0f);
    for (const TowerLane& lane : lanes) {
        const float y = static_cast<float>(lane.height) * kToFloat;
        const float from[3] = {-16.0f, y, 0.0f};
        const float to[3] = {16.0f, y, 0.0f};
        batch.drawLine(from, to, green);
    }
    // Words 14 and 15 hold the goal lines as raw 16.16 values, the same ones checkGoalCrossing
    // compares with. The red horizontals run 8 units outward from them at each side's goal top.
    const float left = world != nullptr ? static_cast<float>(static_cast<int32_t>(world->settings().words[14])) * kToFloat
                                        : -15.5f;
    const float right = world != nullptr ? static_cast<float>(static_cast<int32_t>(world->settings().words[15])) * kToFloat
                                         : 15.5f;
    const float top0 = static_cast<float>(getGoalTop(0).y) * kToFloat;
    const float top1 = static_cast<float>(getGoalTop(1).y) * kToFloat;
    const float lines[4][2][3] = {
        {{left - 8.0f, top0, 0.0f}, {left, top0, 0.0f}},
        {{right, top1, 0.0f}, {right + 8.0f, top1, 0.0f}},
        {{right, -10.0f, 0.0f}, {right, 10.0f, 0.0f}},
        {{left, -10.0f, 0.0f}, {left, 10.0f, 0.0f}},
    };
    for (const auto& line : lines) {
        batch.drawLine(line[0], line[1], red);
    }
    batch.end();
}

} // namespace kv
