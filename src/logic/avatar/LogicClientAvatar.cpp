/*
 * Implements the player's avatar: its serialised form, its battle and season progress, and the
 * draw that picks the next battle chest. Encoding writes the fields in a fixed order; decoding
 * reads them into a temporary avatar and swaps the result in only when the whole read succeeded,
 * and cloning is an encode followed by a decode. Crowns, chest counters and similar amounts live
 * in the commodity lists of the base class, so they travel with those lists, while the arena,
 * battle counters and survival data are fields handled here.
 */
#include "logic/avatar/LogicClientAvatar.h"

#include "foundation/data/tables/LogicBattleChestData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "foundation/util/LogicMath.h"
#include "foundation/util/LogicMersenneTwister.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicAvatarSurvivalData.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"
#include "codec/LogicLongCodec.h"

#include <utility>

namespace {

// Must stay 4: the chest draw fills, refills and packs slots 0 to 3 by hand, two slots to each
// stored resource.
constexpr int32_t BAG_ENTRIES = LogicBattleChestData::CYCLE_LENGTH;

// A divisor of 0 counts the quotient as 0.
int64_t divide(int64_t numerator, int64_t divisor)
{
    return divisor != 0 ? numerator / divisor : 0;
}

// Keeps a weight usable for the roll: negative values become 0 and values beyond the 32-bit range
// are capped.
int32_t clampToWeight(int64_t value)
{
    return value < 0 ? 0 : LogicMath::saturate(value);
}

} // namespace

// The survival pointer has to be null before initClientFields runs, because that method deletes
// whatever it points to.
LogicClientAvatar::LogicClientAvatar()
    : m_survivalData(nullptr), m_pChestRandom(nullptr), m_ownChestRandom(nullptr)
{
    initClientFields();
    m_listener = new LogicAvatarChangeListener();
}

LogicClientAvatar::~LogicClientAvatar()
{
    delete m_survivalData;
    delete m_ownChestRandom;
}

// Shared by the constructor and destruct. A new client field belongs here, and also in encode,
// readFrom and swapClientState, or it would be lost or left stale when an avatar is decoded.
void LogicClientAvatar::initClientFields()
{
    m_battleCount = 0;
    m_reservedCounter = 0;
    m_battleWinCount = 0;
    m_battleLoseCount = 0;
    for (int32_t& counter : m_extraCounters) {
        counter = 0;
    }
    m_reservedFlags[0] = false;
    m_reservedFlags[1] = false;
    m_arena = 1;
    m_lastFlag = false;
    delete m_survivalData;
    m_survivalData = nullptr;
}

// The caller owns the result. The arena is set explicitly because the constructor leaves it at 1,
// while a new player starts in arena 0, where setCrownCount refuses to award crowns.
LogicClientAvatar* LogicClientAvatar::createNewAvatar()
{
    LogicClientAvatar* avatar = new LogicClientAvatar();
    avatar->setExpLevel(1);
    avatar->addDiamonds(50, 0);
    avatar->addGold(100, 0, true);
    avatar->setArena(0);
    return avatar;
}

// Copies by writing the avatar to memory and reading it back, so the copy gets what encode writes,
// with a listener of its own and no shared chest generator. Returns null if either step fails;
// otherwise the caller owns the copy.
LogicClientAvatar* LogicClientAvatar::clone(const LogicAvatar& avatar)
{
    ByteStream stream(256);
    if (!avatar.encode(stream)) {
        return nullptr;
    }
    // Writing left the position at the end, so it must go back to the start before the data can be
    // read.
    stream.resetOffset();
    LogicClientAvatar* copy = new LogicClientAvatar();
    if (!copy->decode(stream)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void LogicClientAvatar::destruct()
{
    delete m_survivalData;
    // Must be cleared here, since initClientFields deletes the same pointer again further down.
    m_survivalData = nullptr;
    if (m_listener != nullptr) {
        m_listener->destruct();
        delete m_listener;
        m_listener = nullptr;
    }
    LogicAvatar::destruct();
    initClientFields();
    // Only the reference is dropped: this generator is borrowed, unlike m_ownChestRandom, which
    // the destructor frees.
    m_pChestRandom = nullptr;
}

// The order and type of the writes are the format, and readFrom must mirror them exactly. Optional
// parts, the clan and the survival run, are preceded by a boolean, so an avatar without a clan
// writes just false there.
bool LogicClientAvatar::encode(ChecksumEncoder& encoder) const
{
    LogicLongCodec::encode(&encoder, &m_playerId);
    LogicLongCodec::encode(&encoder, &m_accountId);
    LogicLongCodec::encode(&encoder, &m_avatarId);
    encoder.writeStringReference(m_name);
    encoder.writeVInt(m_nameChangeState);
    encoder.writeVInt(m_arena);
    encoder.writeVInt(m_score);
    encoder.writeVInt(m_reservedInt0);
    encoder.writeVInt(m_reservedInt1);
    encoder.writeVInt(m_prestige);
    encoder.writeVInt(m_bestSeasonId);
    encoder.writeVInt(m_bestSeasonRank);
    encoder.writeVInt(m_bestSeasonScore);
    encoder.writeVInt(m_lastSeasonId);
    encoder.writeVInt(m_lastSeasonRank);
    encoder.writeVInt(m_lastSeasonScore);
    encoder.writeVInt(m_lastSeasonPrestigeGain);
    encodeCommodities(encoder);
    encoder.writeVInt(m_diamonds);
    encoder.writeVInt(m_freeDiamonds);
    encoder.writeVInt(m_expPoints);
    encoder.writeVInt(m_expLevel);
    encoder.writeVInt(m_diamondsPurchased);
    encoder.writeBoolean(m_nameSetByUser);
    encoder.writeBoolean(m_reservedFlags[0]);
    encoder.writeBoolean(m_reservedFlags[1]);
    encoder.writeBoolean(m_allianceId != nullptr);
    if (m_allianceId != nullptr) {
        LogicLongCodec::encode(&encoder, m_allianceId);
        encoder.writeStringReference(m_allianceName);
        encoder.writeVInt(m_allianceBadge);
        encoder.writeVInt(m_allianceRole);
    }
    encoder.writeVInt(m_battleCount);
    encoder.writeVInt(m_reservedCounter);
    encoder.writeVInt(m_battleWinCount);
    encoder.writeVInt(m_battleLoseCount);
    for (int32_t counter : m_extraCounters) {
        encoder.writeVInt(counter);
    }
    encoder.writeBoolean(m_lastFlag);
    encoder.writeBoolean(m_survivalData != nullptr);
    if (m_survivalData != nullptr) {
        encoder.writeVInt(m_survivalData->m_survivalId);
        encoder.writeVInt(m_survivalData->m_wins);
        encoder.writeVInt(m_survivalData->m_losses);
    }
    // The cast is valid only for a real byte stream, and the short circuit keeps it from running
    // otherwise. A plain checksum encoder has no write error to report and counts as success.
    return !encoder.isByteStream() || !static_cast<const ByteStream&>(encoder).hasWriteError();
}

// Fills the fields as it goes, so a failure leaves the object half read. Call it on a fresh
// avatar, as decode does.
bool LogicClientAvatar::readFrom(ByteStream& stream)
{
    LogicLongCodec::decode(&stream, &m_playerId);
    LogicLongCodec::decode(&stream, &m_accountId);
    LogicLongCodec::decode(&stream, &m_avatarId);
    m_name = stream.readStringReference(MAX_NAME_BYTES);
    m_nameChangeState = stream.readVInt();
    m_arena = stream.readVInt();
    m_score = stream.readVInt();
    m_reservedInt0 = stream.readVInt();
    m_reservedInt1 = stream.readVInt();
    m_prestige = stream.readVInt();
    m_bestSeasonId = stream.readVInt();
    m_bestSeasonRank = stream.readVInt();
    m_bestSeasonScore = stream.readVInt();
    m_lastSeasonId = stream.readVInt();
    m_lastSeasonRank = stream.readVInt();
    m_lastSeasonScore = stream.readVInt();
    m_lastSeasonPrestigeGain = stream.readVInt();
    if (!decodeCommodities(stream)) {
        // Going on would read the remaining fields from the wrong position.
        return false;
    }
    m_diamonds = stream.readVInt();
    m_freeDiamonds = stream.readVInt();
    m_expPoints = stream.readVInt();
    m_expLevel = stream.readVInt();
    m_diamondsPurchased = stream.readVInt();
    m_nameSetByUser = stream.readBoolean();
    m_reservedFlags[0] = stream.readBoolean();
    m_reservedFlags[1] = stream.readBoolean();
    if (stream.readBoolean()) {
        LogicLong* id = new LogicLong();
        LogicLongCodec::decode(&stream, id);
        // Hands the new id over to the avatar, so it is not deleted here.
        setAllianceId(id);
        m_allianceName = stream.readStringReference(MAX_ALLIANCE_NAME_BYTES);
        m_allianceBadge = stream.readVInt();
        m_allianceRole = stream.readVInt();
    } else {
        setAllianceId(nullptr);
    }
    m_battleCount = stream.readVInt();
    m_reservedCounter = stream.readVInt();
    m_battleWinCount = stream.readVInt();
    m_battleLoseCount = stream.readVInt();
    for (int32_t& counter : m_extraCounters) {
        counter = stream.readVInt();
    }
    m_lastFlag = stream.readBoolean();
    if (stream.readBoolean()) {
        // Assigned without deleting an old value, which relies on the avatar being new and its
        // pointer still null.
        m_survivalData = new LogicAvatarSurvivalData();
        m_survivalData->m_survivalId = stream.readVInt();
        m_survivalData->m_wins = stream.readVInt();
        m_survivalData->m_losses = stream.readVInt();
    }
    return !stream.hasReadError();
}

bool LogicClientAvatar::decode(ByteStream& stream)
{
    // Reading into a temporary keeps this avatar unchanged when the data is bad. After the swap
    // the temporary holds the old survival data and frees it on return.
    LogicClientAvatar read;
    if (!read.readFrom(stream)) {
        return false;
    }
    swapState(read);
    swapClientState(read);
    return true;
}

// Exchanging the survival pointer moves ownership both ways without a copy. The chest generators
// are left out, so each avatar keeps its own.
void LogicClientAvatar::swapClientState(LogicClientAvatar& other)
{
    std::swap(m_battleCount, other.m_battleCount);
    std::swap(m_reservedCounter, other.m_reservedCounter);
    std::swap(m_battleWinCount, other.m_battleWinCount);
    std::swap(m_battleLoseCount, other.m_battleLoseCount);
    std::swap(m_extraCounters, other.m_extraCounters);
    std::swap(m_reservedFlags, other.m_reservedFlags);
    std::swap(m_arena, other.m_arena);
    std::swap(m_lastFlag, other.m_lastFlag);
    std::swap(m_survivalData, other.m_survivalData);
}

bool LogicClientAvatar::isAccountIdUnset() const
{
    return m_accountId.higherInt == -1 && m_accountId.lowerInt == -1;
}

// Draws the next chest from a bag of remaining counts. It unpacks the bag, refills it if empty,
// advances the loop counter, derives weights, rolls, takes one from the chosen slot and stores the
// bag again. The generator is reseeded on each call, so seed, bag, loop, score, win count and
// table together determine the result.
int32_t LogicClientAvatar::drawBattleChestType(int32_t seed)
{
    const LogicBattleChestData* entries[BAG_ENTRIES];
    // Stands in for a missing table row, so the entries can be read below without null checks.
    const LogicBattleChestData none;
    for (int32_t i = 0; i < BAG_ENTRIES; ++i) {
        const LogicBattleChestData* entry = LogicStaticData::getBattleChest(i);
        entries[i] = entry != nullptr ? entry : &none;
    }
    const int32_t low = getResourceCount(CHEST_BAG_LOW);
    const int32_t high = getResourceCount(CHEST_BAG_HIGH);
    // Each resource holds two slots, the first in the upper 16 bits: 0x00030002 unpacks to 3 and
    // 2.
    int32_t bag[BAG_ENTRIES] = {low >> 16, low & 0xFFFF, high >> 16, high & 0xFFFF};
    if (bag[3] > 1) {
        bag[3] = 0;
    }
    int32_t loop = getResourceCount(CHEST_LOOP);

    // Only slots 0 to 2 are refilled here; slot 3 gets its count from the loop below.
    if (static_cast<int64_t>(bag[0]) + bag[1] + bag[2] + bag[3] == 0) {
        for (int32_t i = 0; i < 3; ++i) {
            bag[i] = entries[i]->m_chance;
        }
    }
    if (m_score >= entries[3]->m_availAtTrophies) {
        const int32_t loopReset = entries[3]->m_loopReset;
        // Tested before the counter advances. With a reset of 500, slot 3 is filled on the draw
        // that finds the loop at 250, and the draw that finds it at 499 sets it back to 0.
        if (loop == loopReset / 2) {
            bag[3] = entries[3]->m_chance;
        }
        loop = static_cast<int64_t>(loop) + 1 < loopReset ? loop + 1 : 0;
        setCommodityCount(TYPE_RESOURCES, CHEST_LOOP, loop);
    }

    // Balance the weights toward the table's ratios in 16.16 fixed point; 64-bit
    // intermediates keep a corrupt bag from overflowing the shifts.
    int32_t weights[BAG_ENTRIES] = {bag[0], bag[1], bag[2], bag[3]};
    const int64_t chance0 = entries[0]->m_chance;
    // Half the gap between the bag's ratio and the table's moves from slot 0 to slot 1. With
    // counts 2 and 1 and chances 3 and 1, the ratios are 32768 and 21845, so d is 5461: slot 0
    // drops to 0 and slot 1 rises to 5462. Equal ratios change nothing.
    if (weights[0] >= 1 && weights[1] > 0) {
        const int64_t d = (divide(static_cast<int64_t>(weights[1]) << 16, weights[0]) -
                           divide(static_cast<int64_t>(entries[1]->m_chance) << 16, chance0)) /
                          2;
        weights[0] = clampToWeight(weights[0] - d);
        weights[1] = clampToWeight(weights[1] + d);
    }
    // Depends on the step above: if that took slot 0 down to 0, this one is skipped. The ratio
    // uses the untouched bag counts, and dividing by 32 makes the shift much smaller.
    if (weights[0] >= 1 && weights[2] >= 1) {
        const int64_t d = (divide(static_cast<int64_t>(bag[2]) << 16, bag[0]) -
                           divide(static_cast<int64_t>(entries[2]->m_chance) << 16, chance0)) /
                          32;
        weights[0] = clampToWeight(weights[0] - d);
        weights[2] = clampToWeight(weights[2] + d);
    }
    if (weights[3] > 0) {
        // Each share is rounded down by itself, so weights 240, 119 and 0 add 2, 0 and 0.
        weights[3] = LogicMath::saturate(static_cast<int64_t>(weights[3]) + weights[0] / 120 + weights[1] / 120 +
                                         weights[2] / 120);
    }

    // An own generator is created only when none was lent, and is then kept for later draws.
    if (m_pChestRandom == nullptr && m_ownChestRandom == nullptr) {
        m_ownChestRandom = new LogicMersenneTwister();
    }
    LogicMersenneTwister& random = m_pChestRandom != nullptr ? *m_pChestRandom : *m_ownChestRandom;
    random.setSeed(seed);
    const int32_t total =
        LogicMath::saturate(static_cast<int64_t>(weights[0]) + weights[1] + weights[2] + weights[3]);
    const int32_t roll = random.rand(total);
    int32_t pick = 0;
    int64_t sum = 0;
    // Walks the running sum until it passes the roll. Weights 5, 3, 2, 0 and a roll of 6 give sums
    // 5 and 8, so slot 1 is picked. If no sum passes the roll, slot 0 stays chosen.
    for (int32_t i = 0; i < BAG_ENTRIES; ++i) {
        sum += weights[i];
        if (roll < sum) {
            pick = i;
            break;
        }
    }
    // At exactly six wins slot 2 is taken whatever the roll said. Its count may be 0, which is why
    // the decrement below is guarded.
    if (m_battleWinCount == 6) {
        pick = 2;
    }
    if (bag[pick] >= 1) {
        --bag[pick];
    }
    // Below the trophy limit of the picked slot the player gets the chest of slot 0, although the
    // count was taken from the picked slot.
    const int32_t type =
        m_score < entries[pick]->m_availAtTrophies ? entries[0]->m_chestId : entries[pick]->m_chestId;
    // The shift is done unsigned so that a large upper count cannot overflow a signed value. Slots
    // 1 and 3 must fit in 16 bits, or they would spill into their neighbour.
    setCommodityCount(TYPE_RESOURCES, CHEST_BAG_LOW,
                      static_cast<int32_t>((static_cast<uint32_t>(bag[0]) << 16) | static_cast<uint32_t>(bag[1])));
    setCommodityCount(TYPE_RESOURCES, CHEST_BAG_HIGH,
                      static_cast<int32_t>((static_cast<uint32_t>(bag[2]) << 16) | static_cast<uint32_t>(bag[3])));
    return type;
}

int32_t LogicClientAvatar::getCrownCount() const
{
    return getResourceCount(CROWN_COUNT);
}

void LogicClientAvatar::setCrownCount(int32_t count)
{
    // Arena 0 earns no crowns, but taking them away must still work: the
    // home tick takes the crowns and clears them, and a clear that did
    // nothing gave the same crowns again every tick.
    if (m_arena == 0 && count != 0) {
        return;
    }
    setCommodityCount(TYPE_RESOURCES, CROWN_COUNT, count);
    // The count is already stored at this point; a value outside 0 to 3 is only logged and does
    // not count as a win.
    if (count < 0 || count > 3) {
        Debugger::warning(String::format("avatar: set star count out of bounds: %d", count));
        return;
    }
    if (count == 3) {
        // Runs on each call with 3, so setting the same three crowns twice counts two wins.
        setThreeCrownWinCount(LogicMath::saturate(static_cast<int64_t>(getThreeCrownWinCount()) + 1));
    }
}

void LogicClientAvatar::onExpLevelReached(int32_t, int32_t) {}

void LogicClientAvatar::changeScore(int32_t delta)
{
    // The score stops at 0: 20 with a change of -30 gives 0. The records and the arena below use
    // this limited value, and the records only ever rise here.
    m_score = LogicMath::max(LogicMath::saturate(static_cast<int64_t>(m_score) + delta), 0);
    if (m_score > getMaxScore()) {
        setCommodityCount(TYPE_STATISTICS, MAX_SCORE, m_score);
    }
    if (m_score > getSeasonBestScore()) {
        setSeasonBestScore(m_score);
    }
    updateArena();
}

void LogicClientAvatar::updateArena()
{
    m_arena = LogicStaticData::getArenaForScore(m_score);
}

int32_t LogicClientAvatar::getExtraCounter(int32_t index) const
{
    return index >= 0 && index < EXTRA_COUNTER_COUNT ? m_extraCounters[index] : 0;
}

void LogicClientAvatar::setExtraCounter(int32_t index, int32_t value)
{
    if (index >= 0 && index < EXTRA_COUNTER_COUNT) {
        m_extraCounters[index] = value;
    }
}

bool LogicClientAvatar::getReservedFlag(int32_t index) const
{
    // Index 2 is a separate field because it is serialised after the counters, away from the first
    // two. Other indexes read as false.
    return index == 2 ? m_lastFlag : index >= 0 && index < 2 && m_reservedFlags[index];
}

void LogicClientAvatar::setReservedFlag(int32_t index, bool value)
{
    if (index == 2) {
        m_lastFlag = value;
    } else if (index >= 0 && index < 2) {
        m_reservedFlags[index] = value;
    }
}

int32_t LogicClientAvatar::getPendingSpellCount(int32_t spell) const
{
    return getCommodityCount(TYPE_PENDING_SPELLS, SPELL_CLASS + spell);
}

void LogicClientAvatar::setPendingSpellCount(int32_t spell, int32_t count)
{
    setCommodityCount(TYPE_PENDING_SPELLS, SPELL_CLASS + spell, count);
}

void LogicClientAvatar::setChestCount(int32_t count)
{
    // Only a warning: the value is stored even when it is out of bounds.
    if (count < 0 || count > 4) {
        Debugger::warning(String::format("avatar: set chest count out of bounds: %d", count));
    }
    setCommodityCount(TYPE_RESOURCES, CHEST_COUNT, count);
}

// An all-zero bag counts as empty, so the next drawBattleChestType refills it from the table.
void LogicClientAvatar::resetChestCycle()
{
    setCommodityCount(TYPE_RESOURCES, CHEST_BAG_LOW, 0);
    setCommodityCount(TYPE_RESOURCES, CHEST_BAG_HIGH, 0);
    setCommodityCount(TYPE_RESOURCES, CHEST_LOOP, 0);
}

// The limits are exclusive: exactly 48000 purchased diamonds is still tier 2 and exactly 5500
// still tier 1.
int32_t LogicClientAvatar::getSpenderTier() const
{
    if (m_diamondsPurchased > 48000) {
        return 3;
    }
    if (m_diamondsPurchased > 5500) {
        return 2;
    }
    return m_diamondsPurchased > 0 ? 1 : 0;
}

void LogicClientAvatar::setSurvivalData(LogicAvatarSurvivalData* data)
{
    // Takes ownership of data, and null clears the run. Without this test, passing the current
    // object again would delete it and keep a dangling pointer.
    if (data != m_survivalData) {
        delete m_survivalData;
        m_survivalData = data;
    }
}
