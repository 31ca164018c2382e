/*
 * Counts time down in ticks and can correct itself against an end time in server seconds. start()
 * sets both the ticks and the end time, tick() uses only the ticks, and fastForward() prefers the
 * end time when it and the current time are known. An end time of -1 means none. Saving and
 * loading carry the remaining ticks, the total and the end time together, since the total caps
 * what the end time can give back.
 */
#include "logic/time/LogicTimer.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicMath.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"



LogicTimer::LogicTimer() : m_remainingTicks(0), m_totalTicks(0), m_endTimestamp(-1) {}

void LogicTimer::reset()
{
    m_remainingTicks = 0;
    m_totalTicks = 0;
    m_endTimestamp = -1;
}

int32_t LogicTimer::secondsToTicks(int32_t seconds)
{
    // The product needs 64 bits: 200000000 seconds would be 4000000000 ticks, which is cut to
    // 2147483647.
    return LogicMath::saturate(static_cast<int64_t>(seconds) * TICKS_PER_SECOND);
}

void LogicTimer::start(int32_t seconds, int32_t timestamp)
{
    const int32_t ticks = secondsToTicks(seconds);
    m_remainingTicks = ticks;
    m_totalTicks = ticks;
    // A known end time survives a second start(), so a caller that wants a new one calls reset()
    // first. Starting 60 seconds at timestamp 1000 stores 1060.
    if (m_endTimestamp == -1) {
        m_endTimestamp = LogicMath::saturate(static_cast<int64_t>(timestamp) + seconds);
    }
}

bool LogicTimer::tick()
{
    // Keeps a finished timer from counting below 0 and from reporting its end a second time.
    if (m_remainingTicks < 1) {
        return false;
    }
    --m_remainingTicks;
    return m_remainingTicks == 0;
}

int32_t LogicTimer::ticksToSeconds(int32_t ticks)
{
    if (ticks < 1) {
        return 0;
    }
    // Adding 19 before the division rounds up: 20 ticks give 1 second and 21 give 2, so a running
    // timer never shows 0.
    const int32_t seconds = static_cast<int32_t>((static_cast<int64_t>(ticks) + 19) / TICKS_PER_SECOND);
    return seconds > 1 ? seconds : 1;
}

int32_t LogicTimer::getRemainingSeconds() const
{
    return ticksToSeconds(m_remainingTicks);
}

int32_t LogicTimer::getTotalSeconds() const
{
    return ticksToSeconds(m_totalTicks);
}

bool LogicTimer::fastForward(int32_t seconds, int32_t timestamp)
{
    // Without both times only the ticks can be used: from 100 ticks, 3 seconds leave 40 and return
    // false, while 5 seconds leave 0 and return true. A timer that had already ended returns false
    // on this path.
    if (timestamp == -1 || m_endTimestamp == -1) {
        if (m_remainingTicks < 1) {
            return false;
        }
        const int32_t remaining = LogicMath::saturate(static_cast<int64_t>(m_remainingTicks) - secondsToTicks(seconds));
        if (remaining < 1) {
            m_remainingTicks = 0;
            return true;
        }
        m_remainingTicks = remaining;
        return false;
    }
    adjustToTimestamp(timestamp);
    return isFinished();
}

void LogicTimer::adjustToTimestamp(int32_t timestamp)
{
    const int64_t secondsLeft = static_cast<int64_t>(m_endTimestamp) - timestamp;
    if (secondsLeft <= 0) {
        m_remainingTicks = 0;
        return;
    }
    // A far end time saturates (and so meets the cap) rather than wrapping.
    const int32_t ticks = LogicMath::saturate(secondsLeft * TICKS_PER_SECOND);
    // The cap stops a timestamp that lies too early from adding time. With the end at 1000 and the
    // time at 940, 60 seconds make 1200 ticks, but a total of 600 keeps it at 600.
    m_remainingTicks = ticks > m_totalTicks ? m_totalTicks : ticks;
}

void LogicTimer::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_remainingTicks);
    encoder.writeVInt(m_totalTicks);
    encoder.writeVInt(m_endTimestamp);
}

bool LogicTimer::decode(ByteStream& stream)
{
    // All three values are read before the error check, and the members are set only after it, so
    // a short stream cannot leave a half-changed timer.
    const int32_t remaining = stream.readVInt();
    const int32_t total = stream.readVInt();
    const int32_t endTimestamp = stream.readVInt();
    if (stream.hasReadError()) {
        return false;
    }
    m_remainingTicks = remaining;
    m_totalTicks = total;
    m_endTimestamp = endTimestamp;
    return true;
}

LogicJSONObject* LogicTimer::saveToJSON() const
{
    LogicJSONObject* object = new LogicJSONObject(3);
    if (m_remainingTicks >= 1) {
        // The key "ticks" holds the total, not the remaining ticks. A finished timer writes no
        // keys, which loadFromJSON() turns back into a reset timer.
        LogicJSONHelper::putInt(object, "ticks", m_totalTicks);
        LogicJSONHelper::putInt(object, "remaining", m_remainingTicks);
        LogicJSONHelper::putInt(object, "timestamp", m_endTimestamp);
    }
    return object;
}

void LogicTimer::loadFromJSON(const LogicJSONObject* object)
{
    // Must come first: the members serve as the defaults below, so a missing key gives 0, or -1
    // for the end time, and not a value from before.
    reset();
    if (object == nullptr) {
        return;
    }
    m_totalTicks = LogicJSONHelper::getInt(object, "ticks", m_totalTicks);
    m_remainingTicks = LogicJSONHelper::getInt(object, "remaining", m_remainingTicks);
    m_endTimestamp = LogicJSONHelper::getInt(object, "timestamp", m_endTimestamp);
}
