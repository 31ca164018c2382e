#pragma once

#include <cstdint>
#include <vector>

// One frame as the game peer saw it: header fields, the deciphered payload
// and the bytes exactly as they came over the wire.
struct PeerFrame {
    int32_t type = 0;
    int32_t version = 0;
    std::vector<uint8_t> payload;
    std::vector<uint8_t> wire;
    int32_t connection = 0; // index of the connection it arrived on
};
