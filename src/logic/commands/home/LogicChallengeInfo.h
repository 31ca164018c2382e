#pragma once

#include "foundation/text/String.h"

#include <cstdint>

class LogicGameModeSettings;
class LogicLong;

// What the challenge command hands to the avatar's listener: a challenge
// posted to the clan, sent to one friend, or a text sent to a challenge.
// Owns its target id and mode settings.
class LogicChallengeInfo {
public:
    LogicChallengeInfo();
    ~LogicChallengeInfo();
    LogicChallengeInfo(const LogicChallengeInfo&) = delete;
    LogicChallengeInfo& operator=(const LogicChallengeInfo&) = delete;

    // Frees the target id and the mode settings; back to the initial values.
    void reset();

    String message;
    int32_t tagValue;
    String text;
    int32_t targetKind;
    int32_t targetFlag;
    String externalId;
    bool firstFlag;
    bool secondFlag;

    const LogicGameModeSettings* getModeSettings() const { return m_modeSettings; }
    // Takes ownership (null: none).
    void setModeSettings(LogicGameModeSettings* settings);
    const LogicLong* getTargetId() const { return m_targetId; }
    // Takes ownership (null: none).
    void setTargetId(LogicLong* id);

private:
    LogicGameModeSettings* m_modeSettings;
    LogicLong* m_targetId;
};
