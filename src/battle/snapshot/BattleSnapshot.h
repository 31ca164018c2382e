#pragma once

#include <cstdint>

namespace kv {

// What Match::writeSnapshot and Match::readSnapshot answer.
enum SnapshotResult {
    SNAPSHOT_OK = 0,
    SNAPSHOT_NO_BATTLE = 1,       // no world (not started)
    SNAPSHOT_WRITE_FAILED = 2,    // too large, or a record the layout cannot hold
    SNAPSHOT_BAD_LAYOUT = 3,      // a layout other than 1 or 2 asked for
    // 10 + the SnapshotContainer::Result of a refused container (the match is untouched).
    SNAPSHOT_CONTAINER_BASE = 10,
    SNAPSHOT_TRUNCATED = 30,      // the payload ends inside a record
    SNAPSHOT_CORRUPT = 31,        // a count, index, type or length the writer cannot produce
    SNAPSHOT_PHYSICS = 32,        // the physics section was refused
};

} // namespace kv
