#pragma once

#include <cstdint>

// A challenge event with its weight; (-1, 100, 0) stands for no event.
class LogicChallengeEventData {
public:
    LogicChallengeEventData() = default;
    LogicChallengeEventData(int32_t id, int32_t probability, int32_t variation)
        : m_id(id), m_probability(probability), m_variation(variation)
    {
    }

    int32_t m_id = -1;
    int32_t m_probability = 100;
    int32_t m_variation = 0;
};
