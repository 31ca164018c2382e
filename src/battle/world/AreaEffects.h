#pragma once

#include "battle/world/TimedEffectSink.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class b2StateStream;

namespace kv {

class CompAreaSensor;
class GameObject;
class GameWorld;
class Match;

// One object under an area's effect (or a timed one without a sensor).
struct AreaEffect {
    CompAreaSensor* sensor = nullptr;
    GameObject* object = nullptr;
    int32_t overlaps = 1;  // contacts keeping the object in the area
    int32_t ticks = 0;
    int32_t duration = 0;  // timed effects only
    // Velocity (x, y, angular) at entry; the sensor body's x, y and angle for beams.
    int32_t saved[3] = {0, 0, 0};
    int32_t savedGravityScale = 0;
    int32_t savedSurface = 0;  // restitution (sensor entries) or friction (slippery)
};

// The world's five area-effect lists and their per-tick pass. Entries keep
// the order they were added in; a removal shifts the later ones down.
class AreaEffects : public TimedEffectSink {
public:
    enum List { SUSPEND = 0, SLIPPERY = 1, DAMAGE = 2, HEAL = 3, BEAM = 4, LIST_COUNT = 5 };

    static constexpr uint32_t FLAG_SLIPPERY = 0x800;
    static constexpr uint32_t FLAG_SUSPENDED = 0x4000;
    static constexpr int SOUND_SLIPPERY_ENDS = 309;

    void clear();
    // The first entry of the object in each list goes; nothing is restored.
    void removeObject(GameObject* object);
    int addTimedEffect(GameObject* object, bool suspend, int32_t duration) override;
    int32_t slipperyTicksLeft(const GameObject* object) const;

    // An object entering a sensor's area: true when a new entry was made.
    bool enter(List list, CompAreaSensor* sensor, GameObject* object);
    // An object leaving it; a suspend entry that ends is restored.
    void leave(List list, GameObject* object);
    // Every entry a sensor made goes (suspend entries restored, beam
    // entries given their parting kick).
    void removeSensor(CompAreaSensor* sensor);

    void update(GameWorld& world, Match* match);

    std::vector<AreaEffect>& list(List l) { return m_lists[l]; }
    const std::vector<AreaEffect>& list(List l) const { return m_lists[l]; }
    const AreaEffect* find(List l, const GameObject* object) const;

    // Suspend, damage, beam and slippery in that order (heal entries are not
    // kept); objects by their index in the list given, -1 for none.
    void writeState(b2StateStream& stream, const std::vector<GameObject*>& objects) const;
    // Appends the records read; false (stream failed) on a short or
    // inconsistent record, keeping what was read whole.
    bool readState(b2StateStream& stream, const std::vector<GameObject*>& objects);
    // One list's count and records, as above (the extended snapshot keeps the heal list this way).
    void writeListState(b2StateStream& stream, const std::vector<GameObject*>& objects, List l) const;
    bool readListState(b2StateStream& stream, const std::vector<GameObject*>& objects, List l);

private:
    int findIndex(List l, const GameObject* object) const;
    void restoreSuspended(const AreaEffect& e);
    void tickSuspend(Match* match);
    void tickDamage(GameWorld& world, Match* match, std::vector<AreaEffect>& list, size_t i);
    void tickBeams(GameWorld& world, Match* match);

    std::vector<AreaEffect> m_lists[LIST_COUNT];
};

} // namespace kv
