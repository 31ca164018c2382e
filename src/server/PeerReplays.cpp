/*
 * Records computer-played sample battles on first need and serves them, together with battles
 * handed in through addPlayedBattle, as TV entries, battle reports and replay data. A request that
 * needs the samples goes through whenReady, which queues it and starts one thread; that thread
 * runs play once, and markReady then runs the queued requests. After play the sample lists stay
 * unchanged and are read without a lock, while played battles, client versions and the waiting
 * queue each have their own mutex. The stop flag cuts a recording short so that the destructor can
 * join the thread.
 */
#include "server/PeerReplays.h"

#include "server/PeerFrameDecode.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "battle/runner/HeadlessBattle.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/battle/LogicGameBattle.h"
#include "server/PeerConnection.h"
#include "server/PeerFrame.h"
#include "server/PeerMessages.h"
#include "server/GamePeer.h"
#include "protocol/wire/avatarstream/BattleReportStreamEntry.h"
#include "protocol/wire/replay/AskForBattleReplayStreamMessage.h"
#include "protocol/wire/replay/AskForTVContentMessage.h"
#include "protocol/wire/replay/BattleReportStreamMessage.h"
#include "protocol/wire/replay/HomeBattleReplayDataMessage.h"
#include "protocol/wire/replay/HomeBattleReplayFailedMessage.h"
#include "protocol/wire/replay/HomeBattleReplayMessage.h"
#include "protocol/wire/replay/QuorlTVContentMessage.h"
#include "protocol/wire/replay/QuorlTVEntry.h"

namespace {

// A 4-byte little-endian length, then the zlib stream: what the client inflates.
std::vector<uint8_t> packReplayRecording(const std::vector<uint8_t>& raw)
{
    // compressBound gives the worst case for the buffer; compress then overwrites bound with the
    // size really used, which the resize below relies on. The prefix holds the raw length, lowest
    // byte first: 300 bytes give 2C 01 00 00.
    uLongf bound = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(4 + bound);
    const uint32_t length = static_cast<uint32_t>(raw.size());
    for (int i = 0; i < 4; ++i)
        packed[static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    // An empty result means failure; callers test packed.empty() and drop the battle.
    if (compress(packed.data() + 4, &bound, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return {};
    packed.resize(4 + bound);
    return packed;
}

constexpr int32_t TEAM_CONTENT_TYPE = 1;

// The TV's one-on-one battles are ladder players': their banners show names,
// clans and how many trophies changed hands. The first two pairs are far
// apart (their banners mark the uneven exchange), the last nearly even.
struct TvPlayer {
    const char* name;
    const char* clan;
    int32_t badge;
    int32_t trophies; // before the battle
    int32_t deckScore;
};
constexpr TvPlayer kTvPlayers[][2] = {
    {{"Wren Alder", "Iron Veil", 3, 3412, 1180}, {"Tamsin Reed", "Harbour Lights", 7, 2968, 1010}},
    {{"Orla Pike", "Ember Court", 5, 2745, 960}, {"Hale Brook", "Iron Veil", 3, 3560, 1240}},
    {{"Ivo Stark", "Night Orchard", 11, 3150, 1100}, {"Mira Fenn", "Ember Court", 5, 3190, 1120}},
};

// Each side's trophy change by the shared exchange rule: nothing for a draw.
void tvTrophyChanges(const TvPlayer (&players)[2], int32_t winner, int32_t changes[2])
{
    // Cleared first, so that each early return leaves both sides at no change: a winner other than
    // 0 or 1, or an exchange of -1.
    changes[0] = changes[1] = 0;
    if (winner != 0 && winner != 1)
        return;
    const TvPlayer& w = players[winner];
    const TvPlayer& l = players[1 - winner];
    const int32_t exchange = LogicGameBattle::computeScoreExchange(w.deckScore, w.trophies, l.deckScore, l.trophies, 0);
    if (exchange == -1)
        return;
    changes[winner] = LogicGameBattle::exchangeWinnerChange(exchange);
    changes[1 - winner] = LogicGameBattle::exchangeLoserChange(exchange);
}

} // namespace

// Each deck word holds the card in its low 16 bits and the level in its high 16 bits: 196613
// (0x00030005) becomes {"d":5,"l":3}. A slot of -1 is empty and skipped, so a deck without cards
// gives "[]".
std::string PeerReplays::logSpells(const int32_t deck[8])
{
    std::string spells = "[";
    for (int32_t slot = 0; slot < 8; ++slot) {
        if (deck[slot] == -1)
            continue;
        const uint32_t word = static_cast<uint32_t>(deck[slot]);
        // The text starts as "[", so a size above 1 means a card was already written. Testing the
        // slot number instead would put a comma first whenever slot 0 is empty.
        if (spells.size() > 1)
            spells += ",";
        spells += "{\"d\":" + std::to_string(word & 0xFFFFu) + ",\"l\":" + std::to_string(word >> 16) + "}";
    }
    return spells + "]";
}

namespace {

// Builds the JSON by hand. The result must end in the object's closing brace, because tvBattleLog
// cuts that one character off to append its players.
std::string replayBattleLog(const PeerReplay& replay, int32_t index)
{
    std::string log = "{\"pcount\":" + std::to_string(replay.playerCount) +
                      ",\"tournament\":false,\"content\":" + std::to_string(index) +
                      ",\"content_alt\":0,\"winner\":" + std::to_string(replay.winner) + ",\"crowns\":[" +
                      std::to_string(replay.crowns[0]) + "," + std::to_string(replay.crowns[1]) + "]";
    // The team battle names its four players and their levels: its replay
    // starts the partners at these (the recording's header holds two).
    if (replay.playerCount == 4) {
        static const char* const kNames[4] = {"Ash Tanner", "Bryn Hollow", "Cole Marsh", "Dara Flint"};
        // Players 0 and 2 share side 0 and players 1 and 3 side 1, hence crowns[i & 1]. Names go
        // in unescaped, so kNames must hold no quotes or backslashes.
        for (int32_t i = 0; i < 4; ++i) {
            log += ",\"player" + std::to_string(i) + "\":{\"home_hi\":0,\"home_lo\":" + std::to_string(99970 + i) +
                   ",\"name\":\"" + kNames[i] + "\",\"lvl\":" + std::to_string(replay.levels[i]) +
                   ",\"stars\":" + std::to_string(replay.crowns[i & 1]) +
                   ",\"spells\":" + PeerReplays::logSpells(replay.decks[i]) + "}";
        }
    }
    return log + "}";
}

} // namespace

// Works on a copy and leaves the 4 length bytes alone, so the receiver still reads a plausible
// size and fails in the inflate. The first zlib byte 0x78, for example, becomes 0xDD.
std::vector<uint8_t> PeerReplays::damagedForm(const std::vector<uint8_t>& packed)
{
    std::vector<uint8_t> damaged = packed;
    // Spoiling the zlib header too makes every inflate refuse at once.
    for (size_t i = 4; i < damaged.size(); ++i)
        damaged[i] ^= 0xA5u;
    return damaged;
}

// The two cuts fail at different stages. Cut::Packed keeps the first half of the packed bytes, so
// the prefix still promises the full length but the stream ends early. Cut::Recording halves the
// raw recording and packs it anew, so it inflates completely, with a matching prefix, to a
// recording that stops midway. Any other value sends the whole replay.
std::vector<uint8_t> PeerReplays::cutForm(const PeerReplay& replay, Cut cut)
{
    if (cut == Cut::Packed)
        return std::vector<uint8_t>(replay.packed.begin(),
                                    replay.packed.begin() + static_cast<std::ptrdiff_t>(replay.packed.size() / 2));
    if (cut == Cut::Recording)
        return packReplayRecording(std::vector<uint8_t>(
            replay.recording.begin(), replay.recording.begin() + static_cast<std::ptrdiff_t>(replay.recording.size() / 2)));
    return replay.packed;
}

// Damage takes precedence: while m_damaged is set, m_cut has no effect.
std::vector<uint8_t> PeerReplays::sentForm(const PeerReplay& replay) const
{
    if (m_damaged)
        return damagedForm(replay.packed);
    return cutForm(replay, m_cut);
}

// Extends the plain log with the two ladder players. Other player counts return the plain log,
// which already names the players of a team battle.
std::string PeerReplays::tvBattleLog(const PeerReplay& replay, int32_t index)
{
    const std::string plain = replayBattleLog(replay, index);
    if (replay.playerCount != 2)
        return plain;
    // The pairs repeat when there are more battles than pairs: with three pairs, index 4 uses pair
    // 1 again.
    const TvPlayer(&players)[2] = kTvPlayers[static_cast<size_t>(index) % std::size(kTvPlayers)];
    int32_t changes[2];
    tvTrophyChanges(players, replay.winner, changes);
    // Drops the closing brace so that the players can be added inside the object; it is put back
    // at the return.
    std::string log = plain.substr(0, plain.size() - 1);
    for (int32_t side = 0; side < 2; ++side) {
        const TvPlayer& p = players[side];
        // Each battle takes two account ids in a row: index 1 gives 99962 and 99963. The score is
        // the one after the battle, so 3412 trophies with a change of 30 would show as 3442, with
        // 30 as score_p.
        log += ",\"player" + std::to_string(side) + "\":{\"home_hi\":0,\"home_lo\":" +
               std::to_string(99960 + 2 * index + side) + ",\"name\":\"" + p.name + "\",\"alliance\":\"" + p.clan +
               "\",\"badge\":" + std::to_string(p.badge) + ",\"lvl\":" + std::to_string(replay.levels[side]) +
               ",\"stars\":" + std::to_string(replay.crowns[side]) +
               ",\"score\":" + std::to_string(p.trophies + changes[side]) +
               ",\"score_p\":" + std::to_string(changes[side]) + ",\"score_t\":" + std::to_string(p.deckScore) +
               ",\"spells\":" + logSpells(replay.decks[side]) + "}";
    }
    return log + "}";
}

// Registers the handlers but plays nothing yet; the first request that needs the battles, or a
// direct call of replays, starts that. The handlers capture this object, so it must live as long
// as the peer can call them.
PeerReplays::PeerReplays(GamePeer& peer, uint32_t seed, int32_t count, int32_t maxTicks, int32_t teamTicks)
    : m_peer(peer)
    , m_seed(seed)
    , m_count(count)
    , m_maxTicks(maxTicks)
    , m_teamTicks(teamTicks)
{
    install(peer);
}

PeerReplays::~PeerReplays()
{
    // A server going down cuts the battle being played short.
    {
        // Set under the mutex whenReady holds while it starts the thread. Either whenReady sees
        // the flag and starts none, or the thread already exists and is joined below.
        std::lock_guard<std::mutex> lock(m_readyMutex);
        m_stopping = true;
    }
    if (m_player.joinable())
        m_player.join();
}

// Runs the callback at once on the caller's thread when the battles are ready, and otherwise
// leaves it to the player thread. The connection is kept by index and looked up again when the
// callback is due, so a request whose connection has gone is dropped.
void PeerReplays::whenReady(int32_t connection, std::function<void(PeerConnection&)> then)
{
    {
        std::lock_guard<std::mutex> lock(m_readyMutex);
        // Checking and queueing happen under one lock, the same one markReady takes to set the
        // flag and empty the queue. A callback is therefore either in the queue before the swap or
        // sees m_ready; none is left behind.
        if (!m_ready) {
            if (m_stopping.load())
                return;
            m_whenReady.emplace_back(connection, std::move(then));
            // The thread stays joinable after it has finished, until the destructor joins it, so
            // this starts one thread at most.
            if (!m_player.joinable())
                m_player = std::thread([this] { replays(); });
            return;
        }
    }
    if (std::shared_ptr<PeerConnection> link = m_peer.connection(connection))
        then(*link);
}

// Called after every replays call; all but the first return at the m_ready test.
void PeerReplays::markReady()
{
    std::vector<std::pair<int32_t, std::function<void(PeerConnection&)>>> waiting;
    {
        std::lock_guard<std::mutex> lock(m_readyMutex);
        if (m_ready)
            return;
        m_ready = true;
        // Taken out so that the callbacks run without the lock. They call replays, which comes
        // back here and locks the same mutex; holding it would deadlock.
        waiting.swap(m_whenReady);
    }
    // Requests still waiting at shutdown are dropped without an answer.
    if (m_stopping.load())
        return;
    for (auto& [connection, then] : waiting) {
        if (std::shared_ptr<PeerConnection> link = m_peer.connection(connection))
            then(*link);
    }
}

// Plays one battle to its end, its tick limit or a stop request. A failure at any step returns a
// replay with empty packed bytes, which is what play tests. A maxTicks of 0 or less keeps the
// default limit of the options.
PeerReplay PeerReplays::record(uint32_t seed, int32_t players, int32_t maxTicks)
{
    PeerReplay replay;
    kv::HeadlessBattleOptions options;
    options.seed = seed;
    options.players = kv::HeadlessBattleOptions::RANDOM_ONLINE;
    options.playerCount = players;
    if (maxTicks > 0)
        options.maxTicks = maxTicks;
    // In the game's own process the battle reads the application's data:
    // it is not recorded while the application opens or tears that down,
    // and one being recorded is cut when it wants to.
    const f::ResourcePack::SharedUse data(false);
    if (!data.held() || f::ResourcePack::soleUseWanted() || !f::ResourcePack::isValid(f::ResourcePack::SlotData, false))
        return replay;
    // A server going down does not wait for the battle to end: it is cut
    // and dropped.
    options.stopRequested = [this] { return m_stopping.load() || f::ResourcePack::soleUseWanted(); };
    m_recording = true;
    kv::HeadlessBattleResult result = kv::HeadlessBattle::run(options);
    m_recording = false;
    // The stop conditions are tested again because a cut battle may still have produced a
    // recording, and a partial one must not be listed.
    if (result.prepareResult != 0 || result.recording.empty() || m_stopping.load() ||
        f::ResourcePack::soleUseWanted())
        return replay;
    replay.seed = options.seed;
    replay.playerCount = players;
    std::memcpy(replay.decks, options.decks, sizeof(replay.decks));
    replay.ticks = result.ticks;
    replay.winner = result.winner;
    replay.finalChecksum = result.finalChecksum;
    replay.crowns[0] = result.crowns[0];
    replay.crowns[1] = result.crowns[1];
    // The options count levels from one higher than the log does, hence the minus 1. For a battle
    // of four, players 2 and 3 keep these values; the loop below replaces those of 0 and 1.
    for (int32_t i = 0; i < players; ++i)
        replay.levels[i] = options.playerLevels[i] - 1;
    // The levels of the two sides are read back from the recording itself, as little-endian words
    // at bytes 4 to 7 and 8 to 11. That needs 12 bytes, and a shorter recording keeps the levels
    // from the options.
    for (size_t side = 0; side < 2 && result.recording.size() >= 12; ++side) {
        const uint8_t* word = result.recording.data() + 4 + 4 * side;
        replay.levels[side] = static_cast<int32_t>(static_cast<uint32_t>(word[0]) | (word[1] << 8) | (word[2] << 16) |
                                                   (static_cast<uint32_t>(word[3]) << 24));
    }
    // Packed before the move on the next line, which leaves result.recording without its bytes.
    replay.packed = packReplayRecording(result.recording);
    replay.recording = std::move(result.recording);
    return replay;
}

// Fills both sample lists and must run once, which replays ensures. Seeds follow on from m_seed:
// with seed 50 and a count of 3, the sample battles use 50, 51 and 52 and the team battle 53.
void PeerReplays::play()
{
    for (int32_t i = 0; i < m_count && !m_stopping.load(); ++i) {
        PeerReplay replay = record(m_seed + static_cast<uint32_t>(i), 2, m_maxTicks);
        // A failed battle is skipped but its number is not reused, so ids and keys may have gaps
        // and still belong to one seed.
        if (replay.packed.empty())
            continue;
        replay.replayLow = FIRST_REPLAY_ID + i;
        replay.replayKey = 100 + i;
        replay.battleLog = replayBattleLog(replay, i);
        // Both logs are made before the sort, with the number the battle was played under, so its
        // named players stay with it wherever it ends up in the list.
        replay.tvBattleLog = tvBattleLog(replay, i);
        m_replays.push_back(std::move(replay));
    }
    // The shortest battle is the newest: a watcher of the lists' first
    // entry waits the least.
    std::stable_sort(m_replays.begin(), m_replays.end(),
                     [](const PeerReplay& a, const PeerReplay& b) { return a.ticks < b.ticks; });
    // Ages are given after the sort so that they rise along the list: 60, 120, 180 seconds. With
    // three battles listed, the team battle gets 240.
    for (size_t i = 0; i < m_replays.size(); ++i)
        m_replays[i].ageSeconds = 60 * static_cast<int32_t>(i + 1);
    if (m_teamTicks <= 0 || m_stopping.load())
        return;
    // The team battle after them: its own seed and ids, the oldest entry.
    PeerReplay team = record(m_seed + static_cast<uint32_t>(m_count), 4, m_teamTicks);
    if (team.packed.empty())
        return;
    team.replayLow = FIRST_REPLAY_ID + m_count;
    team.replayKey = 100 + m_count;
    // Listed among the clan battles (the TV's content types are 0..2).
    team.battleLog = replayBattleLog(team, TEAM_CONTENT_TYPE);
    team.tvBattleLog = tvBattleLog(team, TEAM_CONTENT_TYPE);
    team.ageSeconds = 60 * static_cast<int32_t>(m_replays.size() + 1);
    m_teamReplays.push_back(std::move(team));
}

// The first caller plays the battles on its own thread and concurrent callers block in call_once
// until that is done. The reference stays good afterwards, as play alone adds to the list.
const std::vector<PeerReplay>& PeerReplays::replays()
{
    std::call_once(m_played, [this] { play(); });
    markReady();
    return m_replays;
}

const std::vector<PeerReplay>& PeerReplays::teamReplays()
{
    // Called for its effect: play fills the team list too.
    replays();
    return m_teamReplays;
}

void PeerReplays::noteClientVersions(int32_t connection, const Versions& versions)
{
    std::lock_guard<std::mutex> lock(m_versionsMutex);
    m_versions[connection] = versions;
}

// Packs before taking the lock, so a long compression does not hold up the handlers that read the
// list. A battle that cannot be packed, or one without accounts, is not kept.
void PeerReplays::addPlayedBattle(const std::vector<int32_t>& accounts, const std::string& battleLog,
                                  const std::vector<uint8_t>& recording)
{
    Played played;
    played.replay.packed = packReplayRecording(recording);
    if (played.replay.packed.empty() || accounts.empty())
        return;
    played.replay.recording = recording;
    played.replay.battleLog = battleLog;
    played.accounts = accounts;
    played.at = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_playedMutex);
    // Numbered under the lock from a counter that goes up with each battle kept, so the id of a
    // dropped battle is not given to a later one.
    played.replay.replayLow = FIRST_PLAYED_ID + m_playedCount;
    played.replay.replayKey = 100 + m_playedCount;
    ++m_playedCount;
    m_playedList.push_back(std::move(played));
    // Each account keeps its newest: an older battle goes once every
    // account it was listed for has enough newer ones.
    for (auto it = m_playedList.begin(); it != m_playedList.end();) {
        bool listed = false;
        for (int32_t account : it->accounts) {
            size_t newer = 0;
            for (auto later = it + 1; later != m_playedList.end(); ++later)
                newer += std::count(later->accounts.begin(), later->accounts.end(), account) > 0 ? 1 : 0;
            listed = listed || newer < PLAYED_KEPT;
        }
        it = listed ? it + 1 : m_playedList.erase(it);
    }
}

// Walks the list backwards to return the newest first. The results are copies, so they outlast the
// lock and any later removal, and each gets its age as of this call.
std::vector<PeerReplay> PeerReplays::playedBattles(int32_t account)
{
    std::vector<PeerReplay> out;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_playedMutex);
    for (auto it = m_playedList.rbegin(); it != m_playedList.rend(); ++it) {
        if (std::find(it->accounts.begin(), it->accounts.end(), account) == it->accounts.end())
            continue;
        PeerReplay replay = it->replay;
        replay.ageSeconds =
            static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(now - it->at).count());
        out.push_back(std::move(replay));
    }
    return out;
}

// A connection that has noted no versions gets a default Versions.
PeerReplays::Versions PeerReplays::clientVersions(int32_t connection)
{
    std::lock_guard<std::mutex> lock(m_versionsMutex);
    const auto found = m_versions.find(connection);
    return found != m_versions.end() ? found->second : Versions{};
}

void PeerReplays::install(GamePeer& peer)
{
    // A request that needs the battles waits for them off the connection's
    // thread: its later frames (keep-alives) are answered meanwhile.
    const auto whenPlayed = [this](std::function<void(PeerConnection&, const PeerFrame&)> handler) {
        return [this, handler](PeerConnection& link, const PeerFrame& frame) {
            // The frame is captured by value because the handler may run on the player thread long
            // after this call has returned.
            whenReady(link.getIndex(), [handler, frame](PeerConnection& later) { handler(later, frame); });
        };
    };
    const auto tvList = whenPlayed([this](PeerConnection& link, const PeerFrame& frame) {
        AskForTVContentMessage ask;
        if (!decodeClientFrame(frame, ask))
            return;
        QuorlTVContentMessage reply;
        reply.setChannel(ask.getChannel());
        ask.destruct();
        const Versions versions = clientVersions(link.getIndex());
        const int32_t count = static_cast<int32_t>(replays().size());
        const auto add = [&reply, &versions](const PeerReplay& replay, int32_t index, int32_t content, int32_t views,
                                             int32_t shares) {
            auto entry = std::make_unique<QuorlTVEntry>();
            entry->setBattleLogJson(std::make_unique<String>(replay.tvBattleLog.c_str()));
            entry->setValueC(versions.major);
            entry->setValueD(versions.build);
            entry->setValueE(content);
            entry->setValueI(replay.ageSeconds);
            entry->setValueJ(index);
            entry->setValueF(views);
            entry->setValueG(shares);
            entry->setHasReplay(true);
            // The client sends this id and the key below back to fetch the recording, and the
            // fetch handler wants both to match.
            entry->setReplayId(LogicLong(0, replay.replayLow));
            entry->setReplayValue(replay.replayKey);
            reply.getEntries().add(std::move(entry));
        };
        int32_t index = 0;
        // With three battles, views are 41, 31 and 21 and shares 3, 2 and 1. When there is more
        // than one battle, the last is given a content version one above the client's own.
        for (const PeerReplay& replay : replays()) {
            // Views and shares: the first is the most viewed.
            add(replay, index, count > 1 && index == count - 1 ? versions.content + 1 : versions.content,
                41 - 10 * index, count - index);
            ++index;
        }
        // The team battles last, watchable, the least viewed.
        for (const PeerReplay& replay : teamReplays()) {
            add(replay, index, versions.content, 5, 1);
            ++index;
        }
        PeerMessages::send(link, reply);
    });
    // The asking client's versions are noted at once, the list follows.
    peer.onType(AskForTVContentMessage::MESSAGE_TYPE, [this, tvList](PeerConnection& link, const PeerFrame& frame) {
        // Decoded here just to turn away a bad frame before m_tvAsked is told; tvList decodes the
        // frame again for the channel.
        AskForTVContentMessage ask;
        if (!decodeClientFrame(frame, ask))
            return;
        ask.destruct();
        if (m_tvAsked)
            m_tvAsked(link.getIndex(), clientVersions(link.getIndex()));
        tvList(link, frame);
    });
    peer.onType(AskForBattleReplayStreamMessage::MESSAGE_TYPE, whenPlayed([this](PeerConnection& link, const PeerFrame& frame) {
        AskForBattleReplayStreamMessage ask;
        if (!decodeClientFrame(frame, ask))
            return;
        BattleReportStreamMessage reply;
        const LogicLong avatar = ask.getAvatarId();
        reply.setAvatarId(avatar);
        ask.destruct();
        const Versions versions = clientVersions(link.getIndex());
        // The account's own battles first, then the sample battles (their
        // ladder players named, as the TV lists them).
        std::vector<PeerReplay> listed = avatar.higherInt == 0 ? playedBattles(avatar.lowerInt) : std::vector<PeerReplay>{};
        // Marks where the samples begin. The battles before it keep their own battleLog, since
        // addPlayedBattle fills in no tvBattleLog to replace it with.
        const size_t own = listed.size();
        listed.insert(listed.end(), replays().begin(), replays().end());
        for (size_t i = own; i < listed.size(); ++i)
            listed[i].battleLog = listed[i].tvBattleLog;
        for (const PeerReplay& replay : listed) {
            auto entry = std::make_unique<BattleReportStreamEntry>();
            entry->setEntryId(LogicLong(0, replay.replayLow + 1000));
            entry->setAgeSeconds(replay.ageSeconds);
            entry->setBattleLog(std::make_unique<String>(replay.battleLog.c_str()));
            entry->setValueK(versions.major);
            entry->setValueL(versions.build);
            entry->setValueM(versions.content);
            entry->setHasReplay(true);
            entry->setReplayId(LogicLong(0, replay.replayLow));
            entry->setReplayValue(replay.replayKey);
            reply.getEntries().add(std::move(entry));
        }
        PeerMessages::send(link, reply);
    }));
    peer.onType(HomeBattleReplayMessage::MESSAGE_TYPE, whenPlayed([this](PeerConnection& link, const PeerFrame& frame) {
        HomeBattleReplayMessage ask;
        if (!decodeClientFrame(frame, ask))
            return;
        const LogicLong id = ask.getReplayId();
        const int32_t key = ask.getReplayValue();
        ask.destruct();
        // Ids from FIRST_PLAYED_ID up belong to played battles. The lock is held through the send,
        // because played refers into a list that addPlayedBattle may shorten from another thread.
        // Without a match the search goes on below.
        if (id.higherInt == 0 && id.lowerInt >= FIRST_PLAYED_ID) {
            std::lock_guard<std::mutex> lock(m_playedMutex);
            for (const Played& played : m_playedList) {
                if (id.lowerInt != played.replay.replayLow || key != played.replay.replayKey)
                    continue;
                HomeBattleReplayDataMessage data;
                data.setReplayData(sentForm(played.replay));
                data.setValue(0);
                PeerMessages::send(link, data);
                return;
            }
        }
        for (const std::vector<PeerReplay>* list : {&replays(), &teamReplays()}) {
            for (const PeerReplay& replay : *list) {
                // A known id with the wrong key counts as no match and ends in the failure reply.
                if (id.higherInt != 0 || id.lowerInt != replay.replayLow || key != replay.replayKey)
                    continue;
                HomeBattleReplayDataMessage data;
                data.setReplayData(sentForm(replay));
                data.setValue(0);
                PeerMessages::send(link, data);
                if (m_log)
                    m_log("replay " + std::to_string(replay.replayLow) + " fetched: recorded " +
                          std::to_string(replay.ticks) + " ticks, crowns " + std::to_string(replay.crowns[0]) + "-" +
                          std::to_string(replay.crowns[1]) + ", final checksum " +
                          std::to_string(replay.finalChecksum));
                return;
            }
        }
        HomeBattleReplayFailedMessage failed;
        failed.setErrorCode(FETCH_FAILED_UNKNOWN);
        PeerMessages::send(link, failed);
    }));
}
