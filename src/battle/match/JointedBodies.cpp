/*
 * Walks the joint graph by recursion, using the output list itself as the record of visited
 * bodies, which ends the walk when joints form a loop.
 */
#include "battle/match/JointedBodies.h"

#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/joints/b2Joint.h"

#include <algorithm>

namespace kv {

namespace {

bool jointedListed(const std::vector<b2Body*>& out, const b2Body* body)
{
    return std::find(out.begin(), out.end(), body) != out.end();
}

void jointedVisit(std::vector<b2Body*>& out, b2Body* body, bool (*accept)(b2Body*))
{
    // Added before the accept test and the recursion, so a refused body stays listed and a joint
    // leading back here finds it.
    out.push_back(body);
    if (accept != nullptr && !accept(body)) {
        return;
    }
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
        b2Body* a = edge->joint->GetBodyA();
        b2Body* b = edge->joint->GetBodyB();
        if (a != nullptr && !jointedListed(out, a)) {
            jointedVisit(out, a, accept);
        }
        if (b != nullptr && !jointedListed(out, b)) {
            jointedVisit(out, b, accept);
        }
    }
}

} // namespace

void collectJointedBodies(std::vector<b2Body*>& out, b2Body* start, bool (*accept)(b2Body*))
{
    out.clear();
    if (start != nullptr) {
        jointedVisit(out, start, accept);
    }
}

} // namespace kv
