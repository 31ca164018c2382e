#pragma once

#include <cstdint>

namespace Zenthar {

// The narrow channel interface through which the battle logic drives one
// battle simulation: ints, int arrays and byte blocks go to numbered
// channels, byte blocks come back, and the simulation steps and answers its
// checksum. The static helpers work on a one-pointer cell the owner keeps.
class NativeLogic {
public:
    static constexpr int32_t TYPE_UNKNOWN = 0;
    static constexpr int32_t TYPE_INT = 1;
    static constexpr int32_t TYPE_TEXT = 2;
    static constexpr int32_t TYPE_INT_ARRAY = 3;

    NativeLogic() = default;
    virtual ~NativeLogic() = default;
    NativeLogic(const NativeLogic&) = delete;
    NativeLogic& operator=(const NativeLogic&) = delete;

    virtual int32_t setValue(int32_t channel, int32_t type, const void* data, int32_t byteLength) = 0;
    virtual int32_t getValueSize(int32_t channel) = 0;
    virtual int32_t getValueType(int32_t channel) = 0;
    // True when the channel was served.
    virtual bool getValue(int32_t channel, void* out, int32_t size) = 0;
    virtual int32_t step() = 0;
    virtual int32_t getChecksum() = 0;
    // A recorded battle handed over with the set-up: the bytes (copied),
    // the tick they start at, and whether they are replayed.
    virtual void setRecording(const uint8_t* bytes, int32_t length, int32_t startTick, bool replay) = 0;
    // The simulation's current tick.
    virtual int32_t getCurrentTick() = 0;

    // What create() builds; null restores the game's own logic over the match.
    using Factory = NativeLogic* (*)();
    static void setFactory(Factory factory);

    // Clears the cell, then stores a new logic in it.
    static void create(NativeLogic** cell);
    static void destroy(NativeLogic** cell);
    // Each does nothing (answers 0) on an empty cell.
    static int32_t setInt(NativeLogic** cell, int32_t channel, int32_t value);
    static int32_t setIntArray(NativeLogic** cell, int32_t channel, const int32_t* values, int32_t count);
    static int32_t setBytes(NativeLogic** cell, int32_t channel, const uint8_t* bytes, int32_t length);
    // New buffer (delete[]) of size bytes, or null when the size is 0 or
    // the channel was not served.
    static uint8_t* getBytes(NativeLogic** cell, int32_t channel, int32_t* size);
    static int32_t step(NativeLogic** cell);
    static int32_t getChecksum(NativeLogic** cell);
};

} // namespace Zenthar
