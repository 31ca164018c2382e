#include "battle/components/UnitAnimTable.h"

#include <gtest/gtest.h>

namespace {

// A key the reader has not yet overwritten poses nothing: no offset and both
// part rotations the identity quaternion (w = 1), so unfilled keys of a
// short track cannot fold a unit's parts to zero.
TEST(UnitAnimTableKeys, FreshKeysHoldZeroOffsetsAndIdentityRotations)
{
    std::vector<kv::UnitAnimTable::Key> keys(4);
    for (const kv::UnitAnimTable::Key& key : keys) {
        EXPECT_EQ(key.position[0], 0.0f);
        EXPECT_EQ(key.position[1], 0.0f);
        EXPECT_EQ(key.pair[0], 0.0f);
        EXPECT_EQ(key.pair[1], 0.0f);
        EXPECT_EQ(key.pair2[0], 0.0f);
        EXPECT_EQ(key.pair2[1], 0.0f);
        EXPECT_EQ(key.scalar, 0.0f);
        EXPECT_EQ(key.scalar2, 0.0f);
        for (const float* q : {key.rotation, key.rotation2}) {
            EXPECT_EQ(q[0], 0.0f);
            EXPECT_EQ(q[1], 0.0f);
            EXPECT_EQ(q[2], 0.0f);
            EXPECT_EQ(q[3], 1.0f);
        }
    }
}

} // namespace
