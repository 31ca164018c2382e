#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicAvatar;
class LogicJSONObject;
class LogicSurvivalModeData;

// The survival event run: wins, losses and runs of the active event, the
// event window and whether its chest was collected.
class LogicSurvivalProgress {
public:
    static constexpr int32_t MAX_WINS = 10;
    static constexpr int32_t MAX_LOSSES = 3;

    LogicSurvivalProgress();

    void reset();
    // A new active event clears the run.
    void tick(const LogicAvatar* avatar);
    void startRun(const LogicAvatar* avatar);
    // result: 1 a win, -1 a loss.
    void addResult(const LogicAvatar* avatar, int32_t result);
    bool isEventRunning(int32_t time) const { return m_eventStart < time && time < m_eventEnd; }
    // Null outside modes 0..2.
    const LogicSurvivalModeData* getModeData() const;

    int32_t getActiveId() const { return m_activeId; }
    void setActiveId(int32_t id) { m_activeId = id; }
    int32_t getModeIndex() const { return m_modeIndex; }
    void setModeIndex(int32_t index) { m_modeIndex = index; }
    void setEventWindow(int32_t start, int32_t end)
    {
        m_eventStart = start;
        m_eventEnd = end;
    }
    int32_t getEventStart() const { return m_eventStart; }
    int32_t getEventEnd() const { return m_eventEnd; }
    int32_t getRunId() const { return m_runId; }
    int32_t getWins() const { return m_wins; }
    int32_t getLosses() const { return m_losses; }
    int32_t getRuns() const { return m_runs; }
    bool isChestCollected() const { return m_chestCollected != 0; }
    void setChestCollected(bool collected) { m_chestCollected = collected ? 1 : 0; }

    void encode(ChecksumEncoder& encoder) const;
    void decode(ByteStream& stream);
    // The mode index and the event window live in the byte stream only.
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);

private:
    int32_t m_activeId;
    int32_t m_modeIndex;
    int32_t m_eventStart;
    int32_t m_eventEnd;
    int32_t m_runId;
    int32_t m_wins;
    int32_t m_losses;
    int32_t m_runs;
    int32_t m_chestCollected;
};
