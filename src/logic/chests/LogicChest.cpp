/*
 * Models one chest from receipt to opening, including its unlock timer, its boost tier and the
 * cards found in it. Unlocking starts a timer, tick and fastForward advance it, and when it ends
 * it is deleted and the chest marked as unlocked; the two open methods reach that state early. The
 * chest owns its timer, group id, reward and card list, each null when absent. The stream form
 * leaves out the reward. The JSON form carries it but omits the speed-up values and the reported
 * and opened-early flags.
 */
#include "logic/chests/LogicChest.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/cards/LogicSpell.h"
#include "logic/chests/LogicRewardBundle.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/time/LogicTimer.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"
#include "codec/LogicLongCodec.h"

#include <utility>

namespace {

// A card's full form takes at least eight bytes.
constexpr int32_t MIN_CHEST_SPELL_BYTES = 8;

} // namespace

LogicChest::LogicChest() : LogicChest(-1, 0, 0) {}

// The owned pointers are set to null here because init leaves them alone.
LogicChest::LogicChest(int32_t dataId, int32_t type, int32_t level)
    : m_pUnlockTimer(nullptr), m_pGroupId(nullptr), m_pReward(nullptr), m_pSpells(nullptr)
{
    init(dataId, type, level);
}

LogicChest::~LogicChest()
{
    deleteOwned();
}

// Resets the plain fields only. On a chest in use, deleteOwned has to run first, as destruct does,
// or old owned objects would remain beside the new values.
void LogicChest::init(int32_t dataId, int32_t type, int32_t level)
{
    m_dataId = dataId;
    m_level = level;
    m_type = type;
    m_id = 0;
    m_slot = -1;
    m_source = 0;
    m_rank = 0;
    m_crownCount = 0;
    m_survivalGroup = 0;
    m_boost = 0;
    m_boostEnabled = LogicStaticData::isChestBoostEnabled();
    m_speedUpSeconds = 0;
    m_speedUpCost = 0;
    m_reported = false;
    m_unlocked = false;
    m_new = false;
    m_hasRank = false;
    m_survival = false;
    m_openedEarly = false;
}

// The list stores plain pointers, so the cards are deleted one by one before the list itself.
void LogicChest::deleteSpells()
{
    if (m_pSpells != nullptr) {
        for (int32_t i = 0; i < m_pSpells->size(); ++i) {
            delete m_pSpells->get(i);
        }
        delete m_pSpells;
        m_pSpells = nullptr;
    }
}

void LogicChest::deleteOwned()
{
    deleteSpells();
    delete m_pGroupId;
    m_pGroupId = nullptr;
    delete m_pUnlockTimer;
    m_pUnlockTimer = nullptr;
    delete m_pReward;
    m_pReward = nullptr;
}

void LogicChest::destruct()
{
    deleteOwned();
    init(-1, 0, 0);
}

// Copies through the stream form, so encode and decode decide what is carried over. The reward is
// not among it, and the copy's m_pReward is null. The offset has to go back to the start before
// reading what was just written.
LogicChest* LogicChest::clone() const
{
    ByteStream stream(64);
    encode(stream);
    stream.resetOffset();
    LogicChest* copy = new LogicChest();
    copy->decode(stream);
    return copy;
}

void LogicChest::setSurvival(bool survival, int32_t group)
{
    m_survival = survival;
    m_survivalGroup = group;
}

void LogicChest::setRank(int32_t rank)
{
    m_rank = rank;
    // The separate flag lets a rank of 0 count as a real rank. encode and saveToJSON write the
    // rank only when it is set.
    m_hasRank = true;
}

// Takes ownership of the group id. The pointer comparison keeps a call with the id already held
// from deleting it.
void LogicChest::setRank(int32_t rank, LogicLong* groupId)
{
    if (groupId != m_pGroupId) {
        delete m_pGroupId;
        m_pGroupId = groupId;
    }
    setRank(rank);
}

// Takes ownership of the reward and frees the one it replaces. Null removes the reward, and
// passing the held one again changes nothing.
void LogicChest::setReward(LogicRewardBundle* reward)
{
    if (reward != m_pReward) {
        delete m_pReward;
        m_pReward = reward;
    }
}

void LogicChest::startTimer(int32_t seconds, int32_t timestamp)
{
    // A timer still running is dropped, so the chest never has more than one.
    delete m_pUnlockTimer;
    m_pUnlockTimer = new LogicTimer();
    m_pUnlockTimer->start(seconds, timestamp);
}

int32_t LogicChest::getRemainingUnlockSeconds() const
{
    return m_pUnlockTimer != nullptr ? m_pUnlockTimer->getRemainingSeconds() : 0;
}

int32_t LogicChest::getUnlockSeconds() const
{
    // The lookup uses the battle chest's id rather than m_dataId, so only type and boost make a
    // difference here.
    return LogicStaticData::getChestUnlockSeconds(BATTLE_CHEST_DATA_ID, m_type, m_boost);
}

bool LogicChest::hasNextTier() const
{
    // A threshold of 0 or less means there is no tier above the current boost.
    return LogicStaticData::getChestNextScoreThreshold(BATTLE_CHEST_DATA_ID, m_type, m_boost) > 0;
}

bool LogicChest::canStartUnlocking() const
{
    // With boosts on, an unlocked chest may start again as long as a higher tier exists, so
    // m_unlocked is not tested. Without boosts a chest unlocks once. In both cases a running timer
    // rules out a second start.
    if (m_boostEnabled) {
        return m_pUnlockTimer == nullptr && hasNextTier();
    }
    return m_pUnlockTimer == nullptr && !m_unlocked;
}

void LogicChest::startUnlocking(int32_t timestamp)
{
    if (!canStartUnlocking()) {
        Debugger::warning("LogicChest::startUnlocking() canStartUnlocking()==false");
        return;
    }
    if (m_boostEnabled) {
        m_unlocked = false;
        // The boost has to rise before the timer starts, because getUnlockSeconds looks the time
        // up by m_boost. The unlocked flag is cleared as the chest is now waiting for the new
        // tier.
        const int32_t next = LogicStaticData::getChestNextScoreThreshold(BATTLE_CHEST_DATA_ID, m_type, m_boost);
        if (next >= 1) {
            m_boost = next;
        }
    }
    startTimer(getUnlockSeconds(), timestamp);
}

// A null timer after this means that nothing is counting down. Without the delete,
// canStartUnlocking would keep refusing to start the next tier.
void LogicChest::unlockWhenTimerEnds()
{
    if (m_pUnlockTimer != nullptr && m_pUnlockTimer->isFinished()) {
        m_unlocked = true;
        delete m_pUnlockTimer;
        m_pUnlockTimer = nullptr;
    }
}

void LogicChest::tick(const LogicAvatar*)
{
    if (m_pUnlockTimer != nullptr) {
        m_pUnlockTimer->tick();
        unlockWhenTimerEnds();
    }
}

// Passes over a stretch of time in one call and then makes the same check as tick, so a chest
// whose time ran out meanwhile is unlocked at once.
void LogicChest::fastForward(const LogicAvatar*, int32_t seconds, int32_t timestamp)
{
    if (m_pUnlockTimer != nullptr) {
        m_pUnlockTimer->fastForward(seconds, timestamp);
        unlockWhenTimerEnds();
    }
}

bool LogicChest::openWithTimer(int32_t cost)
{
    m_openedEarly = true;
    // The remaining time must be read while the timer still exists; after the delete it would be
    // 0. With 600 seconds left, m_speedUpSeconds becomes 600.
    m_speedUpSeconds = getRemainingUnlockSeconds();
    m_speedUpCost = cost;
    m_unlocked = true;
    delete m_pUnlockTimer;
    m_pUnlockTimer = nullptr;
    return true;
}

bool LogicChest::openAtNextTier(int32_t cost)
{
    // With boosts off the call still reports success but changes nothing, not even the unlocked
    // flag.
    if (!m_boostEnabled) {
        return true;
    }
    const int32_t next = LogicStaticData::getChestNextScoreThreshold(BATTLE_CHEST_DATA_ID, m_type, m_boost);
    // At the last tier the boost stays where it is, and the chest is opened all the same.
    if (next > 0) {
        m_boost = next;
    }
    m_unlocked = true;
    m_openedEarly = true;
    m_speedUpSeconds = 0;
    m_speedUpCost = cost;
    return true;
}

void LogicChest::notifyChanged(LogicHomeChangeListener* listener, int32_t reason)
{
    // The flag is set before the listener is called, so the listener already sees it, and it is
    // set even when there is no listener.
    m_reported = true;
    if (listener != nullptr) {
        listener->chestChanged(this, reason);
    }
}

bool LogicChest::addCardReward(int32_t dataId, int32_t count)
{
    // The list is created before the count is checked. A reward of 0 cards therefore leaves an
    // empty list instead of null, and encode and saveToJSON keep the two apart.
    if (m_pSpells == nullptr) {
        m_pSpells = new SpellList();
    }
    if (count <= 0) {
        return true;
    }
    // The size limit is the one readFrom applies, so a list filled here is not refused for its
    // length when it is decoded.
    if (m_pSpells->size() >= MAX_SPELLS || !LogicSpell::isValidDataId(dataId)) {
        Debugger::error("LogicChest::addCardReward refused");
        return false;
    }
    LogicSpell* spell = new LogicSpell();
    spell->setDataId(dataId);
    spell->setCount(count);
    m_pSpells->add(spell);
    return true;
}

void LogicChest::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_dataId);
    encoder.writeVInt(m_type);
    encoder.writeVInt(m_level);
    encoder.writeVInt(m_boost);
    encoder.writeBoolean(m_boostEnabled);
    encoder.writeVInt(m_speedUpSeconds);
    encoder.writeVInt(m_speedUpCost);
    encoder.writeBoolean(m_unlocked);
    encoder.writeBoolean(m_reported);
    encoder.writeBoolean(m_new);
    encoder.writeBoolean(m_survival);
    encoder.writeBoolean(m_openedEarly);
    // Optional parts are led by a flag so that readFrom knows whether to expect them.
    encoder.writeBoolean(m_pUnlockTimer != nullptr);
    if (m_pUnlockTimer != nullptr) {
        m_pUnlockTimer->encode(encoder);
    }
    encoder.writeVInt(m_id);
    encoder.writeVInt(m_source);
    encoder.writeVInt(m_slot);
    encoder.writeVInt(m_survivalGroup);
    encoder.writeVInt(m_crownCount);
    encoder.writeBoolean(m_hasRank);
    if (m_hasRank) {
        encoder.writeVInt(m_rank);
        // readFrom expects a group id after each rank, so a default LogicLong is written when none
        // is held.
        LogicLongCodec::encodeAsInts(&encoder, m_pGroupId != nullptr ? *m_pGroupId : LogicLong());
    }
    encoder.writeBoolean(m_pSpells != nullptr);
    if (m_pSpells != nullptr) {
        encoder.writeVInt(m_pSpells->size());
        for (int32_t i = 0; i < m_pSpells->size(); ++i) {
            m_pSpells->get(i)->encode(encoder);
        }
    }
}

// Meant for a newly built chest: it assigns the owned pointers without freeing earlier ones. After
// a failure the chest may be half filled, and its destructor frees what was made.
bool LogicChest::readFrom(ByteStream& stream)
{
    m_dataId = stream.readVInt();
    m_type = stream.readVInt();
    m_level = stream.readVInt();
    m_boost = stream.readVInt();
    m_boostEnabled = stream.readBoolean();
    m_speedUpSeconds = stream.readVInt();
    m_speedUpCost = stream.readVInt();
    m_unlocked = stream.readBoolean();
    m_reported = stream.readBoolean();
    m_new = stream.readBoolean();
    m_survival = stream.readBoolean();
    m_openedEarly = stream.readBoolean();
    if (stream.readBoolean()) {
        m_pUnlockTimer = new LogicTimer();
        m_pUnlockTimer->decode(stream);
    }
    m_id = stream.readVInt();
    m_source = stream.readVInt();
    m_slot = stream.readVInt();
    m_survivalGroup = stream.readVInt();
    m_crownCount = stream.readVInt();
    m_hasRank = stream.readBoolean();
    if (m_hasRank) {
        m_rank = stream.readVInt();
        m_pGroupId = new LogicLong();
        LogicLongCodec::decodeAsInts(&stream, *m_pGroupId);
    }
    if (stream.readBoolean()) {
        const int32_t count = stream.readVInt();
        // The count is checked before the list is allocated. With 40 bytes left, at most 40 / 8 =
        // 5 cards can follow, so a count of 6 is refused.
        if (count < 0 || count > MAX_SPELLS || count > stream.getBytesLeft() / MIN_CHEST_SPELL_BYTES) {
            stream.setReadError();
            return false;
        }
        m_pSpells = new SpellList(count);
        for (int32_t i = 0; i < count; ++i) {
            LogicSpell* spell = new LogicSpell();
            // Adding the card before decoding it gives it an owner, so the early return below does
            // not leak it.
            m_pSpells->add(spell);
            if (!spell->decode(stream)) {
                return false;
            }
        }
    }
    return !stream.hasReadError();
}

bool LogicChest::decode(ByteStream& stream)
{
    // A failed read is thrown away with the scratch chest, and this one stays as it was. On
    // success the scratch chest takes the old timer, group id and cards, and frees them when it
    // goes out of scope.
    LogicChest read;
    if (!read.readFrom(stream)) {
        return false;
    }
    swapStreamState(read);
    return true;
}

// Swaps pointers instead of copying, so each object keeps exactly one owner. m_pReward is left out
// because the stream does not carry it, so decoding keeps the reward already held. A new field in
// the stream form must be added here too, or decode would lose it.
void LogicChest::swapStreamState(LogicChest& other)
{
    std::swap(m_dataId, other.m_dataId);
    std::swap(m_level, other.m_level);
    std::swap(m_type, other.m_type);
    std::swap(m_pUnlockTimer, other.m_pUnlockTimer);
    std::swap(m_id, other.m_id);
    std::swap(m_slot, other.m_slot);
    std::swap(m_source, other.m_source);
    std::swap(m_pGroupId, other.m_pGroupId);
    std::swap(m_rank, other.m_rank);
    std::swap(m_crownCount, other.m_crownCount);
    std::swap(m_survivalGroup, other.m_survivalGroup);
    std::swap(m_boost, other.m_boost);
    std::swap(m_boostEnabled, other.m_boostEnabled);
    std::swap(m_speedUpSeconds, other.m_speedUpSeconds);
    std::swap(m_speedUpCost, other.m_speedUpCost);
    std::swap(m_reported, other.m_reported);
    std::swap(m_unlocked, other.m_unlocked);
    std::swap(m_new, other.m_new);
    std::swap(m_hasRank, other.m_hasRank);
    std::swap(m_survival, other.m_survival);
    std::swap(m_openedEarly, other.m_openedEarly);
    std::swap(m_pSpells, other.m_pSpells);
}

void LogicChest::saveToJSON(LogicJSONObject* object) const
{
    // Absent parts get no key at all, and loadFromJSON turns a missing key back into null.
    if (m_pUnlockTimer != nullptr) {
        object->put("t", m_pUnlockTimer->saveToJSON());
    }
    if (m_pReward != nullptr) {
        object->put("r", m_pReward->saveToJSON());
    }
    LogicJSONHelper::putInt(object, "d", m_dataId);
    LogicJSONHelper::putInt(object, "ty", m_type);
    LogicJSONHelper::putInt(object, "bo", m_boost);
    LogicJSONHelper::putBool(object, "boe", m_boostEnabled);
    LogicJSONHelper::putInt(object, "l", m_level);
    LogicJSONHelper::putInt(object, "s", m_source);
    LogicJSONHelper::putInt(object, "slot", m_slot);
    LogicJSONHelper::putBool(object, "n", m_new);
    LogicJSONHelper::putBool(object, "x", m_unlocked);
    LogicJSONHelper::putInt(object, "id", m_id);
    LogicJSONHelper::putBool(object, "surv", m_survival);
    LogicJSONHelper::putInt(object, "survg", m_survivalGroup);
    LogicJSONHelper::putInt(object, "cc", m_crownCount);
    // The two keys are written together because loading accepts a rank only when both are present.
    if (m_hasRank) {
        LogicJSONHelper::putInt(object, "rnk", m_rank);
        LogicJSONHelper::putLogicLong(object, "gr_id", m_pGroupId != nullptr ? *m_pGroupId : LogicLong());
    }
    if (m_pSpells != nullptr) {
        LogicJSONArray* spells = new LogicJSONArray(m_pSpells->size());
        for (int32_t i = 0; i < m_pSpells->size(); ++i) {
            LogicJSONObject* card = new LogicJSONObject(9);
            m_pSpells->get(i)->saveToJSON(card);
            spells->add(card);
        }
        object->put("spells", spells);
    }
}

// Replaces the owned objects one after another, freeing each before its key is read, so a chest in
// use can be loaded again. The speed-up values and the reported and opened-early flags have no
// keys and keep what they held.
void LogicChest::loadFromJSON(const LogicJSONObject* object)
{
    m_unlocked = LogicJSONHelper::getBool(object, "x");
    m_source = LogicJSONHelper::getInt(object, "s", 0);
    m_new = LogicJSONHelper::getBool(object, "n");
    // The slot and the data id default to -1, as in a new chest, because 0 would pass for a real
    // value.
    m_slot = LogicJSONHelper::getInt(object, "slot", -1);
    m_dataId = LogicJSONHelper::getInt(object, "d", -1);
    m_level = LogicJSONHelper::getInt(object, "l", 0);
    m_type = LogicJSONHelper::getInt(object, "ty", 0);
    m_boost = LogicJSONHelper::getInt(object, "bo", 0);
    m_boostEnabled = LogicJSONHelper::getBool(object, "boe");
    m_id = LogicJSONHelper::getInt(object, "id", 0);
    m_survivalGroup = LogicJSONHelper::getInt(object, "survg", 0);

    delete m_pUnlockTimer;
    m_pUnlockTimer = nullptr;
    const LogicJSONObject* timer = object != nullptr ? object->getJSONObject("t") : nullptr;
    if (timer != nullptr) {
        m_pUnlockTimer = new LogicTimer();
        m_pUnlockTimer->loadFromJSON(timer);
    }

    // Depends on the timer having been loaded above, since a battle chest without boosts and
    // without a running timer is taken as unlocked. With a saved boost of 0 and a first threshold
    // of, say, 10, m_boost becomes 10.
    if (LogicStaticData::isChestBoostEnabled()) {
        // A battle chest saved before boosts existed starts at the first tier.
        if (m_dataId == BATTLE_CHEST_DATA_ID && !m_boostEnabled) {
            if (m_boost == 0) {
                const int32_t first = LogicStaticData::getChestNextScoreThreshold(BATTLE_CHEST_DATA_ID, m_type, 0);
                if (first >= 1) {
                    m_boost = first;
                }
            }
            if (m_pUnlockTimer == nullptr) {
                m_unlocked = true;
            }
        }
        // Set last, because the test above needs the value that was saved. When boosts are off,
        // the saved flag stands.
        m_boostEnabled = true;
    }

    delete m_pReward;
    m_pReward = nullptr;
    const LogicJSONObject* reward = object != nullptr ? object->getJSONObject("r") : nullptr;
    if (reward != nullptr) {
        m_pReward = new LogicRewardBundle();
        m_pReward->loadFromJSON(reward);
    }

    m_survival = LogicJSONHelper::getBool(object, "surv");
    m_crownCount = LogicJSONHelper::getInt(object, "cc", 0);

    delete m_pGroupId;
    m_pGroupId = nullptr;
    // With either key missing the chest has no rank: m_rank stays 0 and the group id null.
    m_hasRank = object != nullptr && object->get("rnk") != nullptr && LogicJSONHelper::hasLogicLong(object, "gr_id");
    m_rank = 0;
    if (m_hasRank) {
        m_rank = LogicJSONHelper::getInt(object, "rnk", 0);
        m_pGroupId = LogicJSONHelper::getLogicLong(object, "gr_id");
    }

    // The old cards go even when the object has no "spells" key, which leaves the list null.
    deleteSpells();
    const LogicJSONArray* spells = object != nullptr ? object->getJSONArray("spells") : nullptr;
    if (spells != nullptr) {
        // The list is sized for no more than MAX_SPELLS, and the loop stops there, so surplus
        // entries are ignored. Entries that are skipped do not count towards the limit.
        m_pSpells = new SpellList(spells->size() < MAX_SPELLS ? spells->size() : MAX_SPELLS);
        for (int32_t i = 0; i < spells->size() && m_pSpells->size() < MAX_SPELLS; ++i) {
            const LogicJSONObject* card = spells->getJSONObject(i);
            if (card != nullptr) {
                LogicSpell* spell = new LogicSpell();
                spell->loadFromJSON(card);
                m_pSpells->add(spell);
            }
        }
    }
}
