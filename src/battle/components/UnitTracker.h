#pragma once

namespace kv {

class GameObject;

// Told by the match when a unit leaves the world, so a component holding it
// as a target lets go.
class UnitTracker {
public:
    UnitTracker() = default;
    virtual ~UnitTracker() = default;
    UnitTracker(const UnitTracker&) = delete;
    UnitTracker& operator=(const UnitTracker&) = delete;

    virtual void onUnitRemoved(GameObject* unit) = 0;
};

} // namespace kv
