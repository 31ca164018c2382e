#pragma once

#include "logic/battle/NativeLogic.h"

#include <cstdint>
#include <vector>

// A native logic without a simulation: it keeps every write so tests can
// see what the battle logic sent, serves a preset snapshot on channel 103,
// and folds the writes and steps into its checksum.
class RecordingNativeLogic : public Zenthar::NativeLogic {
public:
    struct Write {
        int32_t channel;
        int32_t type;
        std::vector<int32_t> ints;
    };

    int32_t setValue(int32_t channel, int32_t type, const void* data, int32_t byteLength) override;
    int32_t getValueSize(int32_t channel) override;
    int32_t getValueType(int32_t channel) override;
    bool getValue(int32_t channel, void* out, int32_t size) override;
    int32_t step() override;
    int32_t getChecksum() override { return static_cast<int32_t>(m_checksum); }
    void setRecording(const uint8_t* bytes, int32_t length, int32_t startTick, bool replay) override;
    int32_t getCurrentTick() override { return m_tick; }

    // The writes to one channel, oldest first.
    std::vector<const Write*> writesTo(int32_t channel) const;

    std::vector<Write> writes;
    std::vector<uint8_t> snapshot;
    std::vector<uint8_t> recording;
    int32_t recordingStartTick = -1;
    bool recordingReplay = false;
    int32_t stepResult = 2;

private:
    void fold(int32_t value) { m_checksum = m_checksum * 31u + static_cast<uint32_t>(value); }

    uint32_t m_checksum = 17;
    int32_t m_tick = 0;
};
