#pragma once

#include <cstdint>
#include <vector>

class b2Body;
class b2Fixture;
class b2Joint;
class b2StateStream;
class b2World;

// The whole physics world as one big-endian state record: bodies with their
// fixtures, proxies and shapes, the broad-phase tree node by node, contacts,
// joints, the world's step words and the broad-phase buffers. Reading it
// into an empty world gives a world whose next steps match the written one
// bit for bit. Bodies, fixtures and joints are numbered in the tables (static
// bodies first, then the others, in list order; fixtures in body order; joints
// in list order) so that game records can refer to them.
//
// Not carried: user data of every object (cleared on reading), listeners,
// the step settings (sleeping, warm starting, continuous physics,
// sub-stepping and whether a sub-stepped pass is still running), the
// interpolation transform xf0 (set to xf), the end neighbours of chains and
// the revolute limit state (both in the extended record), the tree's insertion statistics and the profile.
class b2WorldState
{
public:
    enum Result
    {
        e_ok = 0,
        e_truncated,  // the stream ended inside the record
        e_corrupt,    // a count, index, type or link that the writer cannot produce
        e_notEmpty,   // the target world already holds objects, or is stepping
    };

    // Builds the tables and writes the record. False when the stream ran out
    // of room (or a body has more fixtures than the count byte can hold).
    bool Write(b2StateStream* stream, const b2World* world);
    // Convenience: the whole record in a buffer of its own.
    bool Write(std::vector<uint8_t>* out, const b2World* world);

    // Reads a record into an empty world and fills the tables. On any failure
    // the world is left empty (no bodies, contacts, joints or proxies, and its
    // step words untouched) and the tables are cleared.
    Result Read(b2StateStream* stream, b2World* world);

    // The extended record also carries what the plain one leaves out and a
    // restored world needs to step as the written one: each chain's ghost
    // vertices (after its shape record) and each revolute joint's limit
    // state (one byte after its joint record). Set before Write or Read.
    bool m_extended = false;

    std::vector<b2Body*> m_bodies;
    std::vector<b2Fixture*> m_fixtures;
    std::vector<b2Joint*> m_joints;
};
