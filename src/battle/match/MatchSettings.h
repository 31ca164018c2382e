/*
 * Gathers the creator's choices as plain 32-bit words with in-class defaults, so a record nobody
 * filled in already holds usable starting values.
 */
#pragma once

#include <cstdint>

namespace kv {

// The creator's settings of a match: 44 words copied in whole.
struct MatchSettings {
    int32_t challengeOverride = 0;
    int32_t resultTarget = -1;
    int32_t aiParamA = 0;
    int32_t aiParamB = 0;
    int32_t aiKind = 0;
    int32_t seedOverride = 0;
    int32_t levelOverride = -1;
    int32_t meterItemOverride = -1;
    int32_t reserved = 0;
    int32_t flatLevels = 0;
    int32_t challengeParam = -1;
    int32_t playerCount = 2;
    int32_t trainingDeck[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t opaque[24] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// 12 single words, 8 deck words and 24 opaque ones make 44; an added field breaks the build here.
static_assert(sizeof(MatchSettings) == 44 * 4, "the settings record is 44 words");

} // namespace kv
