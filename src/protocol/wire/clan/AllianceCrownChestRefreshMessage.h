#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// The clan's crown chest changed: the optional chest (state, timers, ids and progress, nine values) and a
// chest value.
class AllianceCrownChestRefreshMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 29463;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceCrownChestRefreshMessage();
    ~AllianceCrownChestRefreshMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    bool hasChest() const { return m_hasChest; }
    void setHasChest(bool value) { m_hasChest = value; }
    int32_t getState() const { return m_state; }
    void setState(int32_t value) { m_state = value; }
    int32_t getTimeLeft() const { return m_timeLeft; }
    void setTimeLeft(int32_t value) { m_timeLeft = value; }
    int32_t getProgress() const { return m_progress; }
    void setProgress(int32_t value) { m_progress = value; }
    int32_t getStartTime() const { return m_startTime; }
    void setStartTime(int32_t value) { m_startTime = value; }
    int32_t getEndTime() const { return m_endTime; }
    void setEndTime(int32_t value) { m_endTime = value; }
    int32_t getChestId() const { return m_chestId; }
    void setChestId(int32_t value) { m_chestId = value; }
    int32_t getEventTime() const { return m_eventTime; }
    void setEventTime(int32_t value) { m_eventTime = value; }
    int32_t getNextEventTime() const { return m_nextEventTime; }
    void setNextEventTime(int32_t value) { m_nextEventTime = value; }
    int32_t getProgressStep() const { return m_progressStep; }
    void setProgressStep(int32_t value) { m_progressStep = value; }
    int32_t getChestValue() const { return m_chestValue; }
    void setChestValue(int32_t value) { m_chestValue = value; }

private:
    void clearFields();

    bool m_hasChest;
    int32_t m_state;
    int32_t m_timeLeft;
    int32_t m_progress;
    int32_t m_startTime;
    int32_t m_endTime;
    int32_t m_chestId;
    int32_t m_eventTime;
    int32_t m_nextEventTime;
    int32_t m_progressStep;
    int32_t m_chestValue;
};
