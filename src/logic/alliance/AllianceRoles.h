#pragma once

#include <cstdint>

// Clan roles: 0 none, 1 member, 2 leader, 3 elder, 4 co-leader.
namespace AllianceRoles {

constexpr int32_t Member = 1;
constexpr int32_t Leader = 2;
constexpr int32_t Elder = 3;
constexpr int32_t CoLeader = 4;

// Whether a clan member of actor's role may kick or change the role of one
// of target's role: a leader anyone, a co-leader anyone but a leader or
// another co-leader, an elder only members; nobody else.
constexpr bool mayManage(int32_t actor, int32_t target)
{
    switch (actor) {
        case Leader:
            return true;
        case CoLeader:
            return target != Leader && target != CoLeader;
        case Elder:
            return target < Leader;
        default:
            return false;
    }
}

}  // namespace AllianceRoles
