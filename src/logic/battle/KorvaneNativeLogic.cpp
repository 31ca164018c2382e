/*
 * Maps numbered channels onto calls of a kv::Match, so a battle can be set up, run and read
 * through plain bytes. setCurrentMatch must run before a logic is constructed, because the
 * constructor takes the thread's match once and keeps it. Data is copied through local int arrays;
 * the holder keeps what has to outlive a call, such as the snapshot and the recording. For a
 * snapshot, getValueSize has to come before getValue, since the size query produces the bytes that
 * the read hands out.
 */
#include "logic/battle/KorvaneNativeLogic.h"

#include "battle/match/Match.h"
#include "battle/world/GameWorld.h"
#include "foundation/battleconfig/BattleConfig.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace kv {

namespace {

// getValue copies STATISTICS_BYTES out of an array of WORDS ints, so 49 words have to make exactly
// 196 bytes or the copy would run past the array or cut the record short.
static_assert(MatchStatistics::WORDS * 4 == KorvaneNativeLogic::STATISTICS_BYTES, "the statistics record is 196 bytes");

// Each thread's own: an in-process server makes its battles on its thread
// while the client makes its own, and neither may bind the other's match.
thread_local Match* g_korvaneMatch = nullptr;
std::atomic<int32_t> g_korvaneInstances{0};

// Copies count ints out of a channel's data; false (nothing done) when the
// writer sent fewer bytes.
bool copyKorvaneInts(const void* data, int32_t byteLength, int32_t* out, int32_t count)
{
    if (data == nullptr || byteLength < count * 4) {
        return false;
    }
    std::memcpy(out, data, static_cast<size_t>(count) * 4);
    return true;
}

} // namespace

KorvaneNativeLogic::KorvaneNativeLogic() : m_instance(++g_korvaneInstances)
{
    // Bound once: a later setCurrentMatch changes what new logics drive and leaves this one on its
    // match, which has to outlive it.
    m_holder.match = g_korvaneMatch;
}

KorvaneNativeLogic::~KorvaneNativeLogic() = default;

void KorvaneNativeLogic::setCurrentMatch(Match* match)
{
    g_korvaneMatch = match;
}

Match* KorvaneNativeLogic::getCurrentMatch()
{
    return g_korvaneMatch;
}

// The four channels are not consecutive (110, 111, 114, 115), so the player cannot be had by
// subtracting the first channel.
int32_t KorvaneNativeLogic::suggestionPlayer(int32_t channel)
{
    switch (channel) {
    case CHANNEL_SUGGESTION_0:
        return 0;
    case CHANNEL_SUGGESTION_1:
        return 1;
    case CHANNEL_SUGGESTION_2:
        return 2;
    case CHANNEL_SUGGESTION_3:
        return 3;
    default:
        return -1;
    }
}

// A match whose world is still empty counts as no battle here, so snapshots, recordings and
// suggestions are refused for it.
bool KorvaneNativeLogic::hasObjects() const
{
    return m_holder.match != nullptr && m_holder.match->world != nullptr && !m_holder.match->world->objects().empty();
}

// Zero means done or ignored, so a payload that is too short looks the same to the caller as one
// that was applied. Other values come from the prepare, restore and play-card channels.
int32_t KorvaneNativeLogic::setValue(int32_t channel, int32_t, const void* data, int32_t byteLength)
{
    Match* match = m_holder.match;
    if (match == nullptr) {
        return 0;
    }
    switch (channel) {
    case CHANNEL_PREPARE: {
        // A level the battle cannot be played on refuses the start.
        const int prepared = match->prepareLevel(BattleConfig::getCountDownSeconds() * 60);
        return prepared == Match::PREPARE_OK || prepared == Match::PREPARE_SKIPPED ? 0 : prepared;
    }
    case CHANNEL_SPELL: {
        int32_t drop[Match::DROP_WORDS];
        if (copyKorvaneInts(data, byteLength, drop, Match::DROP_WORDS)) {
            match->confirmDrop(drop);
        }
        return 0;
    }
    case CHANNEL_DECKS: {
        int32_t cards[8 * Match::MAX_PLAYERS];
        if (copyKorvaneInts(data, byteLength, cards, 8 * Match::MAX_PLAYERS)) {
            // The payload must hold rows for MAX_PLAYERS whatever the match's player count is; the
            // count only limits how many rows are used.
            const int32_t count = match->settings.playerCount;
            match->setDecks(cards, count < 0 ? 0 : (count > Match::MAX_PLAYERS ? Match::MAX_PLAYERS : count));
        }
        return 0;
    }
    case CHANNEL_EVENT: {
        int32_t record[3];
        if (copyKorvaneInts(data, byteLength, record, 3)) {
            match->addBattleEvent(record);
        }
        return 0;
    }
    case CHANNEL_PLAYER_DATA: {
        int32_t words[16];
        if (copyKorvaneInts(data, byteLength, words, 16)) {
            Match::PlayerLevelRecord records[Match::MAX_PLAYERS];
            for (int i = 0; i < Match::MAX_PLAYERS; ++i) {
                // Three words a player: player 1 is read from words 3, 4 and 5. The last two go
                // into the holder first, because the record is given the holder's row and the
                // local words end with this call.
                m_holder.playerData[i][0] = words[3 * i + 1];
                m_holder.playerData[i][1] = words[3 * i + 2];
                records[i] = {words[3 * i], m_holder.playerData[i]};
            }
            match->setPlayerLevels(records, Match::MAX_PLAYERS);
        }
        return 0;
    }
    case CHANNEL_OPTIONS: {
        int32_t options[6];
        if (copyKorvaneInts(data, byteLength, options, 6)) {
            // The match takes these in another order than they are sent:
            // LogicGameBattle::readState sends seed, tournament, level, player count, challenge
            // and event, so the player count comes from options[3] and the level from options[2].
            match->setOptions(options[3], static_cast<uint32_t>(options[0]), options[1], options[4], options[2],
                              options[5]);
        }
        return 0;
    }
    case CHANNEL_RESTORE:
        // The whole battle from a snapshot; the match binds its level objects
        // again. A refused snapshot answers its code.
        if (data == nullptr || byteLength <= 0) {
            return 0;
        }
        return match->readSnapshot(static_cast<const uint8_t*>(data), static_cast<size_t>(byteLength));
    case CHANNEL_PLAY_CARD: {
        int32_t record[2];
        return copyKorvaneInts(data, byteLength, record, 2) ? match->playCard(record[0], record[1], 0) : 0;
    }
    default:
        return 0;
    }
}

int32_t KorvaneNativeLogic::getValueSize(int32_t channel)
{
    switch (channel) {
    case CHANNEL_PROBE:
        return 4;
    case CHANNEL_RESULT:
        return 16;
    case CHANNEL_STATISTICS:
        return STATISTICS_BYTES;
    case CHANNEL_SUGGESTION_0:
    case CHANNEL_SUGGESTION_1:
    case CHANNEL_SUGGESTION_2:
    case CHANNEL_SUGGESTION_3:
        return SUGGESTION_BYTES;
    case CHANNEL_RECORDING:
        return hasObjects() ? static_cast<int32_t>(m_holder.match->recorder.size()) : 0;
    case CHANNEL_SNAPSHOT:
        // Each query writes a fresh snapshot for the read that follows.
        m_holder.snapshot.clear();
        // After a failed write the buffer is emptied again, so the size is 0 and the read that
        // follows is refused.
        if (!hasObjects() || m_holder.match->writeSnapshot(m_holder.snapshot) != 0) {
            m_holder.snapshot.clear();
        }
        return static_cast<int32_t>(m_holder.snapshot.size());
    default:
        return 0;
    }
}

int32_t KorvaneNativeLogic::getValueType(int32_t channel)
{
    return channel >= CHANNEL_PROBE && channel <= CHANNEL_BYTES ? channel + 1 : TYPE_UNKNOWN;
}

bool KorvaneNativeLogic::getValue(int32_t channel, void* out, int32_t size)
{
    switch (channel) {
    case CHANNEL_PROBE: {
        if (size < 4) {
            return false;
        }
        const int32_t probe = PROBE_VALUE;
        std::memcpy(out, &probe, 4);
        return true;
    }
    case CHANNEL_TEXT:
        if (size <= 0) {
            return false;
        }
        std::snprintf(static_cast<char*>(out), static_cast<size_t>(size), "Testing %u",
                      static_cast<unsigned>(m_instance));
        return true;
    case CHANNEL_RESULT: {
        if (m_holder.match == nullptr || size < 16) {
            return false;
        }
        int32_t result[4];
        m_holder.match->getResult(result);
        std::memcpy(out, result, 16);
        return true;
    }
    case CHANNEL_SNAPSHOT: {
        const bool served = !m_holder.snapshot.empty() && size >= static_cast<int32_t>(m_holder.snapshot.size());
        if (served) {
            std::memcpy(out, m_holder.snapshot.data(), m_holder.snapshot.size());
        }
        // Given up whether or not it was served, so a second read, or one after too small a
        // buffer, needs a new size query. Swapping with an empty vector releases the memory, which
        // clear() alone need not do.
        std::vector<uint8_t>().swap(m_holder.snapshot);
        return served;
    }
    case CHANNEL_RECORDING: {
        if (!hasObjects() || size < static_cast<int32_t>(m_holder.match->recorder.size())) {
            return false;
        }
        std::memcpy(out, m_holder.match->recorder.bytes(), m_holder.match->recorder.size());
        return true;
    }
    case CHANNEL_STATISTICS: {
        if (m_holder.match == nullptr || size < STATISTICS_BYTES) {
            return false;
        }
        int32_t words[MatchStatistics::WORDS];
        m_holder.match->stats.write(words);
        std::memcpy(out, words, STATISTICS_BYTES);
        return true;
    }
    case CHANNEL_SUGGESTION_0:
    case CHANNEL_SUGGESTION_1:
    case CHANNEL_SUGGESTION_2:
    case CHANNEL_SUGGESTION_3: {
        // The adviser only asks whether a card could be played: the battle
        // and its checksum stay as they are.
        if (!hasObjects() || size < SUGGESTION_BYTES) {
            return false;
        }
        int32_t words[7];
        m_holder.match->getAutoPlayDecision(suggestionPlayer(channel), words);
        std::memcpy(out, words, SUGGESTION_BYTES);
        return true;
    }
    default:
        return false;
    }
}

int32_t KorvaneNativeLogic::step()
{
    Match* match = m_holder.match;
    if (match == nullptr) {
        return 0;
    }
    // Delivery uses the tick as it stands before the update, so these two calls cannot change
    // places.
    match->events.deliver(*match, match->tick);
    match->update(0.0f);
    return match->state;
}

int32_t KorvaneNativeLogic::getChecksum()
{
    return m_holder.match != nullptr ? static_cast<int32_t>(m_holder.match->getChecksum()) : 0;
}

void KorvaneNativeLogic::setRecording(const uint8_t* bytes, int32_t length, int32_t startTick, bool replay)
{
    // The copy is made before the reader is given its address, since assign may move the storage.
    // The holder has to keep it unchanged while the replay reads.
    m_holder.recording.assign(bytes, bytes + length);
    m_holder.recordingStartTick = startTick;
    m_holder.replay = replay;
    if (replay && m_holder.match != nullptr) {
        m_holder.match->replayReader.setStream(m_holder.recording.data(), m_holder.recording.size());
    }
}

int32_t KorvaneNativeLogic::getCurrentTick()
{
    return m_holder.match != nullptr ? m_holder.match->tick : 0;
}

} // namespace kv
