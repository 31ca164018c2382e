/*
 * Runs no battle: it keeps the channel writes in order for later lookup, passes channels, values
 * and ticks to fold, and answers steps and snapshot reads from its own fields.
 */
#include "logic/battle/RecordingNativeLogic.h"

#include <cstring>

int32_t RecordingNativeLogic::setValue(int32_t channel, int32_t type, const void* data, int32_t byteLength)
{
    Write write{channel, type, {}};
    // Only whole ints are kept: 10 bytes give 2, and null data gives an empty write.
    const int32_t count = data != nullptr && byteLength > 0 ? byteLength / 4 : 0;
    write.ints.resize(static_cast<size_t>(count));
    if (count > 0) {
        std::memcpy(write.ints.data(), data, static_cast<size_t>(count) * 4);
    }
    fold(channel);
    for (int32_t value : write.ints) {
        fold(value);
    }
    writes.push_back(std::move(write));
    return 0;
}

int32_t RecordingNativeLogic::getValueSize(int32_t channel)
{
    return channel == 103 ? static_cast<int32_t>(snapshot.size()) : 0;
}

int32_t RecordingNativeLogic::getValueType(int32_t channel)
{
    // Channels 0, 1 and 2 map to TYPE_INT, TYPE_TEXT and TYPE_INT_ARRAY.
    return channel >= 0 && channel <= 2 ? channel + 1 : TYPE_UNKNOWN;
}

bool RecordingNativeLogic::getValue(int32_t channel, void* out, int32_t size)
{
    if (channel != 103 || size < static_cast<int32_t>(snapshot.size())) {
        return false;
    }
    // An empty vector's data may be null, which memcpy does not allow even for zero bytes.
    if (!snapshot.empty()) {
        std::memcpy(out, snapshot.data(), snapshot.size());
    }
    return true;
}

int32_t RecordingNativeLogic::step()
{
    ++m_tick;
    fold(m_tick);
    return stepResult;
}

void RecordingNativeLogic::setRecording(const uint8_t* bytes, int32_t length, int32_t startTick, bool replay)
{
    recording.assign(bytes, bytes + length);
    recordingStartTick = startTick;
    recordingReplay = replay;
}

std::vector<const RecordingNativeLogic::Write*> RecordingNativeLogic::writesTo(int32_t channel) const
{
    std::vector<const Write*> found;
    for (const Write& write : writes) {
        if (write.channel == channel) {
            // Points into writes, so a later setValue may reallocate and invalidate it.
            found.push_back(&write);
        }
    }
    return found;
}
