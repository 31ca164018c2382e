#pragma once

#include <cstdint>
#include <vector>

class b2StateStream;

namespace kv {

class CompUnitEmitter;
class GameObject;
class Match;

// One squad in flight: the drop's launch and the follow-ups still to come.
struct SquadSpawn {
    static constexpr int WORDS = 11;

    int32_t side = 0;
    int32_t unitType = 0;
    int32_t level = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t vx = 0;
    int32_t vy = 0;
    int32_t landingX = 0;
    int32_t apexY = 0;
    int32_t counter = 0;    // ticks since the last spawn
    int32_t remaining = 0;  // units still to come
};

// A launch position and velocity, 16.16.
struct SquadLaunch {
    int32_t x = 0;
    int32_t y = 0;
    int32_t vx = 0;
    int32_t vy = 0;
};

// Where a flight comes down and how high it gets, 16.16.
struct SquadLanding {
    int32_t x = 0;
    int32_t apexY = 0;
};

// The velocity turned by an angle offset (raw 16.16 radians), its length kept.
void rotateVelocity(int32_t& vx, int32_t& vy, int32_t offset);

// The follow-up units of cards that bring a squad, and the fixed rules of
// the unit types that act at creation, death, removal, explosion and goal.
// The queue is part of the battle state: integer and 16.16 only.
class SquadSpawner {
public:
    static constexpr int OFFSET_COUNT = 15;
    static const int32_t squadOffsets[OFFSET_COUNT];

    static int maxSquadSize() { return 16; }

    void start() {}
    void stop(Match& match);

    void enqueue(int side, int droppedType, int level, int32_t x, int32_t y, int32_t vx, int32_t vy,
                 const SquadLanding& landing);
    // The queue entry of a drop whose first unit is out (it may be null when
    // nothing could be spawned: no damping, full gravity).
    void queueDrop(Match& match, int side, int droppedType, int level, int32_t x, int32_t y, int32_t vx, int32_t vy,
                   const GameObject* firstUnit);
    static SquadLanding predictLanding(int32_t x, int32_t y, int32_t vx, int32_t vy, int32_t gx, int32_t gy,
                                       int32_t damping, int32_t gravityScale, int32_t timeLimit, int32_t floorY);

    // One tick: due follow-ups, then the world's area effects.
    void advance(Match& match);
    void processQueue(Match& match);

    static SquadLaunch reaim(int32_t gravityY, int side, int k, const SquadLaunch& launch, const SquadLanding& landing);
    static int32_t riseSpeed(int32_t gravityY, int32_t height);

    void writeState(b2StateStream& stream) const;
    // False when the stream ran short (what was read whole is kept).
    bool readState(b2StateStream& stream);

    // Unit-kind hooks.
    void onUnitCreated(Match& match, GameObject* unit);
    void onUnitDying(Match& match, GameObject* unit);
    void onUnitRemoved(Match& match, GameObject* unit);
    void onUnitExploded(Match& match, GameObject* unit);
    void onUnitGoal(Match& match, GameObject* unit);
    void onEmitterSpent(Match&, GameObject*) {}

    void releaseAttached(Match& match, GameObject* dying);
    void destroyCarrier(Match& match, GameObject* unit);
    void spawnPair(Match& match, GameObject* unit);

    const std::vector<SquadSpawn>& queue() const { return m_queue; }
    // Hooks that met a unit without the component they act through.
    int skippedHooks() const { return m_skipped; }

private:
    void fireEmitter(Match& match, CompUnitEmitter* emitter);

    std::vector<SquadSpawn> m_queue;
    int m_skipped = 0;
};

} // namespace kv
