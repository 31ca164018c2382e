/*
 * Visits a group of jointed bodies by recursion, with one list of seen bodies shared by all
 * levels. When the listener refuses a body, the false result unwinds every level without further
 * visits.
 */
#include "battle/world/BodyIterator.h"

#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/joints/b2Joint.h"

#include <algorithm>
#include <vector>

namespace kv {

namespace {

// Membership by value, never by address order, so the order is the same on
// every run.
bool bodyWalkVisit(std::vector<b2Body*>& seen, b2Body* body, BodyIterator::Listener& listener)
{
    // Recorded before its joints are followed, because each of them also names this body and would
    // lead back here.
    seen.push_back(body);
    if (!listener.visit(body)) {
        return false;
    }
    for (b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
        for (b2Body* next : {edge->joint->GetBodyA(), edge->joint->GetBodyB()}) {
            if (next != nullptr && std::find(seen.begin(), seen.end(), next) == seen.end() &&
                !bodyWalkVisit(seen, next, listener)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

BodyIterator::Listener::~Listener() = default;

bool BodyIterator::walk(b2Body* start, Listener& listener)
{
    std::vector<b2Body*> seen;
    // A null start counts as a completed walk.
    return start == nullptr || bodyWalkVisit(seen, start, listener);
}

} // namespace kv
