#pragma once

#include <cstdint>

namespace kv {

class Component;

// One link of a component to another (joint ends, signal targets). Records
// made in a world are owned by its signal manager, which finds them by
// target when a component goes.
struct LinkRecord {
    int32_t delay = 0;         // 0: a signal is delivered at once, else queued
    int32_t pendingTicks = 0;  // cleared when a signal is sent
    uint8_t value = 0;         // signal value last sent
    int32_t index = 0;         // link slot at the owner
    Component* owner = nullptr;
    Component* target = nullptr;
};

} // namespace kv
