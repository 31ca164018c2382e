#pragma once

#include "battle/match/MatchSettings.h"

#include <cstdint>
#include <vector>

namespace kv {

// The owned cards a training deck is drawn from (the home's collection).
class TrainingCollection {
public:
    virtual ~TrainingCollection();
    virtual bool hasCard(int32_t unit) const = 0;
    virtual int32_t cardLevel(int32_t unit) const = 0;
    virtual int32_t cardCount() const = 0;
    // The unit type of the owned card at an index below cardCount().
    virtual int32_t cardAt(int32_t index) const = 0;
};

// The companion unit types a trained card is paired with, in table order;
// empty for a unit type without an entry.
const std::vector<int32_t>& trainingCompanions(int32_t unit);

// The settings of a training battle (mode 2) for an owned card: the card,
// up to two owned companions picked at random, then random owned cards up
// to four distinct ones. randomInt is the host's generator (never the
// battle's). False, settings untouched, when the card is not owned. A
// collection of fewer than four distinct cards gives a shorter deck.
bool makeTrainingSettings(int32_t unit, const TrainingCollection& cards, int (*randomInt)(), MatchSettings& settings);

} // namespace kv
