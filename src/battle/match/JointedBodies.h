#pragma once

#include <vector>

class b2Body;

namespace kv {

// Every body reachable from start through joints, depth first, in visit
// order; a body the visitor refuses is listed but not walked through.
// Membership is checked by value, never by address order, so the list is
// the same on every run.
void collectJointedBodies(std::vector<b2Body*>& out, b2Body* start, bool (*accept)(b2Body*) = nullptr);

} // namespace kv
