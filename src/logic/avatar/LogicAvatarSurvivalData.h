#pragma once

#include <cstdint>

// The survival run the server reports with an avatar.
class LogicAvatarSurvivalData {
public:
    int32_t m_survivalId = -1;
    int32_t m_wins = 0;
    int32_t m_losses = 0;
};
