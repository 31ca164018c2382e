/*
 * Starts a melee scene before each test and stops it afterwards; a failed start skips the test
 * body.
 */
#pragma once

#include "support/MeleeScene.h"

#include <gtest/gtest.h>

namespace meleetest {

class MeleeMatch : public ::testing::Test, protected MeleeScene {
protected:
    void SetUp() override { ASSERT_TRUE(start()); }
    void TearDown() override { stop(); }
};

} // namespace meleetest
