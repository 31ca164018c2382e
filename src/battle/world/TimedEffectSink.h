#pragma once

#include <cstdint>

namespace kv {

class GameObject;

// Where the world's timed area effects go (slippery and suspend records);
// the area-effect lists implement it.
class TimedEffectSink {
public:
    virtual ~TimedEffectSink() = default;
    // 1 when a new record was made.
    virtual int addTimedEffect(GameObject* object, bool suspend, int32_t duration) = 0;
};

} // namespace kv
