/*
 * Holds the data of one challenge and manages the two heap objects it owns, the mode settings and
 * the target id. Both setters delete the old object before keeping the new one.
 */
#include "logic/commands/home/LogicChallengeInfo.h"

#include "foundation/util/LogicLong.h"
#include "logic/home/records/LogicGameModeSettings.h"

LogicChallengeInfo::LogicChallengeInfo()
    : tagValue(0), targetKind(0), targetFlag(0), firstFlag(false), secondFlag(false), m_modeSettings(nullptr),
      m_targetId(nullptr)
{
}

// reset passes null to both setters, which frees what is owned.
LogicChallengeInfo::~LogicChallengeInfo()
{
    reset();
}

void LogicChallengeInfo::reset()
{
    message = String();
    tagValue = 0;
    text = String();
    targetKind = 0;
    targetFlag = 0;
    externalId = String();
    firstFlag = false;
    secondFlag = false;
    setModeSettings(nullptr);
    setTargetId(nullptr);
}

void LogicChallengeInfo::setModeSettings(LogicGameModeSettings* settings)
{
    // Without this test, setting the same pointer again would leave a deleted object behind.
    if (settings != m_modeSettings) {
        delete m_modeSettings;
        m_modeSettings = settings;
    }
}

void LogicChallengeInfo::setTargetId(LogicLong* id)
{
    if (id != m_targetId) {
        delete m_targetId;
        m_targetId = id;
    }
}
