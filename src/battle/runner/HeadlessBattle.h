#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// What a headless battle is played with.
struct HeadlessBattleOptions {
    uint32_t seed = 1;
    int32_t level = 0;
    int32_t playerLevels[2] = {1, 1};
    // Eight packed cards per side (unit in the low 16 bits, level in the high 16).
    int32_t decks[2][8] = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 9, 10, 11, 12, 13, 14, 15}};
    // A recorded event stream to replay instead of playing.
    const std::vector<uint8_t>* replay = nullptr;
    int32_t maxTicks = 200000;
};

struct HeadlessBattleResult {
    int prepareResult = 0;
    int replayError = 0;
    int32_t winner = -1;
    int32_t crowns[2] = {0, 0};
    int32_t ticks = 0;
    int32_t plays = 0;
    uint32_t finalChecksum = 0;
    uint64_t checksumDigest = 0; // FNV-1a over every tick's checksum
    std::vector<uint8_t> recording;
};

// A whole battle without a screen: both sides played by seeded random
// players whose plays come back as confirmed drops 30 ticks later, as the
// server sends them, or a recording replayed in replay mode.
class HeadlessBattle {
public:
    // The battle rules ("/logic/settings.json") and unit prototypes from the
    // content pack and the resource catalogue from the core pack, once the
    // packs are open. False with the reason when one does not load.
    static bool loadData(std::string& error);
    static void releaseData();
    // Checksums, when given, receives the checksum after every update.
    static HeadlessBattleResult run(const HeadlessBattleOptions& options, std::vector<uint32_t>* checksums = nullptr);
};

} // namespace kv
