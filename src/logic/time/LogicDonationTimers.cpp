/*
 * Runs the three countdowns that limit clan card giving and asking, and adds up the capacity spent
 * in the current period. Time reaches the timers by single ticks or by one jump, and on both paths
 * an ended capacity period starts the next and clears the sum. The questions about donating
 * combine the donate cooldown, the period and the arena's limit. Before each start the timer is
 * reset, because LogicTimer keeps an end time it already has.
 */
#include "logic/time/LogicDonationTimers.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "foundation/util/LogicMath.h"
#include "logic/avatar/LogicAvatar.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "codec/ByteStream.h"

LogicDonationTimers::LogicDonationTimers() : m_usedCapacity(0) {}

void LogicDonationTimers::reset()
{
    m_usedCapacity = 0;
    m_donateTimer.reset();
    m_capacityTimer.reset();
    m_requestTimer.reset();
}

int32_t LogicDonationTimers::timestampOf(const LogicAvatar* avatar)
{
    return avatar != nullptr && avatar->getChangeListener() != nullptr
               ? avatar->getChangeListener()->getCurrentTimestamp()
               : -1;
}

void LogicDonationTimers::tick(const LogicAvatar* avatar)
{
    m_donateTimer.tick();
    m_capacityTimer.tick();
    // A timer that was never started also counts as finished, so the first tick after construction
    // or reset() opens a period.
    if (m_capacityTimer.isFinished()) {
        restartCapacityTimer(avatar, 0);
    }
    m_requestTimer.tick();
}

void LogicDonationTimers::restartCapacityTimer(const LogicAvatar* avatar, int32_t elapsedSeconds)
{
    m_capacityTimer.reset();
    // Time already spent in the new period comes off its length: with 150 seconds elapsed, 21600 -
    // 150 = 21450 remain. Beyond a whole period the result is negative, the timer counts as
    // finished and the next tick() starts a fresh one.
    m_capacityTimer.start(LogicMath::saturate(static_cast<int64_t>(CAPACITY_PERIOD_SECONDS) - elapsedSeconds),
                          timestampOf(avatar));
    m_usedCapacity = 0;
}

void LogicDonationTimers::fastForward(const LogicAvatar* avatar, int32_t seconds, int32_t timestamp)
{
    m_donateTimer.fastForward(seconds, timestamp);
    // Read before the timer changes, since the overshoot is measured from it: with 100 seconds
    // left, a jump of 250 starts the next period 150 seconds in. A jump of exactly 100 also starts
    // it, with nothing elapsed.
    const int32_t remaining = m_capacityTimer.getRemainingSeconds();
    if (seconds < remaining) {
        m_capacityTimer.fastForward(seconds, timestamp);
    } else {
        restartCapacityTimer(avatar, seconds - remaining);
    }
    m_requestTimer.fastForward(seconds, timestamp);
}

void LogicDonationTimers::encode(ChecksumEncoder& encoder) const
{
    // decode() reads in this same order, so the two must change together.
    m_donateTimer.encode(encoder);
    m_capacityTimer.encode(encoder);
    m_requestTimer.encode(encoder);
}

bool LogicDonationTimers::decode(ByteStream& stream)
{
    // Reading into locals keeps the members untouched when the second or third timer fails to
    // read.
    LogicTimer donate;
    LogicTimer capacity;
    LogicTimer request;
    if (!donate.decode(stream) || !capacity.decode(stream) || !request.decode(stream)) {
        return false;
    }
    m_donateTimer = donate;
    m_capacityTimer = capacity;
    m_requestTimer = request;
    return true;
}

void LogicDonationTimers::saveToJSON(LogicJSONObject* object) const
{
    object->put("donate_timer", m_donateTimer.saveToJSON());
    object->put("donate_capacity", m_capacityTimer.saveToJSON());
    object->put("donate_request", m_requestTimer.saveToJSON());
}

void LogicDonationTimers::loadFromJSON(const LogicJSONObject* object)
{
    // With a null object each timer gets null and is reset. The used capacity keeps its value in
    // either case.
    m_donateTimer.loadFromJSON(object != nullptr ? object->getJSONObject("donate_timer") : nullptr);
    m_capacityTimer.loadFromJSON(object != nullptr ? object->getJSONObject("donate_capacity") : nullptr);
    m_requestTimer.loadFromJSON(object != nullptr ? object->getJSONObject("donate_request") : nullptr);
}

void LogicDonationTimers::startRequestTimer(const LogicAvatar* avatar)
{
    if (!m_requestTimer.isFinished()) {
        // Only a warning: the running cooldown is still replaced by a full new one.
        Debugger::warning("Request Donate Timer Still Running");
    }
    m_requestTimer.reset();
    m_requestTimer.start(LogicStaticData::getDonateRequestIntervalHours() * 3600, timestampOf(avatar));
}

void LogicDonationTimers::startDonateTimer(const LogicAvatar* avatar, int32_t seconds)
{
    // With 50 seconds left, a request for 30 changes nothing, while 50 or more restarts the timer.
    if (seconds >= m_donateTimer.getRemainingSeconds()) {
        m_donateTimer.reset();
        m_donateTimer.start(seconds, timestampOf(avatar));
    }
}

int32_t LogicDonationTimers::getSecondsUntilDonate(int32_t arena) const
{
    // The capacity period matters only once the limit is used up. With a cooldown of 40 seconds
    // and 900 left in the period, the answer is 900 at the limit and 40 below it.
    const int32_t capacitySeconds = isDonateLimitReached(arena) ? m_capacityTimer.getRemainingSeconds() : 0;
    return LogicMath::max(m_donateTimer.getRemainingSeconds(), capacitySeconds);
}

bool LogicDonationTimers::isDonateLimitReached(int32_t arena) const
{
    return m_usedCapacity >= LogicStaticData::getArenaDonateDailyLimit(arena);
}

bool LogicDonationTimers::canDonate(const LogicAvatar* avatar, int32_t unit) const
{
    const int32_t arena = avatar != nullptr ? avatar->getArena() : 0;
    // Stricter than isDonateLimitReached(), as the unit must fit whole: with a limit of 60, 55
    // used and a unit of 10, the limit is not reached but the donation is refused. The donate
    // cooldown is not looked at here.
    return LogicStaticData::getArenaDonateDailyLimit(arena) >=
           static_cast<int64_t>(m_usedCapacity) + LogicStaticData::getUnitDonateCapacity(unit);
}

int32_t LogicDonationTimers::addDonation(int32_t unit)
{
    // The sum is made in 64 bits and saturated. No limit is applied here; canDonate() is the check
    // for that.
    m_usedCapacity = LogicMath::saturate(static_cast<int64_t>(m_usedCapacity) + LogicStaticData::getUnitDonateCapacity(unit));
    return m_usedCapacity;
}

void LogicDonationTimers::extendRequestTimer(const LogicAvatar* avatar, int32_t seconds)
{
    if (m_requestTimer.getRemainingSeconds() <= seconds) {
        m_requestTimer.reset();
        m_requestTimer.start(seconds, timestampOf(avatar));
    }
}
