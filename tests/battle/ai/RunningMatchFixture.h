#pragma once

#include "battle/match/MatchFixture.h"
#include "battle/objects/GameObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace aitest {

// A running match (past its countdown) that the AI tests drive by hand, with
// objects of their own in the unit list.
class RunningMatchTest : public matchtest::MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        ASSERT_EQ(prepare(), kv::Match::PREPARE_OK);
        for (int i = 0; i < 2000 && match.state != kv::Match::RUNNING; ++i) {
            match.update(0.0f);
        }
        ASSERT_EQ(match.state, kv::Match::RUNNING);
    }
    void TearDown() override
    {
        // The objects are the test's: out of the list before the match releases it.
        for (size_t i = 0; i < owned.size(); ++i) {
            match.units->units().pop_back();
        }
        MatchTest::TearDown();
    }

    kv::GameObject* add(int8_t side, int8_t unitType, float x, float y)
    {
        owned.push_back(std::make_unique<kv::GameObject>());
        kv::GameObject* o = owned.back().get();
        o->side = side;
        o->unitType = unitType;
        o->transform.position[0] = x;
        o->transform.position[1] = y;
        match.units->units().push_back(o);
        return o;
    }

    std::vector<std::unique_ptr<kv::GameObject>> owned;
};

} // namespace aitest
