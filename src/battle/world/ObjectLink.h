#pragma once

namespace kv {

class Component;
class GameObject;

// A component's hold on another object that the world keeps, so the
// component hears of the object leaving (and snapshots restore the pair).
struct ObjectLink {
    Component* component = nullptr;
    GameObject* target = nullptr;
};

} // namespace kv
