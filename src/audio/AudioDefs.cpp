/*
 * Maps unit types, material pairs and object keys to sound numbers and hands the chosen ones to
 * Audio. The constant rows are expanded by buildTables() into arrays held in one shared state, and
 * until that has run the lookups yield 0 and the table-driven sounds stay silent. Unit sounds are
 * plain lookups, while collisions also pass a strength threshold and a per-pair interval. Looping
 * sounds are kept in a list by object key, from the first active update until they are stopped by
 * key or all together.
 */
#include "audio/AudioDefs.h"

#include "audio/Audio.h"
#include "foundation/system/Time.h"

#include <algorithm>
#include <vector>

namespace kv {

namespace {

// The row applies to every type from first to last inclusive, so {47, 48} fills two types with the
// same sounds. The sounds follow the order of AudioDefs::Column, and 0 means silence. Both ends
// must stay within 0-99, because buildTables() indexes with them unchecked.
struct UnitSoundRow {
    int32_t first;
    int32_t last;
    uint16_t sounds[AudioDefs::COLUMNS];
};

// Unit types not listed have no sounds.
constexpr UnitSoundRow kUnitSoundRows[] = {
    {0, 0, {387, 388, 383, 385, 384, 98, 0, 0}},
    {1, 1, {370, 371, 0, 0, 69, 77, 0, 0}},
    {2, 2, {360, 361, 356, 358, 357, 101, 0, 0}},
    {3, 3, {403, 404, 0, 0, 402, 401, 0, 0}},
    {4, 4, {303, 304, 270, 272, 271, 0, 0, 0}},
    {5, 5, {246, 247, 244, 243, 242, 101, 0, 0}},
    {6, 6, {373, 374, 0, 0, 69, 0, 0, 0}},
    {7, 7, {288, 289, 0, 287, 286, 0, 0, 0}},
    {8, 8, {268, 269, 250, 267, 266, 249, 0, 0}},
    {9, 9, {275, 276, 0, 272, 273, 0, 0, 0}},
    {10, 10, {293, 294, 0, 292, 290, 291, 0, 0}},
    {11, 11, {214, 215, 0, 0, 69, 216, 0, 0}},
    {12, 12, {279, 280, 0, 278, 277, 0, 0, 0}},
    {13, 13, {367, 368, 366, 365, 364, 0, 369, 0}},
    {14, 14, {296, 297, 250, 0, 66, 249, 0, 0}},
    {15, 15, {0, 0, 250, 0, 65, 249, 0, 0}},
    {16, 16, {412, 413, 408, 410, 409, 98, 0, 0}},
    {17, 17, {0, 281, 270, 272, 271, 274, 0, 0}},
    {18, 18, {393, 394, 389, 391, 390, 392, 0, 0}},
    {19, 19, {362, 363, 250, 0, 66, 249, 0, 0}},
    {20, 20, {399, 400, 397, 396, 395, 0, 398, 0}},
    {21, 21, {417, 418, 416, 0, 414, 415, 0, 0}},
    {22, 22, {219, 220, 0, 0, 217, 218, 0, 0}},
    {23, 23, {343, 344, 0, 272, 342, 0, 0, 0}},
    {24, 24, {321, 322, 317, 319, 318, 98, 0, 0}},
    {25, 25, {256, 257, 250, 0, 66, 249, 0, 0}},
    {26, 26, {315, 316, 311, 313, 312, 101, 0, 0}},
    {27, 27, {405, 406, 250, 0, 66, 249, 0, 0}},
    {29, 29, {326, 327, 0, 324, 323, 325, 0, 0}},
    {30, 30, {253, 254, 252, 251, 248, 100, 0, 0}},
    {31, 31, {0, 0, 250, 0, 65, 249, 0, 0}},
    {35, 35, {208, 209, 0, 206, 205, 0, 0, 0}},
    {37, 37, {301, 302, 298, 300, 298, 299, 0, 0}},
    {38, 38, {227, 228, 0, 231, 230, 229, 0, 0}},
    {39, 39, {353, 354, 350, 0, 351, 352, 0, 0}},
    {40, 40, {380, 382, 0, 376, 375, 0, 0, 0}},
    {41, 41, {284, 285, 0, 0, 282, 283, 0, 0}},
    {42, 42, {239, 240, 0, 236, 234, 237, 0, 235}},
    {43, 43, {307, 308, 0, 0, 305, 0, 0, 0}},
    {44, 44, {340, 341, 250, 0, 67, 249, 0, 0}},
    {47, 48, {0, 56, 0, 0, 57, 0, 0, 0}},
    {49, 49, {332, 333, 328, 330, 329, 0, 0, 0}},
    {50, 50, {0, 58, 0, 0, 66, 0, 0, 0}},
    {51, 54, {0, 45, 0, 46, 47, 0, 0, 0}},
    {55, 55, {256, 40, 250, 0, 66, 249, 0, 0}},
    {56, 56, {203, 204, 0, 0, 0, 0, 0, 0}},
    {58, 58, {225, 226, 224, 222, 221, 101, 0, 0}},
    {59, 59, {210, 211, 250, 0, 69, 249, 0, 0}},
    {60, 60, {338, 339, 334, 336, 335, 0, 0, 0}},
    {63, 63, {0, 120, 0, 0, 0, 0, 0, 0}},
    {64, 64, {348, 349, 0, 347, 345, 346, 0, 0}},
    {67, 69, {0, 146, 0, 0, 0, 0, 0, 0}},
    {70, 71, {0, 147, 0, 0, 0, 0, 0, 0}},
};

// Each pair must name the smaller material first, since lookups sort their two materials and would
// never reach a pair written as {3, 0}. pairCount must match the pairs written: the unused ones
// are zero-filled and would otherwise be read as the pair {0, 0}.
struct CollisionRow {
    uint16_t sound;
    float scale;
    float threshold;
    int32_t pairs[4][2];
    int32_t pairCount;
};

constexpr CollisionRow kCollisionRows[] = {
    {194, 0.01f, 0.1f, {{0, 1}, {1, 1}}, 2},
    {116, 0.01f, 0.2f, {{1, 2}}, 1},
    {97, 0.05f, 0.05f, {{0, 3}, {3, 3}, {3, 7}}, 3},
    {92, 0.05f, 0.05f, {{0, 4}, {4, 4}}, 2},
    {100, 0.05f, 0.05f, {{0, 5}, {5, 5}}, 2},
    {91, 0.05f, 0.05f, {{0, 6}, {3, 6}, {6, 6}, {6, 7}}, 4},
    {86, 0.05f, 0.05f, {{0, 7}, {7, 7}}, 2},
    {295, 0.05f, 0.05f, {{0, 8}, {3, 8}, {6, 8}, {7, 8}}, 4},
};

struct LoopSound {
    uint64_t key;
    SoundHandle handle;
};

struct DefsState {
    uint16_t units[AudioDefs::UNIT_TYPES][AudioDefs::COLUMNS] = {};
    CollisionSound collisions[AudioDefs::MATERIALS][AudioDefs::MATERIALS];
    std::vector<LoopSound> loops;
    uint32_t (*clock)() = nullptr;
};

// The state is constructed on first use, so it is ready even for a call made during static
// initialisation elsewhere.
DefsState& defsState()
{
    static DefsState state;
    return state;
}

uint32_t defsNow()
{
    const DefsState& s = defsState();
    return s.clock != nullptr ? s.clock() : f::Time::getMilliseconds();
}

void playUnitColumn(int32_t unitType, int32_t column, float parameter, float volume)
{
    const uint16_t sound = AudioDefs::unitSound(unitType, column);
    if (sound != 0) {
        Audio::playSfx(sound, AudioPosition(), nullptr, parameter, volume, 1.0f);
    }
}

} // namespace

void AudioDefs::buildTables()
{
    buildCollisionTable();
    DefsState& s = defsState();
    // Clearing first makes a rebuild start from silence, so types without a row end up all 0.
    for (auto& row : s.units) {
        std::fill(std::begin(row), std::end(row), uint16_t(0));
    }
    for (const UnitSoundRow& row : kUnitSoundRows) {
        for (int32_t type = row.first; type <= row.last; ++type) {
            std::copy(std::begin(row.sounds), std::end(row.sounds), s.units[type]);
        }
    }
}

void AudioDefs::buildCollisionTable()
{
    DefsState& s = defsState();
    for (auto& row : s.collisions) {
        for (CollisionSound& entry : row) {
            // A fresh entry also forgets its last play and returns to the 100 ms interval, so
            // rebuilding lets every pair sound again at once.
            entry = CollisionSound();
        }
    }
    for (const CollisionRow& row : kCollisionRows) {
        for (int32_t i = 0; i < row.pairCount; ++i) {
            CollisionSound& entry = s.collisions[row.pairs[i][0]][row.pairs[i][1]];
            entry.sound = row.sound;
            entry.scale = row.scale;
            entry.threshold = row.threshold;
        }
    }
}

uint16_t AudioDefs::unitSound(int32_t unitType, int32_t column)
{
    if (unitType < 0 || unitType >= UNIT_TYPES || column < 0 || column >= COLUMNS) {
        return 0;
    }
    return defsState().units[unitType][column];
}

const CollisionSound* AudioDefs::collision(int32_t a, int32_t b)
{
    if (a < 0 || a >= MATERIALS || b < 0 || b >= MATERIALS) {
        return nullptr;
    }
    // Sorting the materials makes the order of the arguments irrelevant: (7, 3) and (3, 7) both
    // give entry [3][7]. The pointer refers to the live table entry, so later plays and rebuilds
    // show through it.
    return &defsState().collisions[std::min(a, b)][std::max(a, b)];
}

void AudioDefs::playUnitSelectSound(int32_t unitType)
{
    playUnitColumn(unitType, ColumnSelect, 1.0f, 0.75f);
}

void AudioDefs::playUnitSpawnSound(int32_t unitType)
{
    playUnitColumn(unitType, ColumnSpawn, 1.0f, 1.0f);
}

void AudioDefs::playUnitAttachSound(int32_t unitType)
{
    playUnitColumn(unitType, ColumnAttach, 1.0f, 1.0f);
}

void AudioDefs::playUnitHeavyHitSound(int32_t unitType)
{
    playUnitColumn(unitType, ColumnHeavyHit, 1.0f, 1.0f);
}

void AudioDefs::playUnitDeathSound(int32_t unitType)
{
    playUnitColumn(unitType, ColumnDeath, 1.0f, 1.0f);
}

void AudioDefs::playUnitMotionSound(int32_t unitType)
{
    // Shares its column with playUnitAreaSound() but plays at reduced parameter and volume.
    playUnitColumn(unitType, ColumnMotion, 0.8f, 0.4f);
}

void AudioDefs::playUnitAreaSound(int32_t unitType)
{
    playUnitColumn(unitType, ColumnMotion, 1.0f, 1.0f);
}

void AudioDefs::playUnitContactSound(int32_t unitType)
{
    playUnitColumn(unitType, ColumnContact, 1.0f, 1.0f);
}

void AudioDefs::playUnitSound(int32_t unitType, int32_t secondType)
{
    // Of the listed types only 42 fills this column: secondType 42 plays 235, while unitType 42
    // with secondType 3 falls through to its spawn sound, 240. An out-of-range secondType reads as
    // 0 and falls through too.
    const uint16_t own = unitSound(secondType, ColumnUnitSound);
    if (own != 0) {
        Audio::playSfx(own);
        return;
    }
    playUnitColumn(unitType, ColumnSpawn, 1.0f, 1.0f);
}

void AudioDefs::playLightHitSound()
{
    Audio::playSfx(LIGHT_HIT_SOUND, AudioPosition(), nullptr, 0.5f, 1.0f, 1.0f);
}

void AudioDefs::playCollision(int32_t materialA, int32_t materialB, float strength)
{
    if (materialA < 0 || materialB < 0 || materialA >= MATERIALS || materialB >= MATERIALS) {
        return;
    }
    CollisionSound& entry = defsState().collisions[std::min(materialA, materialB)][std::max(materialA, materialB)];
    if (entry.sound == 0) {
        return;
    }
    const float v = entry.scale * strength;
    // Written as a negated comparison so that a NaN strength is rejected as well. With scale 0.01
    // and threshold 0.1, a strength of 5 gives 0.05 and stays silent, while 20 gives 0.2 and
    // passes.
    if (!(v >= entry.threshold)) {
        return;
    }
    const uint32_t now = defsNow();
    // The unsigned difference stays right when the millisecond counter wraps: a play 16 ms before
    // the wrap and a call 20 ms after it are 36 ms apart. The played flag keeps a pair that has
    // never sounded from being held back while the clock is still below the interval.
    if (entry.played && now - static_cast<uint32_t>(entry.lastPlay) < static_cast<uint32_t>(entry.interval)) {
        return;
    }
    // Stamped only for hits that get this far, so suppressed hits don't prolong the wait. The
    // interval starts whatever playSfx() returns.
    entry.lastPlay = static_cast<int32_t>(now);
    entry.played = true;
    Audio::playSfx(entry.sound, AudioPosition(), nullptr, std::min(v, 1.0f), 1.0f, 1.0f);
}

void AudioDefs::updateLoopSound(uint64_t objectKey, int32_t unitType, bool active, float intensity)
{
    // Going inactive doesn't end a running loop; that takes stopLoopSound() or
    // stopAllObjectSounds().
    if (!active) {
        return;
    }
    const uint16_t sound = unitSound(unitType, ColumnMotion);
    if (sound == 0) {
        return;
    }
    DefsState& s = defsState();
    for (LoopSound& loop : s.loops) {
        // A known key keeps the sound it started with, even if unitType now maps to another. This
        // search also keeps keys unique. With intensity 0.5 the first call starts the sound at 0.5
        // and the next sets the impact to 0.1.
        if (loop.key == objectKey) {
            Audio::setImpact(loop.handle, 0.2f * intensity);
            return;
        }
    }
    // Kept also when the play was refused: the object gets one try.
    s.loops.push_back({objectKey, Audio::playSfx(sound, AudioPosition(), nullptr, intensity, 1.0f, 1.0f)});
}

void AudioDefs::stopLoopSound(uint64_t objectKey)
{
    DefsState& s = defsState();
    for (size_t i = 0; i < s.loops.size(); ++i) {
        if (s.loops[i].key == objectKey) {
            Audio::stopEvent(s.loops[i].handle);
            s.loops.erase(s.loops.begin() + static_cast<std::ptrdiff_t>(i));
            // Returning at once is enough because a key occurs at most once, and it avoids
            // stepping on with an index the erase has shifted.
            return;
        }
    }
}

void AudioDefs::stopAllObjectSounds()
{
    DefsState& s = defsState();
    for (LoopSound& loop : s.loops) {
        Audio::stopEvent(loop.handle);
    }
    s.loops.clear();
    for (auto& row : s.collisions) {
        for (CollisionSound& entry : row) {
            entry.lastPlay = -60;
            // Clearing this flag is what lifts the interval, as playCollision() ignores lastPlay
            // without it. The sound assignments stay, so no rebuild is needed afterwards.
            entry.played = false;
        }
    }
}

size_t AudioDefs::loopSoundCount()
{
    // Counts tracked keys, including those whose play was refused, so it can exceed the number of
    // sounds heard.
    return defsState().loops.size();
}

void AudioDefs::setMillisecondClock(uint32_t (*clock)())
{
    // Times already stored in collision entries are not converted to the new clock;
    // stopAllObjectSounds() or a rebuild discards them.
    defsState().clock = clock;
}

} // namespace kv
