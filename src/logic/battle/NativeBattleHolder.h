#pragma once

#include <cstdint>
#include <vector>

namespace kv {

class Match;

// What one native logic keeps of its battle: the match it drives (not
// owned: the process-wide one), the snapshot between its size query and its
// read, a recorded battle handed over with the set-up, and the player data
// words passed through to the match.
class NativeBattleHolder {
public:
    static constexpr int32_t PLAYER_DATA_WORDS = 2;

    Match* match = nullptr;
    // Written by a size query of the snapshot channel, handed out and freed
    // by the read that follows.
    std::vector<uint8_t> snapshot;
    std::vector<uint8_t> recording;
    int32_t recordingStartTick = 0;
    bool replay = false;
    int32_t flags = 2;
    int32_t playerData[4][PLAYER_DATA_WORDS] = {};
};

} // namespace kv
