#pragma once

#include <cstdint>

// What the game fills for the two-step command submission: the type, then
// (for the attach) the encoded command; the reserve fills the two ticks.
struct CommandSendRequest {
    int32_t type = 0;
    const uint8_t* payload = nullptr; // not owned
    int32_t length = 0;
    int32_t issueTick = -1;
    int32_t executeTick = -1;
};
