#pragma once

#include "physics/common/b2Math.h"

#include <cstdint>
#include <vector>

class b2StateStream;

namespace kv {

class GameObject;
class Match;
class UnitTracker;
struct ContactEvent;

// The match's melee attacks between impact and hit. A touch queues an
// attack with the attacker's wind-up delay; while it winds up the target
// must stay within reach (or another enemy in reach takes its place); when
// the delay has run out the hit deals damage, knocks back and may set off
// the attacker's shock wave or explosive. It also keeps the unit trackers
// told when an object leaves the world.
class AttackQueue {
public:
    struct PendingAttack {
        GameObject* attacker;  // the attacking unit's root
        GameObject* target;
        int32_t countdown;
        int32_t soundTick;
        int32_t critical;  // 0 or 1
    };

    // Impact flags of the objects (flags / levelFlags).
    static constexpr uint32_t FLAG_NO_ATTACK = 0x800 | 0x4000;
    static constexpr uint32_t FLAG_NEXT_CRITICAL = 0x80000;
    static constexpr uint16_t LEVEL_NO_MELEE = 0x20;
    static constexpr int32_t MISSED_TICKS_SINCE_HIT = 300;

    // A contact delivered to the object before its components see it:
    // impacts may stomp and start attacks, solved-again contacts start them.
    void onImpact(Match& match, GameObject& object, GameObject* other, const ContactEvent& event);
    // True when an attack was queued.
    bool tryMeleeContact(Match& match, GameObject& attacker, GameObject& target);
    // True when the impact was a hit (stomp damage or a queued attack).
    bool tryImpactHit(Match& match, GameObject& attacker, GameObject& target, const ContactEvent& event);
    void queueAttack(GameObject* attacker, GameObject* target, int32_t delay, int32_t soundTick, int32_t critical);
    // Once per tick: winds attacks up, checks reach, lands the due hits.
    void tick(Match& match);
    // Drops or retargets the attacks of a leaving object, then tells the trackers.
    void onObjectRemoved(Match& match, GameObject* object);
    void clear();

    void addListener(UnitTracker* tracker);
    void removeListener(UnitTracker* tracker);

    // The attacks by the objects' places in the snapshot's object table
    // (-1 for an object not in it). Reading appends; an index outside the
    // table or a count beyond the bytes left fails the stream.
    void writeState(b2StateStream& stream, const std::vector<GameObject*>& objects) const;
    void readState(b2StateStream& stream, const std::vector<GameObject*>& objects);

    const std::vector<PendingAttack>& attacks() const { return m_attacks; }
    const std::vector<UnitTracker*>& listeners() const { return m_listeners; }
    // Attacks a rule skipped because an object had no body.
    int32_t skippedWithoutBody() const { return m_skippedWithoutBody; }

private:
    // A unit with a body as a retarget sees it, in the unit list's order.
    struct Candidate {
        GameObject* unit;
        int32_t side;
        int32_t halfSize;  // raw 16.16
        b2Vec2 position;
    };

    bool inReach(const PendingAttack& attack) const;
    bool retarget(Match& match, PendingAttack& attack);
    void land(Match& match, const PendingAttack& attack);
    void cancel(GameObject* attacker);

    std::vector<PendingAttack> m_attacks;
    std::vector<UnitTracker*> m_listeners;
    // The units as the last retarget found them; only a tick's retargets
    // with no hit landed between them share it (nothing else they do moves
    // a unit or changes the list).
    std::vector<Candidate> m_candidates;
    bool m_candidatesFresh = false;
    int32_t m_skippedWithoutBody = 0;
};

} // namespace kv
