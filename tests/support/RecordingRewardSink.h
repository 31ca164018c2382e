/*
 * Stores each credited reward in call order, so a test can compare the whole list with an expected
 * one.
 */
#pragma once

// Records the rewards particle tokens credit.

#include "engine/particles/ParticleEmitters.h"

#include <vector>

namespace particletest {

struct CreditedReward {
    int kind;
    int amount;
    bool withSound;
    // Comparing two vectors of rewards with == needs this; a new field must be added here to
    // count.
    bool operator==(const CreditedReward& o) const
    {
        return kind == o.kind && amount == o.amount && withSound == o.withSound;
    }
};

class RecordingRewardSink : public kv::ParticleRewardSink {
public:
    void addRewardToCounter(int kind, int amount, bool withSound) override
    {
        credited.push_back({kind, amount, withSound});
    }
    std::vector<CreditedReward> credited;
};

} // namespace particletest
