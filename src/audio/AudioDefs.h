#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// One entry of the material collision table.
struct CollisionSound {
    uint16_t sound = 0; // sound-table index, 0: none
    float scale = 0.0f;
    float threshold = 0.0f;
    int32_t interval = 100; // milliseconds between two plays
    int32_t lastPlay = 0;   // milliseconds, as the clock read
    bool played = false;    // lastPlay holds a real play
};

// The game's fixed sound assignments: eight sounds per unit type, the sound
// of each pair of materials, and the looping sounds of battle objects (keyed
// by the caller's object key). Everything plays through Audio::playSfx.
class AudioDefs {
public:
    static constexpr int32_t UNIT_TYPES = 100;
    static constexpr int32_t COLUMNS = 8;
    static constexpr int32_t MATERIALS = 16;
    static constexpr int32_t LIGHT_HIT_SOUND = 95;

    enum Column {
        ColumnSelect = 0,
        ColumnSpawn = 1,
        ColumnAttach = 2,
        ColumnHeavyHit = 3,
        ColumnDeath = 4,
        ColumnMotion = 5,
        ColumnContact = 6,
        ColumnUnitSound = 7,
    };

    static void buildTables();
    static void buildCollisionTable();

    // 0 for types outside 0-99 and columns outside 0-7.
    static uint16_t unitSound(int32_t unitType, int32_t column);
    // The entry of two materials (upper triangle); null outside 0-15.
    static const CollisionSound* collision(int32_t a, int32_t b);

    static void playUnitSelectSound(int32_t unitType);
    static void playUnitSpawnSound(int32_t unitType);
    static void playUnitAttachSound(int32_t unitType);
    static void playUnitHeavyHitSound(int32_t unitType);
    static void playUnitDeathSound(int32_t unitType);
    static void playUnitMotionSound(int32_t unitType);
    // The motion column at full parameter and volume (an area sensor).
    static void playUnitAreaSound(int32_t unitType);
    static void playUnitContactSound(int32_t unitType);
    // Column 7 of secondType when it has one, else column 1 of unitType.
    static void playUnitSound(int32_t unitType, int32_t secondType);
    static void playLightHitSound();

    static void playCollision(int32_t materialA, int32_t materialB, float strength);

    // The object's looping sound: started with parameter = intensity, then
    // its "impact" follows 0.2 x intensity. Nothing while inactive.
    static void updateLoopSound(uint64_t objectKey, int32_t unitType, bool active, float intensity);
    static void stopLoopSound(uint64_t objectKey);
    static void stopAllObjectSounds();
    static size_t loopSoundCount();

    // The millisecond clock of the collision intervals (null: the wall clock).
    static void setMillisecondClock(uint32_t (*clock)());
};

} // namespace kv
