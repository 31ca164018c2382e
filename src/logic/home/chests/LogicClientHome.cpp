/*
 * Holds the chests of one player home, runs the timers that hand out free and star chests, and
 * moves the whole set to and from byte streams and JSON. New chests get their id from one running
 * counter, which loading raises when a restored chest has a higher one. Time moves in two ways:
 * tick steps the timers and turns collected crowns into star chests, while fastForward skips a
 * span of seconds and carries the overshoot into the next timer. The object owns the chests it
 * stores, so replacing or collecting one deletes it and pointers handed out by the getters go
 * stale. Changes are reported through the avatar's change listener, and missing avatars or
 * listeners are tolerated in many places but not when a chest is built from avatar data.
 */
#include "logic/home/chests/LogicClientHome.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONBoolean.h"
#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/text/String.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "logic/avatar/LogicAvatar.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/chests/LogicChest.h"
#include "logic/chests/LogicClanChest.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "codec/ByteStream.h"

namespace {

// Accepts a null avatar and then returns null, so callers need a single check on the result.
LogicAvatarChangeListener* clientHomeAvatarListener(const LogicAvatar* avatar)
{
    return avatar != nullptr ? avatar->getChangeListener() : nullptr;
}

// Gives -1 when there is no avatar or no listener to ask for the time.
int32_t clientHomeTimestamp(const LogicAvatar* avatar)
{
    LogicAvatarChangeListener* listener = clientHomeAvatarListener(avatar);
    return listener != nullptr ? listener->getCurrentTimestamp() : -1;
}

// Writes a presence flag and then the chest body, the layout decodeOptionalChest reads back. An
// absent chest takes up the flag alone.
void encodeOptionalChest(ChecksumEncoder& encoder, const LogicChest* chest)
{
    encoder.writeBoolean(chest != nullptr);
    if (chest != nullptr) {
        chest->encode(encoder);
    }
}

// Reads the presence flag and the chest into held (created when missing,
// deleted when absent). False on a read error.
bool decodeOptionalChest(ByteStream& stream, LogicChest*& held)
{
    // A failed read can also land in this branch, so the result depends on the stream's error flag
    // and not on the absent chest.
    if (!stream.readBoolean()) {
        delete held;
        held = nullptr;
        return !stream.hasReadError();
    }
    if (held == nullptr) {
        held = new LogicChest();
    }
    // Both results count: the chest may refuse its data while the stream is still good, or the
    // stream may have run out. The chest stays in held on failure, so the caller has to free it.
    return held->decode(stream) && !stream.hasReadError();
}

// A null chest leaves the key out, which loadOptionalChest reads as no chest.
void saveOptionalChest(LogicJSONObject* object, const char* key, const LogicChest* chest)
{
    if (chest != nullptr) {
        auto* child = new LogicJSONObject();
        chest->saveToJSON(child);
        object->put(key, child);
    }
}

// Loads the chest under key into held (created when missing); a missing key
// or a chest without data deletes it.
void loadOptionalChest(const LogicJSONObject* object, const char* key, LogicChest*& held)
{
    const LogicJSONObject* child = object->getJSONObject(key);
    if (child != nullptr) {
        if (held == nullptr) {
            held = new LogicChest();
        }
        // An existing chest object is reused and overwritten, so pointers to it stay good when the
        // loaded data is valid.
        held->loadFromJSON(child);
        if (held->isValid()) {
            return;
        }
    }
    delete held;
    held = nullptr;
}

} // namespace

// The chest pointers are nulled in the initialiser list because init does not touch them, and
// later code deletes or tests them.
LogicClientHome::LogicClientHome()
    : m_pFreeChest(nullptr), m_pStarChest(nullptr), m_pPurchasedChest(nullptr), m_pClanCrownChest(nullptr),
      m_pLastClanChest(nullptr)
{
    init();
}

LogicClientHome::~LogicClientHome()
{
    destruct();
}

// Resets the slot list and plain values without deleting anything. Chests still in the slots would
// leak here, so destruct runs clear first; on a new object the list is empty.
void LogicClientHome::init()
{
    m_chestSlots.clear();
    for (int32_t i = 0; i < SLOT_COUNT; ++i) {
        m_chestSlots.add(nullptr);
    }
    m_runningChestId = 0;
    m_freeChestCount = 0;
    m_starCount = 0;
    m_rewardPending = false;
    m_starCooldown = false;
    m_freeChestTimer.reset();
    m_starChestTimer.reset();
    m_lastClanChestClaimed = false;
    m_seasonChest = -1;
    m_seasonBoost = 0;
    m_freeChestsBoosted = 0;
}

// Nulls the entries but keeps the list at its length, so decode can go on writing by index with
// set.
void LogicClientHome::deleteSlotChests()
{
    for (int32_t i = 0; i < m_chestSlots.size(); ++i) {
        delete m_chestSlots.get(i);
        m_chestSlots.set(i, nullptr);
    }
}

void LogicClientHome::clear()
{
    // The chests must go before the list is cleared, since the list holds bare pointers and
    // clearing it frees none of them.
    deleteSlotChests();
    m_chestSlots.clear();
    for (int32_t i = 0; i < SLOT_COUNT; ++i) {
        m_chestSlots.add(nullptr);
    }
    delete m_pFreeChest;
    m_pFreeChest = nullptr;
    delete m_pStarChest;
    m_pStarChest = nullptr;
    delete m_pClanCrownChest;
    m_pClanCrownChest = nullptr;
    delete m_pLastClanChest;
    m_pLastClanChest = nullptr;
    m_freeChestTimer.reset();
    m_starChestTimer.reset();
    m_starCount = 0;
}

// Also the failure path of decode, so it has to leave an object that can be used again and not
// just freed memory.
void LogicClientHome::destruct()
{
    clear();
    // clear spares the purchased chest, so it is deleted here.
    delete m_pPurchasedChest;
    m_pPurchasedChest = nullptr;
    init();
}

LogicChest* LogicClientHome::getChestSlot(int32_t index) const
{
    return m_chestSlots.get(index);
}

// Returns the index of the first slot whose chest has this id, or -1 when no slot matches. Free,
// star, purchased and clan chests are not searched.
int32_t LogicClientHome::findChestSlotById(int32_t id) const
{
    for (int32_t i = 0; i < m_chestSlots.size(); ++i) {
        const LogicChest* chest = m_chestSlots.get(i);
        if (chest != nullptr && chest->getId() == id) {
            return i;
        }
    }
    return -1;
}

LogicChest* LogicClientHome::getChestById(int32_t id) const
{
    // An unknown id passes -1 to get, so this relies on the list answering null for an index out
    // of range.
    return m_chestSlots.get(findChestSlotById(id));
}

int32_t LogicClientHome::getOccupiedSlotCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_chestSlots.size(); ++i) {
        count += m_chestSlots.get(i) != nullptr ? 1 : 0;
    }
    return count;
}

int32_t LogicClientHome::getUnlockingChestCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_chestSlots.size(); ++i) {
        const LogicChest* chest = m_chestSlots.get(i);
        count += chest != nullptr && chest->isUnlocking() ? 1 : 0;
    }
    return count;
}

int32_t LogicClientHome::getUnlockedChestCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_chestSlots.size(); ++i) {
        const LogicChest* chest = m_chestSlots.get(i);
        count += chest != nullptr && chest->isUnlocked() ? 1 : 0;
    }
    return count;
}

// One chest may unlock at a time, so the worker is free when the count is 0. A count above 1
// breaks that rule and is logged, and the answer is still false.
bool LogicClientHome::hasFreeWorker() const
{
    const int32_t unlocking = getUnlockingChestCount();
    if (unlocking > 1) {
        Debugger::warning("free workers negative?");
    }
    return unlocking == 0;
}

// Counts chests whose unlocking could be started now. While one is unlocking the worker is taken
// and the answer is 0, even with locked chests in the other slots.
int32_t LogicClientHome::getWaitingChestCount() const
{
    if (getUnlockingChestCount() > 0) {
        return 0;
    }
    int32_t count = 0;
    for (int32_t i = 0; i < m_chestSlots.size(); ++i) {
        const LogicChest* chest = m_chestSlots.get(i);
        count += chest != nullptr && !chest->isUnlocking() && !chest->isUnlocked() ? 1 : 0;
    }
    return count;
}

bool LogicClientHome::putChestInSlot(LogicChest* chest, int32_t slot, bool autoUnlock)
{
    if (chest == nullptr) {
        return false;
    }
    // Runs before the slot checks, so a chest that is then refused has already had its unlocked
    // state set.
    if (autoUnlock) {
        chest->setUnlocked(LogicStaticData::isChestSpeedUpFree(chest->getDataId(), chest->getType()));
    }
    if (!hasFreeSlot()) {
        return false;
    }
    // Picks the lowest empty slot: with 0 and 1 taken, i = 0 and i = 1 leave slot at -1, i = 2
    // sets it to 2 and the loop condition ends the search. An explicit slot skips this and is
    // checked below.
    if (slot == -1) {
        for (int32_t i = 0; i < SLOT_COUNT && slot == -1; ++i) {
            slot = m_chestSlots.get(i) == nullptr ? i : -1;
        }
    }
    if (slot < 0 || slot >= SLOT_COUNT) {
        Debugger::doAssert(false, "cannot find free slot for chest");
        return false;
    }
    // An occupied slot is refused rather than overwritten, so no chest is lost.
    if (m_chestSlots.get(slot) != nullptr) {
        Debugger::doAssert(false, "chest already in slot?");
        return false;
    }
    m_chestSlots.set(slot, chest);
    // The chest remembers its slot because the saved array skips empty slots, and loadFromJSON
    // asks the chest where it belongs.
    chest->setSlot(slot);
    return true;
}

// Frees the chest as well as emptying the slot, so a pointer from getChestById must not be used
// afterwards. An unknown id changes nothing.
void LogicClientHome::removeSlotChestById(int32_t, int32_t id)
{
    const int32_t slot = findChestSlotById(id);
    if (slot >= 0) {
        delete m_chestSlots.get(slot);
        m_chestSlots.set(slot, nullptr);
    }
}

LogicChest* LogicClientHome::createChest(int32_t dataId, int32_t type, int32_t level)
{
    auto* chest = new LogicChest(dataId, type, level);
    // The counter is raised before use, so it holds the last id given out: after init it is 0 and
    // the first chest gets id 1.
    chest->setId(++m_runningChestId);
    return chest;
}

// In state 2 the timer has ended with the chest still uncollected, so once it is collected the
// next tick can create another at once. In state 1 the rest of the timer has to run first.
int32_t LogicClientHome::getFreeChestState() const
{
    if (m_pFreeChest == nullptr) {
        return 0;
    }
    return m_freeChestTimer.isFinished() ? 2 : 1;
}

void LogicClientHome::collectFreeChest(int32_t)
{
    // Only a chest that was there counts as collected.
    if (m_pFreeChest == nullptr) {
        return;
    }
    delete m_pFreeChest;
    m_pFreeChest = nullptr;
    // A count above zero also switches tick and fastForward from holding the timer at its full
    // length to letting it run. The timer itself is not restarted here.
    ++m_freeChestCount;
}

// Caps the upper end only; zero or less means no boosted chests are left, as createFreeChest tests
// for a value above 0.
void LogicClientHome::setFreeChestsBoosted(int32_t count)
{
    m_freeChestsBoosted = count > MAX_FREE_CHESTS_BOOSTED ? MAX_FREE_CHESTS_BOOSTED : count;
}

// Needs a non-null avatar, which supplies the chest's kind, type and arena.
void LogicClientHome::createFreeChest(LogicAvatar* avatar)
{
    if (m_pFreeChest != nullptr) {
        Debugger::warning("m_pFreeChest should be null");
        delete m_pFreeChest;
    }
    m_pFreeChest = createChest(avatar->getFreeChestDataKind(), avatar->getFreeChestType(), avatar->getChestArena());
    if (m_freeChestsBoosted > 0) {
        m_pFreeChest->setBoost(FREE_CHEST_BOOST);
        // The cap is applied again because decode stores the count straight from the stream. A
        // decoded 5 is treated as 2 and leaves 1; a count of 1 leaves 0.
        const int32_t left = (m_freeChestsBoosted < MAX_FREE_CHESTS_BOOSTED ? m_freeChestsBoosted
                                                                            : MAX_FREE_CHESTS_BOOSTED) - 1;
        m_freeChestsBoosted = left > 0 ? left : 0;
    }
    // Told last, so the listener sees the chest with its id and boost already set.
    if (LogicAvatarChangeListener* listener = clientHomeAvatarListener(avatar)) {
        listener->freeChestCreated(m_pFreeChest, getOccupiedSlotCount());
    }
}

// elapsed is time already used up from the new period, so it shortens the timer. If nothing
// remains, or there is no listener to supply the current time, the timer stays reset.
void LogicClientHome::restartFreeChestTimer(LogicAvatar* avatar, int32_t elapsed)
{
    m_freeChestTimer.reset();
    const int32_t seconds = LogicStaticData::getChestUnlockSeconds(2, 0, 0) - elapsed;
    LogicAvatarChangeListener* listener = clientHomeAvatarListener(avatar);
    if (seconds > 0 && listener != nullptr) {
        m_freeChestTimer.start(seconds, listener->getCurrentTimestamp());
    }
}

// Does not touch the star count; tick takes off the crowns this chest cost before calling.
void LogicClientHome::createStarChest(LogicAvatar* avatar)
{
    if (m_pStarChest != nullptr) {
        Debugger::warning("m_pStarChest should be null");
        delete m_pStarChest;
    }
    m_pStarChest = createChest(avatar->getCrownChestDataKind(), avatar->getCrownChestType(), avatar->getChestArena());
    if (LogicAvatarChangeListener* listener = clientHomeAvatarListener(avatar)) {
        listener->crownChestCreated(m_pStarChest, getOccupiedSlotCount());
    }
}

// A timer that is still running is logged and then replaced anyway. Unlike restartFreeChestTimer
// this starts without a listener too, with -1 as the timestamp.
void LogicClientHome::starMultiWinChestTimer(LogicAvatar* avatar, int32_t elapsed)
{
    if (!m_starChestTimer.isFinished()) {
        Debugger::warning("LogicClientHome::starMultiWinChestTimer(): Timer still running");
    }
    m_starChestTimer.reset();
    const int32_t seconds = LogicStaticData::getChestUnlockSeconds(3, 0, 0) - elapsed;
    if (seconds >= 1) {
        m_starChestTimer.start(seconds, clientHomeTimestamp(avatar));
    }
}

// Crowns are refused outright while a star chest waits to be collected or the cooldown is on.
void LogicClientHome::addStars(LogicAvatar* avatar, int32_t count)
{
    if (m_pStarChest != nullptr || m_starCooldown) {
        return;
    }
    const int32_t before = m_starCount;
    m_starCount += count;
    // While the timer runs the count stops at 10, but once it has ended the surplus is kept for
    // the next chest. From 8 crowns, adding 5 gives 10 with the timer running and 13 with it
    // ended, of which tick leaves 3 after creating a chest.
    if (!m_starChestTimer.isFinished() && m_starCount > MAX_STAR_COUNT) {
        m_starCount = MAX_STAR_COUNT;
    }
    LogicAvatarChangeListener* listener = clientHomeAvatarListener(avatar);
    // Reports what was really added after the cap: 2 in the capped case above, not 5.
    if (m_starCount != before && listener != nullptr) {
        listener->crownsAdded(m_starCount - before);
    }
}

// With the timer ended, a new period starts at once and crowns can be earned during it. With the
// timer still running, this chest came early, so the cooldown blocks further crowns until that
// timer ends.
void LogicClientHome::collectStarChest(LogicAvatar* avatar, int32_t)
{
    delete m_pStarChest;
    m_pStarChest = nullptr;
    if (m_starChestTimer.isFinished()) {
        starMultiWinChestTimer(avatar, 0);
    } else {
        m_starCooldown = true;
    }
    if (LogicAvatarChangeListener* listener = clientHomeAvatarListener(avatar)) {
        listener->crownChestCollected(m_starCount);
    }
}

void LogicClientHome::chestPurchased(LogicHomeChangeListener* listener, int32_t type, int32_t level, int32_t,
                                     int32_t, int32_t dataId, int32_t source, int64_t cardReward, int32_t boost)
{
    if (m_pPurchasedChest != nullptr) {
        Debugger::warning("LogicClientHome::chestPurchased previous purchased chest not collected");
        delete m_pPurchasedChest;
    }
    // From here the chest is owned by this object and stays until deletePurchasedChest, destruct
    // or the next purchase.
    m_pPurchasedChest = createChest(dataId, type, level);
    if (boost > 0) {
        m_pPurchasedChest->setBoost(boost);
    }
    // Going through uint64_t keeps the shift free of sign extension. For 0x0000000300000007 the id
    // is 7 and the count 3.
    const auto cardId = static_cast<int32_t>(static_cast<uint64_t>(cardReward) & 0xFFFFFFFFu);
    const auto cardCount = static_cast<int32_t>(static_cast<uint64_t>(cardReward) >> 32);
    // A reward of -1, as chestPurchasedWithoutCards passes, splits into a count of -1 and is
    // skipped here.
    if (cardCount >= 1 && cardId != LogicStaticData::getInvalidId()) {
        m_pPurchasedChest->addCardReward(cardId, cardCount);
    }
    m_pPurchasedChest->setSource(source);
    // Comes after boost, card and source are set, so the listener is given the finished chest. If
    // the chest is not marked reported by this, tick tries again.
    m_pPurchasedChest->notifyChanged(listener, dataId);
}

void LogicClientHome::chestPurchasedWithoutCards(LogicHomeChangeListener* listener, int32_t type, int32_t level,
                                                 int32_t gold, int32_t gems, int32_t dataId, int32_t source,
                                                 int32_t boost)
{
    chestPurchased(listener, type, level, gold, gems, dataId, source, -1, boost);
}

void LogicClientHome::deletePurchasedChest()
{
    delete m_pPurchasedChest;
    m_pPurchasedChest = nullptr;
}

// Returns null before createChest is reached for a bad level or avatar, so no id is used up.
LogicChest* LogicClientHome::createClanCrownChest(const LogicAvatar* avatar, int32_t level, int32_t variant)
{
    if (level < 0 || avatar == nullptr) {
        return nullptr;
    }
    LogicChest* chest = createChest(LogicStaticData::getClanChestId(), avatar->getRewardChestType(), level);
    if (variant == 0 || variant == 1) {
        chest->setSource(14);
    }
    return chest;
}

void LogicClientHome::setClanCrownChest(LogicChest* chest)
{
    // Setting the chest already held must do nothing, or it would be deleted and then kept as a
    // dangling pointer. Passing null drops the held one.
    if (chest != m_pClanCrownChest) {
        delete m_pClanCrownChest;
        m_pClanCrownChest = chest;
    }
}

void LogicClientHome::collectClanCrownChest(LogicAvatar* avatar)
{
    delete m_pClanCrownChest;
    m_pClanCrownChest = nullptr;
    if (LogicAvatarChangeListener* listener = clientHomeAvatarListener(avatar)) {
        listener->clanCrownChestRemoved();
    }
}

// Passing the record already held is a no-op for the same reason as in setClanCrownChest.
void LogicClientHome::setLastClanChest(LogicClanChest* record)
{
    if (record != m_pLastClanChest) {
        delete m_pLastClanChest;
        m_pLastClanChest = record;
    }
}

// Slot chests are ticked even without an avatar; the free chest, star and crown steps need one.
// The order within the star steps matters, as noted below.
void LogicClientHome::tick(LogicHomeChangeListener* listener, LogicAvatar* avatar)
{
    for (int32_t i = 0; i < m_chestSlots.size(); ++i) {
        if (LogicChest* chest = m_chestSlots.get(i)) {
            chest->tick(avatar);
        }
    }
    if (avatar != nullptr) {
        if (m_freeChestCount != 0) {
            m_freeChestTimer.tick();
            // If the old free chest is still there when the timer ends, nothing is created and the
            // timer stays ended, so at most one free chest is held.
            if (m_freeChestTimer.isFinished() && m_pFreeChest == nullptr) {
                createFreeChest(avatar);
                restartFreeChestTimer(avatar, 0);
            }
        } else {
            // The timer does not run before the first free chest is collected.
            if (m_pFreeChest == nullptr) {
                createFreeChest(avatar);
            }
            // Runs on each tick until the first collection, which keeps the timer at its full
            // length so the first wait begins when the player collects.
            restartFreeChestTimer(avatar, 0);
        }

        if (m_starChestTimer.isFinished()) {
            // The timer that was running when the early chest was collected has ended, so a fresh
            // full period starts and crowns count again.
            if (m_starCooldown) {
                starMultiWinChestTimer(avatar, 0);
            }
            m_starCooldown = false;
        } else {
            m_starChestTimer.tick();
        }
        // Checked before this tick's crowns are added, so crowns that bring the count to 10
        // produce the chest on the next tick.
        if (m_starCount >= MAX_STAR_COUNT) {
            delete m_pStarChest;
            m_pStarChest = nullptr;
            m_starCount -= MAX_STAR_COUNT;
            createStarChest(avatar);
        }
        const int32_t crowns = avatar->getCrownCount();
        if (crowns > 0) {
            // Zeroed first so the same crowns are not added again next tick. Crowns that addStars
            // refuses or caps are gone.
            avatar->setCrownCount(0);
            addStars(avatar, crowns);
        }
    }
    if (m_pPurchasedChest != nullptr && !m_pPurchasedChest->isReported()) {
        m_pPurchasedChest->notifyChanged(listener, m_pPurchasedChest->getDataId());
    }
}

// Skips time in one step. Crowns are not converted here, so a full star count waits for the next
// tick.
void LogicClientHome::fastForward(LogicAvatar* avatar, int32_t seconds, int32_t timestamp)
{
    for (int32_t i = 0; i < m_chestSlots.size(); ++i) {
        if (LogicChest* chest = m_chestSlots.get(i)) {
            chest->fastForward(avatar, seconds, timestamp);
        }
    }
    if (avatar == nullptr) {
        return;
    }
    if (m_freeChestCount != 0) {
        const int32_t remaining = m_freeChestTimer.getRemainingSeconds();
        if (seconds < remaining) {
            m_freeChestTimer.fastForward(seconds, timestamp);
        } else {
            m_freeChestTimer.reset();
            if (m_pFreeChest == nullptr) {
                createFreeChest(avatar);
                // The part of the span after the timer ended counts toward the next period:
                // skipping 500 seconds with 200 remaining starts the new timer 300 seconds in.
                // However long the span, one chest is created, and an overshoot beyond a full
                // period leaves the timer reset.
                restartFreeChestTimer(avatar, seconds - remaining);
            }
        }
    } else {
        if (m_pFreeChest == nullptr) {
            createFreeChest(avatar);
        }
        restartFreeChestTimer(avatar, 0);
    }
    const int32_t starRemaining = m_starChestTimer.getRemainingSeconds();
    if (seconds < starRemaining) {
        m_starChestTimer.fastForward(seconds, timestamp);
    } else {
        // Reset before the restart because starMultiWinChestTimer warns about a timer that has not
        // finished. Without the cooldown the timer just stays reset.
        m_starChestTimer.reset();
        if (m_starCooldown) {
            starMultiWinChestTimer(avatar, seconds - starRemaining);
            m_starCooldown = false;
        }
    }
}

// The order and types here are the stream format, and decode reads them back in the same sequence.
// A field added or moved has to change in both.
void LogicClientHome::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_runningChestId);
    encoder.writeVInt(m_chestSlots.size());
    for (int32_t i = 0; i < m_chestSlots.size(); ++i) {
        encodeOptionalChest(encoder, m_chestSlots.get(i));
    }
    encoder.writeBoolean(m_rewardPending);
    encoder.writeVInt(m_freeChestCount);
    m_freeChestTimer.encode(encoder);
    encodeOptionalChest(encoder, m_pFreeChest);
    encodeOptionalChest(encoder, m_pPurchasedChest);
    encoder.writeVInt(m_starCount);
    encoder.writeBoolean(m_starCooldown);
    m_starChestTimer.encode(encoder);
    encodeOptionalChest(encoder, m_pStarChest);
    encodeOptionalChest(encoder, m_pClanCrownChest);
    encoder.writeBoolean(m_pLastClanChest != nullptr);
    if (m_pLastClanChest != nullptr) {
        m_pLastClanChest->encode(encoder);
    }
    encoder.writeVInt(m_seasonChest);
    encoder.writeVInt(m_seasonBoost);
    encoder.writeVInt(m_freeChestsBoosted);
    encoder.writeBoolean(m_lastClanChestClaimed);
}

bool LogicClientHome::decode(ByteStream& stream)
{
    bool ok = true;
    m_runningChestId = stream.readVInt();
    // Untrusted until checked: a negative count, one above 64 or one larger than the bytes left is
    // refused before the loop, so 12 entries with 10 bytes left fail at once.
    const int32_t slotCount = stream.readVInt();
    // Each entry takes at least its presence flag's byte.
    if (slotCount < 0 || slotCount > MAX_DECODED_SLOTS || slotCount > stream.getBytesLeft()) {
        stream.setReadError();
        ok = false;
    }
    deleteSlotChests();
    for (int32_t i = 0; ok && i < slotCount; ++i) {
        // Starts null for each entry so decodeOptionalChest makes a new object for every slot. A
        // chest that fails to decode is freed in the else branch below.
        LogicChest* chest = nullptr;
        ok = decodeOptionalChest(stream, chest);
        if (ok && chest != nullptr && i < SLOT_COUNT) {
            m_chestSlots.set(i, chest);
        } else {
            // Slots past the fourth are read and dropped.
            delete chest;
        }
    }
    if (ok) {
        m_rewardPending = stream.readBoolean();
        m_freeChestCount = stream.readVInt();
        // The && chain stops at the first failure, and the ok checks below skip the rest, so
        // nothing is read from a stream already known to be bad.
        ok = m_freeChestTimer.decode(stream) && decodeOptionalChest(stream, m_pFreeChest) &&
             decodeOptionalChest(stream, m_pPurchasedChest);
    }
    if (ok) {
        m_starCount = stream.readVInt();
        m_starCooldown = stream.readBoolean();
        ok = m_starChestTimer.decode(stream) && decodeOptionalChest(stream, m_pStarChest);
    }
    if (ok) {
        delete m_pClanCrownChest;
        m_pClanCrownChest = nullptr;
        ok = decodeOptionalChest(stream, m_pClanCrownChest);
    }
    if (ok) {
        delete m_pLastClanChest;
        m_pLastClanChest = nullptr;
        if (stream.readBoolean()) {
            m_pLastClanChest = new LogicClanChest();
            ok = m_pLastClanChest->decode(stream);
        }
    }
    if (ok) {
        m_seasonChest = stream.readVInt();
        m_seasonBoost = stream.readVInt();
        m_freeChestsBoosted = stream.readVInt();
        m_lastClanChestClaimed = stream.readBoolean();
        ok = !stream.hasReadError();
    }
    // A half-read home is not kept: chests decoded before the failure, the purchased one included,
    // are deleted and the fields go back to their initial values.
    if (!ok) {
        destruct();
    }
    return ok;
}

// The reward-pending flag is not written here; it travels in the byte stream alone.
void LogicClientHome::saveToJSON(LogicJSONObject* object) const
{
    LogicJSONHelper::putInt(object, "running_chest", m_runningChestId);
    auto* slots = new LogicJSONArray();
    for (int32_t i = 0; i < m_chestSlots.size(); ++i) {
        // Empty slots are left out, so an array index is not a slot number: chests in slots 0 and
        // 3 are saved as entries 0 and 1.
        if (const LogicChest* chest = m_chestSlots.get(i)) {
            auto* child = new LogicJSONObject();
            chest->saveToJSON(child);
            slots->add(child);
        }
    }
    object->put("slots", slots);
    LogicJSONHelper::putInt(object, "free_chest_cnt", m_freeChestCount);
    object->put("free_chest_t", m_freeChestTimer.saveToJSON());
    saveOptionalChest(object, "free_chest", m_pFreeChest);
    saveOptionalChest(object, "shop_chest", m_pPurchasedChest);
    LogicJSONHelper::putInt(object, "star_chest_cnt", m_starCount);
    LogicJSONHelper::putBool(object, "star_cool", m_starCooldown);
    object->put("star_chest_t", m_starChestTimer.saveToJSON());
    saveOptionalChest(object, "star_chest", m_pStarChest);
    saveOptionalChest(object, "clan_crown_chest", m_pClanCrownChest);
    if (m_pLastClanChest != nullptr) {
        auto* child = new LogicJSONObject();
        m_pLastClanChest->saveToJSON(child);
        object->put("last_clan_chest", child);
    }
    LogicJSONHelper::putInt(object, "season_chest", m_seasonChest);
    LogicJSONHelper::putInt(object, "season_boost", m_seasonBoost);
    LogicJSONHelper::putInt(object, "free_chests_boosted", m_freeChestsBoosted);
    LogicJSONHelper::putBool(object, "last_clan_chest_cl", m_lastClanChestClaimed);
}

// A null object leaves the current state untouched. Otherwise missing keys fall back to defaults,
// so older contents do not survive for the fields read here.
void LogicClientHome::loadFromJSON(const LogicJSONObject* object)
{
    if (object == nullptr) {
        return;
    }
    m_runningChestId = LogicJSONHelper::getInt(object, "running_chest", 0);
    deleteSlotChests();
    if (const LogicJSONArray* slots = object->getJSONArray("slots")) {
        for (int32_t i = 0; i < slots->size(); ++i) {
            const LogicJSONObject* entry = slots->getJSONObject(i);
            if (entry == nullptr) {
                continue;
            }
            auto* chest = new LogicChest();
            chest->loadFromJSON(entry);
            // Auto-unlock is off so the unlocked state from the save stands. A stored slot of -1
            // goes to the first empty slot, and a refused chest is still ours to delete.
            if (!putChestInSlot(chest, chest->getSlot(), false)) {
                // A fifth chest, a taken slot or a bad slot number.
                Debugger::warning("LogicClientHome::loadFromJSON chest slot refused");
                delete chest;
            }
        }
    }
    m_freeChestCount = LogicJSONHelper::getInt(object, "free_chest_cnt", 0);
    m_freeChestTimer.loadFromJSON(object->getJSONObject("free_chest_t"));
    loadOptionalChest(object, "free_chest", m_pFreeChest);
    loadOptionalChest(object, "shop_chest", m_pPurchasedChest);
    m_starChestTimer.loadFromJSON(object->getJSONObject("star_chest_t"));
    m_starCount = LogicJSONHelper::getInt(object, "star_chest_cnt", 0);
    m_starCooldown = LogicJSONHelper::getBool(object, "star_cool");
    loadOptionalChest(object, "star_chest", m_pStarChest);

    // Starts below any id the counter can need. With a saved counter of 5 and a slot chest of id 9
    // the counter becomes 9 and createChest gives out 10; with a counter of 12 it stays 12.
    int32_t highestId = -1;
    const LogicChest* held[] = {m_chestSlots.get(0), m_chestSlots.get(1), m_chestSlots.get(2),
                                m_chestSlots.get(3), m_pFreeChest,         m_pStarChest};
    for (const LogicChest* chest : held) {
        if (chest != nullptr && chest->getId() > highestId) {
            highestId = chest->getId();
        }
    }
    // Only ever raised to the highest held id, so the next chest's id is new
    // and loading a saved home changes nothing.
    if (highestId > m_runningChestId) {
        m_runningChestId = highestId;
    }

    delete m_pClanCrownChest;
    m_pClanCrownChest = nullptr;
    if (const LogicJSONObject* child = object->getJSONObject("clan_crown_chest")) {
        m_pClanCrownChest = new LogicChest();
        m_pClanCrownChest->loadFromJSON(child);
    }
    delete m_pLastClanChest;
    m_pLastClanChest = nullptr;
    if (const LogicJSONObject* child = object->getJSONObject("last_clan_chest")) {
        m_pLastClanChest = new LogicClanChest();
        m_pLastClanChest->loadFromJSON(child);
    }
    m_seasonChest = LogicJSONHelper::getInt(object, "season_chest", -1);
    m_seasonBoost = LogicJSONHelper::getInt(object, "season_boost", 0);
    // Goes through the setter so that a saved value above 2 is capped.
    setFreeChestsBoosted(LogicJSONHelper::getInt(object, "free_chests_boosted", 0));
    m_lastClanChestClaimed = LogicJSONHelper::getBool(object, "last_clan_chest_cl");
}
