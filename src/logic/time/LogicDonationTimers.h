#pragma once

#include "logic/time/LogicTimer.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicAvatar;
class LogicJSONObject;

// The limits on clan card requests and donations: a donate cooldown, the
// 6-hour capacity period with the capacity used in it, a request cooldown.
class LogicDonationTimers {
public:
    static constexpr int32_t CAPACITY_PERIOD_SECONDS = 21600;

    LogicDonationTimers();

    void reset();
    // One tick of each timer; an ended (or never started) capacity period
    // starts the next one and frees the capacity.
    void tick(const LogicAvatar* avatar);
    void restartCapacityTimer(const LogicAvatar* avatar, int32_t elapsedSeconds);
    void fastForward(const LogicAvatar* avatar, int32_t seconds, int32_t timestamp);

    // Donate, capacity and request timers; the used capacity is not saved.
    void encode(ChecksumEncoder& encoder) const;
    // False on a read error; the timers then stay as they were.
    bool decode(ByteStream& stream);
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);

    void startRequestTimer(const LogicAvatar* avatar);
    // A shorter time never shortens a running cooldown.
    // Restarts the request timer with seconds unless more than that is left.
    void extendRequestTimer(const LogicAvatar* avatar, int32_t seconds);
    void startDonateTimer(const LogicAvatar* avatar, int32_t seconds);
    int32_t getRequestRemainingSeconds() const { return m_requestTimer.getRemainingSeconds(); }
    int32_t getSecondsUntilDonate(int32_t arena) const;
    bool isDonateLimitReached(int32_t arena) const;
    bool canDonate(const LogicAvatar* avatar, int32_t unit) const;
    // Adds the unit's donate capacity; returns the capacity used.
    int32_t addDonation(int32_t unit);

    int32_t getUsedCapacity() const { return m_usedCapacity; }
    const LogicTimer& getDonateTimer() const { return m_donateTimer; }
    const LogicTimer& getCapacityTimer() const { return m_capacityTimer; }
    const LogicTimer& getRequestTimer() const { return m_requestTimer; }

private:
    static int32_t timestampOf(const LogicAvatar* avatar);

    int32_t m_usedCapacity;
    LogicTimer m_donateTimer;
    LogicTimer m_capacityTimer;
    LogicTimer m_requestTimer;
};
