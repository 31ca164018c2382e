/*
 * Binds one side's level objects by name and keeps the health its three towers share. reset()
 * fills the slots and leader pieces, and setLevel() or setReducedHealth() must set maxHealth
 * before damage arrives, as the heat cap and the hop strength are shares of it. addTowerDamage()
 * lowers the pool and moves heatTick, which updateTowerGlow() and the two free functions at the
 * end turn into what is drawn. Damage empties no slot by itself: destroyFrontTower() does that,
 * and the camera methods depend on the slot it reaches last.
 */
#include "battle/match/MatchTeam.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/types/CompLeader.h"
#include "battle/match/Match.h"
#include "battle/match/MatchUnitSystem.h"
#include "battle/objects/GameObject.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/util/WrapInt.h"
#include "physics/dynamics/b2Body.h"

#include <cmath>
#include <string>

namespace kv {

namespace {

b2Body* teamBodyOf(const GameObject* object)
{
    if (object == nullptr || object->physical == nullptr) {
        return nullptr;
    }
    return static_cast<const CompPhysical*>(object->physical)->getBody();
}

bool teamObjectActive(const GameObject* object)
{
    return object != nullptr && (object->flags & GameObject::FLAG_REMOVING) == 0;
}

} // namespace

bool MatchTeam::reset(GameWorld* world, int teamSide)
{
    // The side has to be stored before binding, because the object names are built from it.
    side = teamSide;
    score = 0;
    goals = 0;
    ownGoals = 0;
    faceAngle = 0.0f;
    eyeValue = 0.0f;
    return bindLevelObjects(world);
}

void MatchTeam::clearTowerSlots()
{
    for (TowerSlot& slot : towerSlots) {
        slot = TowerSlot();
    }
}

bool MatchTeam::bindLevelObjects(GameWorld* world)
{
    // Without a world the pointers stay as they were, and the result still counts as complete.
    if (world == nullptr) {
        return true;
    }
    const std::string s = std::to_string(side);
    // The second leader's number is side + 2: side 1 looks up "TOWER10" to "TOWER12", "LEADER1"
    // and "LEADER3".
    const std::string s2 = std::to_string(side + 2);
    goal = world->findObject("GOAL" + s);
    bool complete = true;
    for (int i = 0; i < TOWER_SLOTS; ++i) {
        GameObject* tower = world->findObject("TOWER" + s + std::to_string(i));
        // Only the pointer is replaced; countdown and glow keep their values unless
        // clearTowerSlots() ran before. A tower already being removed leaves its slot empty, yet
        // does not make the level incomplete, since the next line tests the lookup itself.
        towerSlots[i].object = teamObjectActive(tower) ? tower : nullptr;
        complete = complete && tower != nullptr;
    }
    GameObject* tongue0 = world->findObject("TONGUE0");
    GameObject* tongue1 = world->findObject("TONGUE1");
    // A level without them is refused by the match; here nothing absent is touched.
    for (GameObject* tongue : {tongue0, tongue1}) {
        if (tongue != nullptr) {
            // 251 does not fit a signed byte, so it is stored as -5, the same bit pattern; the
            // bow's 250 becomes -6. Neither equals a playing side, 0 or 1.
            tongue->side = static_cast<int8_t>(251 - 256);
        }
    }
    leaders.bow = world->findObject("BOW" + s);
    if (leaders.bow != nullptr) {
        leaders.bow->side = static_cast<int8_t>(250 - 256);
    }
    complete = complete && tongue0 != nullptr && tongue1 != nullptr && leaders.bow != nullptr;
    leaders.leader = world->findObject("LEADER" + s);
    leaders.leader2 = world->findObject("LEADER" + s2);
    leaders.tongue = side == 0 ? tongue0 : tongue1;
    leaders.tongue2 = world->findObject(side == 0 ? "TONGUE01" : "TONGUE11");
    leaders.bottom = world->findObject("BOTTOM" + s);
    leaders.lamp = world->findObject("LAMP" + s);
    leaders.lamp2 = world->findObject("LAMP2" + s);
    leaders.cog0 = world->findObject("COG" + s + "0");
    leaders.cog1 = world->findObject("COG" + s + "1");
    gate = world->findObject("GATE" + s);
    face = world->findObject("FACE" + s);
    eyes = world->findObject("EYES" + s);
    // Each leader wears the face and eyes of its own number.
    for (GameObject* leader : {leaders.leader, leaders.leader2}) {
        auto* rules = leader != nullptr ? static_cast<CompLeader*>(leader->getComponent(CompLeader::TYPE)) : nullptr;
        if (rules != nullptr) {
            const std::string n = leader == leaders.leader ? s : s2;
            rules->face = world->findObject("FACE" + n);
            rules->eyes = world->findObject("EYES" + n);
        }
    }
    if (leaders.leader != nullptr) {
        leaders.leaderPosition[0] = leaders.leader->initialTransform.position[0];
        leaders.leaderPosition[1] = leaders.leader->initialTransform.position[1];
    }
    return complete;
}

void MatchTeam::setLevel(int32_t value)
{
    level = value;
    // One pool serves all three towers, so it holds three times a single tower's health.
    health = WrapInt::mul(3, BattleConfig::getPlayerLevel(value).m_towerHealth);
    maxHealth = health;
}

void MatchTeam::setReducedHealth(int32_t aiProfile)
{
    int32_t v = BattleConfig::getPlayerLevel(0).m_towerHealth;
    if (aiProfile == 1 || aiProfile == 10 || aiProfile == 100 || aiProfile == 105) {
        // Dividing first drops the last digit: 1234 gives 123 * 6 = 738, and a pool of 2214.
        // Profiles in neither list keep the full health of level entry 0.
        v = WrapInt::mul(v / 10, 6);
    } else if (aiProfile == 20 || aiProfile == 110) {
        v = WrapInt::mul(v / 10, 7);
    }
    health = WrapInt::mul(3, v);
    maxHealth = health;
}

void MatchTeam::addTowerDamage(const Match& match, int32_t damage)
{
    const int32_t tick = match.tick;
    health = WrapInt::sub(health, damage);
    heat = WrapInt::add(heat, damage);
    // The cap is 40% of one tower's share: a maxHealth of 9000 gives a share of 3000 and a cap of
    // 1200. Reaching it opens the display window by moving heatTick to now.
    const int32_t cap = (healthShare() * 4) / 10;
    if (heat >= cap) {
        heat = cap;
        heatTick = tick;
    }
    // While the window is open, even a small hit restarts its 360 ticks; in a tied overtime each
    // hit does so.
    if (match.isTiedOvertime() || tick < WrapInt::add(heatTick, HEAT_WINDOW)) {
        heatTick = tick;
    }
    // Standing towers hop, each following one half as hard.
    int32_t k = damage >> 12;
    // Both sides of the ratio are shifted by 12, so a hit is measured against one tower's share.
    // With k 100 and divisor 400 the towers get strengths 20, 10 and 5. A divisor of 0 gives no
    // hop instead of a division by zero.
    const int32_t divisor = healthShare() >> 12;
    for (TowerSlot& slot : towerSlots) {
        b2Body* body = teamBodyOf(slot.object);
        // A tower still moving upwards is passed over, so quick hits don't add up to a higher
        // jump. It does not halve k either, leaving the full strength to the next one.
        if (body == nullptr || body->GetLinearVelocity().y.raw() >= 1) {
            continue;
        }
        int32_t strength = divisor != 0 ? WrapInt::divide(WrapInt::mul(k, 80), divisor) : 0;
        if (strength > 50) {
            strength = 50;
        }
        if (body->GetType() == b2_dynamicBody) {
            body->SetAwake(true);
            b2Vec2 v = body->GetLinearVelocity();
            v.y = v.y + body->GetInvMass() * b2Fixed::fromInt(strength);
            body->SetLinearVelocity(v);
        }
        k /= 2;
    }
    lastDamageTick = tick;
    // The pool is clamped only at the end; heat and hops above used the full damage, even beyond
    // what health was left.
    if (health < 0) {
        health = 0;
    }
}

void MatchTeam::updateTowerGlow(const Match& match)
{
    const int32_t tick = match.tick;
    const bool tied = match.isTiedOvertime();
    const int32_t windowEnd = WrapInt::add(heatTick, HEAT_WINDOW);
    // Heat is held at zero while the window is open, so the next one has to be earned from nothing
    // once it closes.
    if (tick < windowEnd) {
        heat = 0;
    } else if (tick > windowEnd && heat > 0 && WrapInt::add(lastDamageTick, 120) < tick) {
        // Cooling starts more than 120 ticks after the last damage and takes maxHealth / 3000 per
        // call: 3 for a pool of 9000. A pool under 3000 gives 0, and the heat then stays.
        heat = WrapInt::sub(heat, maxHealth / 3000);
    }
    if (tied) {
        // A tie pins heatTick to the end of the regular play time, at 60 ticks a second,
        // overriding what addTowerDamage() stored. The pulse then runs on from one fixed tick,
        // whatever hits land.
        heat = (healthShare() * 4) / 10;
        heatTick = WrapInt::mul(BattleConfig::getPlayTimeSeconds(), 60);
    }
    const bool shown = tied || tick < WrapInt::add(heatTick, HEAT_WINDOW);
    for (TowerSlot& slot : towerSlots) {
        if (slot.object == nullptr) {
            continue;
        }
        // Drawn only: float is fine here.
        float f = std::sin(static_cast<float>(WrapInt::sub(tick, heatTick)) / 5.3052f - 1.5707964f);
        // The sine starts at -1 when tick equals heatTick, so the pulse begins dark. It is
        // brightest about 17 ticks later and repeats about every 33.
        if (shown) {
            f = (f + 1.0f) / 2.0f;
            slot.glow[0] = 0.35f * f;
            slot.glow[1] = 0.175f * f;
        } else {
            slot.glow[0] = 0.0f;
            slot.glow[1] = 0.0f;
        }
    }
}

int MatchTeam::findIntactTower(GameObject** object) const
{
    for (int i = 0; i < TOWER_SLOTS; ++i) {
        // A tower whose destruction countdown runs is still bound but no longer intact, so this
        // can return -1 while boundTowerCount() is above zero.
        if (towerSlots[i].object != nullptr && towerSlots[i].countdown == 0) {
            if (object != nullptr) {
                *object = towerSlots[i].object;
            }
            return i;
        }
    }
    if (object != nullptr) {
        *object = nullptr;
    }
    return -1;
}

int MatchTeam::boundTowerCount() const
{
    int n = 0;
    for (const TowerSlot& slot : towerSlots) {
        n += slot.object != nullptr ? 1 : 0;
    }
    return n;
}

int MatchTeam::destroyFrontTower(Match& match)
{
    GameWorld* world = match.world;
    int destroyedId = -1;
    for (TowerSlot& slot : towerSlots) {
        if (slot.object == nullptr) {
            continue;
        }
        // The id is read, and the unit system and object pairs are dealt with, while the tower
        // still exists; after destroyObject() the pointer must not be used.
        destroyedId = slot.object->id;
        match.unitSystem().onTowerDestroyed(match, slot.object);
        match.removeObjectPairsOf(slot.object);
        if (world != nullptr) {
            world->destroyObject(slot.object);
        }
        slot = TowerSlot();
        break;
    }
    // Counted after the slot was emptied, so n is the number of towers left.
    const int n = boundTowerCount();
    if (n == 0) {
        // With the last tower the side's pieces go too. Each pointer is cleared, so a further call
        // finds nothing to destroy twice. The leaders themselves are not in this list and stay
        // bound.
        for (GameObject** piece : {&leaders.bow, &leaders.tongue, &leaders.tongue2, &leaders.bottom, &leaders.lamp,
                                   &leaders.lamp2, &leaders.cog0, &leaders.cog1}) {
            if (*piece != nullptr && world != nullptr) {
                world->destroyObject(*piece);
            }
            *piece = nullptr;
        }
    } else if (n == 1 || n == 2) {
        if (b2Body* body = teamBodyOf(goal)) {
            b2Vec2 p = body->GetPosition();
            // 65536 raw is 1.0, so the goal moves to y -5 with two towers left and to -7 with one.
            p.y = b2Fixed::fromRaw(n == 1 ? -7 * 65536 : -5 * 65536);
            body->SetTransform(p, body->GetAngle());
        }
        // The leaders show the hit face for two seconds.
        for (GameObject* leader : {leaders.leader, leaders.leader2}) {
            if (auto* rules = leader != nullptr ? static_cast<CompLeader*>(leader->getComponent(CompLeader::TYPE))
                                                : nullptr) {
                rules->setExpression(2, 1, 120);
            }
        }
    }
    lastTowerDestroyedTick = match.tick;
    return destroyedId;
}

void MatchTeam::getCameraLookAt(float out[3]) const
{
    out[0] = out[1] = out[2] = 0.0f;
    // Towers fall from slot 0 upwards, so slot 2 keeps the camera anchored until the last one
    // goes. The x offset is mirrored between the sides.
    if (const GameObject* o = towerSlots[2].object) {
        out[0] = o->transform.position[0] + (side == 0 ? 5.7f : -5.7f);
        out[1] = o->transform.position[1] + 2.1f;
        out[2] = o->transform.position[2] - 2.0f;
    }
}

void MatchTeam::getCameraPosition(float out[3]) const
{
    out[0] = out[1] = out[2] = 0.0f;
    if (const GameObject* o = towerSlots[2].object) {
        out[0] = o->transform.position[0] + (side == 0 ? 0.5f : -0.5f);
        out[1] = o->transform.position[1];
        out[2] = o->transform.position[2] + 5.2f;
    }
}

bool isTowerHealthShown(const MatchTeam& team, const Match& match)
{
    return match.isTiedOvertime() || match.tick < WrapInt::add(team.heatTick, MatchTeam::HEAT_WINDOW);
}

float getTowerHealthShownFraction(const MatchTeam& team, const Match& match)
{
    if (match.isTiedOvertime()) {
        return 1.0f;
    }
    // Runs from 1 at heatTick down to 0 as the window ends: 90 ticks after it, 270 / 360 gives
    // 0.75. Nothing clamps it, and later ticks give negative values, so ask isTowerHealthShown()
    // first.
    return static_cast<float>(WrapInt::add(WrapInt::sub(team.heatTick, match.tick), MatchTeam::HEAT_WINDOW)) / 360.0f;
}

} // namespace kv
