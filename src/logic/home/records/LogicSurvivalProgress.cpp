/*
 * Tracks the player's runs in one event. A new active id is only stored at first; the next tick
 * sees that it differs from the run id, adopts it and zeroes the counters. startRun and addResult
 * then move the counters and report through the avatar's listener, if there is one. The full state
 * goes through the byte stream, a part of it through JSON.
 */
#include "logic/home/records/LogicSurvivalProgress.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/text/String.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/data/tables/LogicSurvivalTable.h"
#include "logic/avatar/LogicAvatar.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "codec/ByteStream.h"

namespace {

// which tells the listener what changed: 0 wins, 1 losses, 2 runs, 3 the active id. A null avatar
// or listener skips the report, while the caller's state change stands.
void reportSurvivalChange(const LogicAvatar* avatar, int32_t which, int32_t value)
{
    if (avatar != nullptr && avatar->getChangeListener() != nullptr) {
        avatar->getChangeListener()->survivalProgressChanged(which, value);
    }
}

} // namespace

LogicSurvivalProgress::LogicSurvivalProgress()
{
    reset();
}

void LogicSurvivalProgress::reset()
{
    m_activeId = 0;
    m_modeIndex = -1;
    m_eventStart = 0;
    m_eventEnd = 0;
    m_runId = 0;
    m_wins = 0;
    m_losses = 0;
    m_runs = 0;
    m_chestCollected = 0;
}

void LogicSurvivalProgress::tick(const LogicAvatar* avatar)
{
    if (m_activeId == m_runId) {
        return;
    }
    m_runId = m_activeId;
    m_wins = 0;
    m_losses = 0;
    m_runs = 0;
    m_chestCollected = 0;
    reportSurvivalChange(avatar, 3, m_activeId);
}

void LogicSurvivalProgress::startRun(const LogicAvatar* avatar)
{
    // Wins are kept across runs of the same event; clearing the losses lets addResult count again
    // after MAX_LOSSES.
    m_losses = 0;
    ++m_runs;
    reportSurvivalChange(avatar, 2, m_runs);
}

void LogicSurvivalProgress::addResult(const LogicAvatar* avatar, int32_t result)
{
    // Once either limit is reached, results are ignored: at 3 losses even a win no longer counts
    // until the losses are cleared.
    if (m_wins >= MAX_WINS || m_losses >= MAX_LOSSES) {
        return;
    }
    if (result == -1) {
        ++m_losses;
        reportSurvivalChange(avatar, 1, m_losses);
    } else if (result == 1) {
        ++m_wins;
        reportSurvivalChange(avatar, 0, m_wins);
    }
}

const LogicSurvivalModeData* LogicSurvivalProgress::getModeData() const
{
    const LogicSurvivalTable* table = LogicStaticData::getSurvivalTable();
    return table != nullptr ? table->getMode(m_modeIndex) : nullptr;
}

void LogicSurvivalProgress::encode(ChecksumEncoder& encoder) const
{
    // decode reads the same nine values in this order; a change here must be made there too.
    for (int32_t value : {m_activeId, m_modeIndex, m_eventStart, m_eventEnd, m_runId, m_wins, m_losses, m_runs,
                          m_chestCollected}) {
        encoder.writeVInt(value);
    }
}

void LogicSurvivalProgress::decode(ByteStream& stream)
{
    for (int32_t* value : {&m_activeId, &m_modeIndex, &m_eventStart, &m_eventEnd, &m_runId, &m_wins, &m_losses,
                           &m_runs, &m_chestCollected}) {
        *value = stream.readVInt();
    }
}

void LogicSurvivalProgress::saveToJSON(LogicJSONObject* object) const
{
    LogicJSONHelper::putInt(object, "sur_id", m_runId);
    LogicJSONHelper::putInt(object, "sur_aid", m_activeId);
    LogicJSONHelper::putInt(object, "sur_w", m_wins);
    LogicJSONHelper::putInt(object, "sur_l", m_losses);
    LogicJSONHelper::putInt(object, "sur_r", m_runs);
    LogicJSONHelper::putInt(object, "sur_c", m_chestCollected);
}

void LogicSurvivalProgress::loadFromJSON(const LogicJSONObject* object)
{
    // sur_id holds the run id and sur_aid the active id. Both are needed, or tick would see a
    // difference and clear the run.
    m_runId = LogicJSONHelper::getInt(object, "sur_id", 0);
    m_activeId = LogicJSONHelper::getInt(object, "sur_aid", 0);
    m_wins = LogicJSONHelper::getInt(object, "sur_w", 0);
    m_losses = LogicJSONHelper::getInt(object, "sur_l", 0);
    m_runs = LogicJSONHelper::getInt(object, "sur_r", 0);
    m_chestCollected = LogicJSONHelper::getInt(object, "sur_c", 0);
}
