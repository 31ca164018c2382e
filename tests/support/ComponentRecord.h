#pragma once

// A component's snapshot record: written, read into another component of
// the same type, written again; both records must be the same bytes.

#include "battle/components/Component.h"
#include "physics/common/b2StateStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace battletest {

inline std::vector<uint8_t> componentRecord(const kv::Component& component)
{
    std::vector<uint8_t> buffer(4096);
    b2StateStream out(buffer.data(), static_cast<int64_t>(buffer.size()));
    component.writeState(out);
    EXPECT_FALSE(out.HasFailed());
    buffer.resize(static_cast<size_t>(out.GetPosition()));
    return buffer;
}

// The record's size; the copy holds what the record carries.
inline size_t roundTripRecord(const kv::Component& from, kv::Component& to)
{
    const std::vector<uint8_t> first = componentRecord(from);
    b2StateStream in(first.data(), static_cast<int64_t>(first.size()));
    to.readState(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.GetRemaining(), 0);
    EXPECT_EQ(componentRecord(to), first);
    return first.size();
}

} // namespace battletest
