#pragma once

#include "physics/dynamics/b2WorldCallbacks.h"

namespace kv {

// Tells a joint component that its joint died with one of its bodies.
class DestructionListener : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;
};

} // namespace kv
