#pragma once

#include <cstdint>

class b2Body;
class b2StateStream;
class b2World;

namespace kv {

class GameObject;
class Match;
class UnitSpawner;

// The running battle item of a match: neutral spawners, quake, unit rain,
// tethered pickups, the world flag of item 5, mana fury, spawned reward
// boxes and the burst box. One at a time; starting an item replaces the
// previous state (an old tether anchor stays in the world).
class ItemEffect {
public:
    using ObjectIndexOf = int32_t (*)(void* context, const GameObject* object);
    using ObjectAt = GameObject* (*)(void* context, int32_t index);

    static constexpr int32_t KIND_FURY = 6;
    static constexpr uint32_t WORLD_FLAG_ITEM5 = 0x8;

    explicit ItemEffect(UnitSpawner& spawner) : m_spawner(spawner) {}

    void start(Match& match, int item, int32_t level, int32_t x, int32_t y);
    void tick(Match& match);
    void onBurstUnitKilled(Match& match, GameObject* unit);
    void onTetherCollected();
    // Everything back to no effect (match stop: the anchor's world is gone).
    void clear();

    // kind and phase bytes, item, level, ticks, count, armed, unitType,
    // burst x and y, then the tethered unit's object index (-1 none).
    void writeState(b2StateStream& stream, ObjectIndexOf indexOf, void* context) const;
    void readState(b2StateStream& stream, ObjectAt objectAt, void* context);
    // The anchor as its place in the world's body list (-1 none), and back,
    // so a restored battle can find its tether again.
    int32_t anchorBodyIndex(const b2World& world) const;
    void restoreAnchor(b2World& world, int32_t index);

    int32_t kind = 0;
    int32_t phase = 0;
    int32_t ticks = 0;
    int32_t count = 0;
    int32_t armed = 0;
    int32_t unitType = 0;
    int32_t item = 0;
    int32_t level = 0;
    b2Body* anchor = nullptr;
    GameObject* unit = nullptr;
    int32_t burstX = 0;
    int32_t burstY = 0;

private:
    void attachTether(Match& match, GameObject* tethered, int32_t impulse, int32_t height);
    void updateTether(Match& match, int32_t limit);
    void destroyAnchor(Match& match);
    void tickSpawner(Match& match);
    void tickQuake(Match& match);
    void tickRain(Match& match);
    void tickBurst(Match& match);
    void tickRow(Match& match);
    void pushUnits(Match& match, int32_t strength);
    void pushTeamObjects(Match& match, int side, int32_t strength);

    UnitSpawner& m_spawner;
};

} // namespace kv
