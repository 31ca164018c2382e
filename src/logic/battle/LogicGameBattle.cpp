/*
 * Keeps the avatars, decks and options of one battle and passes them as int arrays to a native
 * logic that runs it. A battle comes in through readState, which fills the members, sends the
 * options, then decks and player data, and lastly restores a snapshot or hands over a recording;
 * writeStateImpl writes the same layout. While the battle runs, tick() steps the native logic, and
 * doSpell and doEvent turn an account id into a player index. applyScoreExchange settles the
 * trophies from one packed int. The object owns its avatars, decks, log and native logic.
 */
#include "logic/battle/LogicGameBattle.h"

#include "battle/snapshot/SnapshotContainer.h"
#include "foundation/data/tables/LogicSpecialChallengeData.h"
#include "foundation/data/tables/LogicStaticTables.h"
#include "foundation/util/LogicLong.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/battle/LogicBattleLog.h"
#include "logic/battle/LogicBattleLogPlayer.h"
#include "logic/battle/LogicRating.h"
#include "logic/battle/NativeLogic.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "codec/ByteStream.h"
#include "codec/ChecksumEncoder.h"

#include <memory>

namespace {

// One marker precedes each deck in the state. None means that no deck bytes follow; the local one
// also tells a live reader which player it is.
constexpr int32_t kBattleDeckNone = 0;
constexpr int32_t kBattleDeckLocal = 1;
constexpr int32_t kBattleDeckVisible = 2;
// Trophy changes scale with the player's score up to this one.
constexpr int32_t kScoreProtectionLimit = 3700;

void deleteBattleDeck(LogicSpellDeck* deck)
{
    if (deck != nullptr) {
        deck->clear();
        delete deck;
    }
}

// The loser's (or a losing winner's) change scaled down while the score is
// below the limit, never taking the score below 0.
int32_t scaleScoreChange(int32_t change, int32_t score)
{
    // A change of -30 at score 1850 becomes -30 * 1850 / 3700 = -15. The product is taken in 64
    // bits because it could overflow an int32_t. A negative score gives no change.
    int32_t scaled = score < 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(change) * score / kScoreProtectionLimit);
    if (score >= 0 && static_cast<int64_t>(score) + scaled < 0) {
        scaled = -score;
    }
    return scaled;
}

// Scales a loss by the lower of trophies and deck score. For a gain, or when the lower one has
// reached the limit, out is left as it was, so the caller sets it beforehand. Both are compared in
// thousandths of the limit: 1001 trophies and a deck score of 1000 both give 270, and a tie goes
// to the trophies.
void protectScoreChange(int32_t change, int32_t deckScore, int32_t score, int32_t& out)
{
    if (change >= 0) {
        return;
    }
    const int64_t trophiesPart = static_cast<int64_t>(score) * 1000 / kScoreProtectionLimit;
    const int64_t deckPart = static_cast<int64_t>(deckScore) * 1000 / kScoreProtectionLimit;
    if (trophiesPart < deckPart) {
        if (deckScore < kScoreProtectionLimit) {
            out = scaleScoreChange(change, deckScore);
        }
    } else if (score < kScoreProtectionLimit) {
        out = scaleScoreChange(change, score);
    }
}

} // namespace

LogicGameBattle::LogicGameBattle(int32_t playerCount, bool withLog) : m_battleLog(nullptr), m_nativeLogic(nullptr)
{
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        m_decks[i] = nullptr;
        m_avatars[i] = nullptr;
    }
    // Comes before the count and seed below, which replace the 2 and 1234 it sets.
    resetFields();
    Zenthar::NativeLogic::create(&m_nativeLogic);
    m_playerCount = playerCount < 0 ? 0 : (playerCount > MAX_PLAYERS ? MAX_PLAYERS : playerCount);
    m_seed = 56789;
    if (withLog) {
        m_battleLog = new LogicBattleLog();
    }
}

LogicGameBattle::~LogicGameBattle()
{
    releaseOwned();
}

void LogicGameBattle::resetFields()
{
    m_seed = 1234;
    m_level = -1;
    m_stepResult = 0;
    m_playerCount = 2;
    m_isTournament = false;
    m_reservedFlag = false;
    m_specialChallenge = -1;
    m_specialEvent = 0;
    m_scoresApplied = false;
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        m_deckScores[i] = 0;
    }
    m_localPlayer = 0;
    m_namedDeck = -1;
}

// Runs again in the destructor after destruct(), so the avatars, decks and log are set to null and
// a second pass finds none of them to delete.
void LogicGameBattle::releaseOwned()
{
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        delete m_avatars[i];
        m_avatars[i] = nullptr;
        deleteBattleDeck(m_decks[i]);
        m_decks[i] = nullptr;
    }
    delete m_battleLog;
    m_battleLog = nullptr;
    Zenthar::NativeLogic::destroy(&m_nativeLogic);
}

void LogicGameBattle::destruct()
{
    releaseOwned();
    resetFields();
    LogicRealtimeListener::destruct();
}

void LogicGameBattle::tick()
{
    m_stepResult = Zenthar::NativeLogic::step(&m_nativeLogic);
}

int32_t LogicGameBattle::getChecksum()
{
    return Zenthar::NativeLogic::getChecksum(&m_nativeLogic);
}

// Takes ownership even when the index is out of range, by deleting the avatar at once. Passing the
// avatar already held changes nothing; deleting it first would leave a dangling pointer.
void LogicGameBattle::setPlayerAvatar(int32_t index, LogicClientAvatar* avatar)
{
    if (index < 0 || index >= MAX_PLAYERS) {
        delete avatar;
        return;
    }
    if (m_avatars[index] != avatar) {
        delete m_avatars[index];
        m_avatars[index] = avatar;
    }
}

LogicSpellDeck* LogicGameBattle::getDeck(int32_t index) const
{
    return index >= 0 && index < MAX_PLAYERS ? m_decks[index] : nullptr;
}

LogicClientAvatar* LogicGameBattle::getPlayerAvatar(int32_t index) const
{
    return index >= 0 && index < MAX_PLAYERS ? m_avatars[index] : nullptr;
}

int32_t LogicGameBattle::getDeckScore(int32_t index) const
{
    return index >= 0 && index < MAX_PLAYERS ? m_deckScores[index] : 0;
}

// Avatars and decks are decoded in place, so a state that fails later has already changed them;
// the values after them stay in locals until the whole state has been read without error. Failure
// is reported only through the stream's read error, which the caller has to test.
void LogicGameBattle::readState(ByteStream& stream, bool live)
{
    const int32_t playerCount = stream.readVInt();
    if (stream.hasReadError() || playerCount < 0 || playerCount > MAX_PLAYERS) {
        stream.setReadError();
        return;
    }
    m_playerCount = playerCount;
    for (int32_t i = 0; i < m_playerCount; ++i) {
        if (m_avatars[i] == nullptr) {
            m_avatars[i] = new LogicClientAvatar();
        }
        if (!m_avatars[i]->decode(stream)) {
            stream.setReadError();
            return;
        }
    }
    m_namedDeck = -1;
    for (int32_t i = 0; i < m_playerCount; ++i) {
        if (m_decks[i] == nullptr) {
            m_decks[i] = new LogicSpellDeck();
        }
        const int32_t marker = stream.readInt8();
        if (marker == kBattleDeckNone) {
            continue;
        }
        if (marker != kBattleDeckLocal && marker != kBattleDeckVisible) {
            stream.setReadError();
            return;
        }
        if (marker == kBattleDeckLocal && live) {
            m_localPlayer = i;
        }
        if (marker == kBattleDeckLocal && m_avatars[i] != nullptr) {
            m_namedDeck = i;
        }
        if (!m_decks[i]->decodeCompact(stream)) {
            stream.setReadError();
            return;
        }
    }
    const int32_t level = stream.readVInt();
    const int32_t seed = stream.readInt();
    const bool tournament = stream.readBoolean();
    const bool reserved = stream.readBoolean();
    const int32_t specialChallenge = stream.readVInt();
    const bool scoresApplied = stream.readBoolean();
    int32_t deckScores[MAX_PLAYERS] = {};
    for (int32_t i = 0; i < m_playerCount; ++i) {
        deckScores[i] = stream.readVInt();
    }
    // The recorded battle ends the state; read before anything reaches the
    // simulation, so a state cut short sends nothing.
    const int32_t length = stream.readBytesLength();
    std::unique_ptr<uint8_t[]> recording;
    if (length > 0) {
        recording.reset(stream.readBytes(length, MAX_RECORDING_BYTES));
    }
    if (stream.hasReadError() || specialChallenge < -1 || specialChallenge > 2) {
        stream.setReadError();
        return;
    }
    m_level = level;
    m_seed = seed;
    m_isTournament = tournament;
    m_reservedFlag = reserved;
    m_specialChallenge = specialChallenge;
    m_scoresApplied = scoresApplied;
    for (int32_t i = 0; i < m_playerCount; ++i) {
        m_deckScores[i] = deckScores[i];
    }
    if (m_specialChallenge >= 0) {
        if (const LogicSpecialChallengeData* row = LogicStaticTables::getSpecialChallenge(m_specialChallenge)) {
            m_specialEvent = row->m_event;
        }
    }
    const int32_t options[6] = {m_seed,         m_isTournament ? 1 : 0, m_level, m_playerCount, m_specialChallenge,
                                m_specialEvent};
    Zenthar::NativeLogic::setIntArray(&m_nativeLogic, CHANNEL_OPTIONS, options, 6);
    // Follows the assignments above because it reads the challenge, the tournament flag and the
    // deck scores. It is given m_decks itself, so the hand-over alone deletes no deck.
    applyDecks(m_playerCount, m_decks);
    if (live && Zenthar::NativeLogic::setInt(&m_nativeLogic, CHANNEL_START, 1) != 0) {
        // The battle's level was refused: no battle to run.
        stream.setReadError();
        return;
    }
    if (recording == nullptr || m_nativeLogic == nullptr) {
        return;
    }
    // Our own written state ends with the battle's snapshot (the session's
    // revert point, a full state): it restores the battle. Replayed as
    // recorded events it would feed the battle garbage and never go back.
    kv::SnapshotContainer::Unpacked unpacked;
    if (kv::SnapshotContainer::unpack(recording.get(), static_cast<size_t>(length), unpacked) ==
        kv::SnapshotContainer::OK) {
        if (Zenthar::NativeLogic::setBytes(&m_nativeLogic, CHANNEL_RESTORE, recording.get(), length) != 0) {
            stream.setReadError();
        }
        return;
    }
    // A live battle takes the recording from tick 0; otherwise it is a replay that starts at the
    // native logic's current tick.
    const int32_t startTick = live ? 0 : m_nativeLogic->getCurrentTick();
    m_nativeLogic->setRecording(recording.get(), length, startTick, !live);
}

int32_t LogicGameBattle::writeState(ChecksumEncoder& encoder, LogicClientAvatar* avatar)
{
    return writeStateImpl(encoder, avatar, -1);
}

int32_t LogicGameBattle::writeStateForPlayer(ChecksumEncoder& encoder, int32_t own)
{
    return writeStateImpl(encoder, nullptr, own);
}

// Writes the fields in the order readState reads them. The arguments choose which decks go out:
// with an avatar, only those of its side; with a reader index, all decks, that player's marked
// local; with neither, all decks, the one named by the last readState marked local.
int32_t LogicGameBattle::writeStateImpl(ChecksumEncoder& encoder, LogicClientAvatar* avatar, int32_t reader)
{
    encoder.writeVInt(m_playerCount);
    int32_t own = -1;
    for (int32_t i = 0; i < m_playerCount; ++i) {
        if (m_avatars[i] != nullptr) {
            m_avatars[i]->encode(encoder);
            if (avatar != nullptr && m_avatars[i] == avatar) {
                own = i;
            }
        }
    }
    for (int32_t j = 0; j < m_playerCount; ++j) {
        int32_t marker;
        if (avatar != nullptr) {
            // Players of one side share parity: with own 1, deck 1 is local, deck 3 visible, and
            // decks 0 and 2 are left out. For an avatar that is not in the battle no deck is
            // written.
            marker = own < 0 || (j & 1) != (own & 1) ? kBattleDeckNone
                                                     : (j == own ? kBattleDeckLocal : kBattleDeckVisible);
        } else if (reader >= 0) {
            marker = j == reader ? kBattleDeckLocal : kBattleDeckVisible;
        } else {
            marker = m_avatars[j] == nullptr || j == m_namedDeck ? kBattleDeckLocal : kBattleDeckVisible;
        }
        // Overrides the choices above, because any marker other than none promises deck bytes.
        if (m_decks[j] == nullptr) {
            marker = kBattleDeckNone;
        }
        encoder.writeInt8(marker);
        if (marker != kBattleDeckNone) {
            m_decks[j]->encodeCompact(encoder);
        }
    }
    encoder.writeVInt(m_level);
    encoder.writeInt(m_seed);
    encoder.writeBoolean(m_isTournament);
    encoder.writeBoolean(m_reservedFlag);
    encoder.writeVInt(m_specialChallenge);
    encoder.writeBoolean(m_scoresApplied);
    for (int32_t i = 0; i < m_playerCount; ++i) {
        encoder.writeVInt(m_decks[i] != nullptr ? m_decks[i]->getTotalScore() : 0);
    }
    int32_t size = 0;
    uint8_t* snapshot = Zenthar::NativeLogic::getBytes(&m_nativeLogic, CHANNEL_SNAPSHOT, &size);
    static const uint8_t kNoSnapshot[1] = {0};
    // Without a snapshot a length of 0 goes out, which readState takes as no recorded battle.
    encoder.writeBytes(snapshot != nullptr ? snapshot : kNoSnapshot, snapshot != nullptr ? size : 0);
    delete[] snapshot;
    return 0;
}

void LogicGameBattle::setDecks(const int32_t* words)
{
    Zenthar::NativeLogic::setIntArray(&m_nativeLogic, CHANNEL_DECKS, words, PACKED_DECK_WORDS);
}

void LogicGameBattle::fitSpecialChallengeDeck(int32_t index)
{
    const LogicSpecialChallengeData* row = LogicStaticTables::getSpecialChallenge(m_specialChallenge);
    if (row == nullptr) {
        return;
    }
    // The challenge's four cards in slots 0..3, nothing in 4..7.
    int32_t ids[LogicSpellDeck::SIZE] = {-1, -1, -1, -1, -1, -1, -1, -1};
    for (int32_t slot = 0; slot < LogicSpecialChallengeData::DECK_SIZE; ++slot) {
        ids[slot] = row->m_deck[slot];
    }
    LogicSpellDeck* fitted = LogicSpellDeck::createFromIds(ids);
    deleteBattleDeck(m_decks[index]);
    m_decks[index] = fitted;
}

// Takes ownership of the decks passed in and deletes the ones they replace; the test by pointer
// allows m_decks itself as the argument. The order matters: a challenge deck is fitted first,
// levels are set on the result, and only then do the log and the native logic get the decks.
void LogicGameBattle::applyDecks(int32_t count, LogicSpellDeck* const* decks)
{
    count = count < 0 ? 0 : (count > MAX_PLAYERS ? MAX_PLAYERS : count);
    for (int32_t i = 0; i < count; ++i) {
        if (decks[i] != m_decks[i]) {
            deleteBattleDeck(m_decks[i]);
            m_decks[i] = decks[i];
        }
        if (m_specialChallenge >= 0) {
            fitSpecialChallengeDeck(i);
        }
        if (m_decks[i] != nullptr && (m_specialChallenge >= 0 || m_isTournament)) {
            m_decks[i]->setAllLevels();
        }
    }
    if (m_battleLog != nullptr) {
        for (int32_t i = 0; i < count; ++i) {
            // The log's player deletes the deck it is given, as this battle does its own, so it
            // gets a copy.
            m_battleLog->getPlayer(i)->setSpells(m_decks[i] != nullptr ? m_decks[i]->clone() : nullptr);
        }
    }
    int32_t packed[PACKED_DECK_WORDS];
    packBattleDecks(count, m_decks, packed, m_isTournament);
    setDecks(packed);
    sendPlayerData();
}

// Three words a player, as the player-data channel reads them: player 2 fills words 6, 7 and 8. In
// a tournament, or without an avatar, the level is sent as 1.
void LogicGameBattle::sendPlayerData()
{
    int32_t words[PLAYER_DATA_WORDS] = {};
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        const LogicClientAvatar* avatar = m_avatars[i];
        words[3 * i] = m_isTournament || avatar == nullptr ? 1 : avatar->getExpLevel();
        words[3 * i + 1] = avatar != nullptr ? avatar->getScore() : 0;
        words[3 * i + 2] = m_deckScores[i];
    }
    Zenthar::NativeLogic::setIntArray(&m_nativeLogic, CHANNEL_PLAYER_DATA, words, PLAYER_DATA_WORDS);
}

// Packs each deck into a row of ints, cards from the front in slot order and -1 from the back for
// empty slots, so the cards have no gaps. With cards in slots 0 and 2 alone, words 0 and 1 hold
// them and the rest are -1. A player without a deck gets zeros instead.
void LogicGameBattle::packBattleDecks(int32_t count, LogicSpellDeck* const* decks, int32_t out[PACKED_DECK_WORDS],
                                      bool equalised)
{
    for (int32_t p = 0; p < MAX_PLAYERS; ++p) {
        int32_t* row = out + DECK_WORDS * p;
        const LogicSpellDeck* deck = p < count ? decks[p] : nullptr;
        if (deck == nullptr) {
            for (int32_t i = 0; i < DECK_WORDS; ++i) {
                row[i] = 0;
            }
            continue;
        }
        int32_t front = 0;
        int32_t back = DECK_WORDS - 1;
        for (int32_t slot = 0; slot < DECK_WORDS; ++slot) {
            const LogicSpell* spell = deck->getSpell(slot);
            if (spell == nullptr) {
                row[back--] = -1;
                continue;
            }
            const int32_t level = equalised ? EQUALISED_LEVEL : spell->getLevel();
            // The id sits in the low 16 bits and the level above: id 3 at level 2 gives 2 * 65536
            // + 3 = 131075. Ids have to stay below 65536 to keep clear of the level.
            row[front++] = static_cast<int32_t>(static_cast<uint32_t>(spell->getDataId()) |
                                                (static_cast<uint32_t>(level) << 16));
        }
    }
}

int32_t LogicGameBattle::findPlayer(const LogicLong& accountId) const
{
    for (int32_t i = 0; i < MAX_PLAYERS; ++i) {
        if (m_avatars[i] != nullptr && m_avatars[i]->getAccountId()->equals(&accountId)) {
            return i;
        }
    }
    return -1;
}

// Differs from findPlayer when two avatars share an account id: this one gives the higher index.
int32_t LogicGameBattle::findPlayerFromEnd(const LogicLong& accountId) const
{
    for (int32_t i = MAX_PLAYERS - 1; i >= 0; --i) {
        if (m_avatars[i] != nullptr && m_avatars[i]->getAccountId()->equals(&accountId)) {
            return i;
        }
    }
    return -1;
}

// A result of 0 means only that the command was passed on; the channel's own answer is not looked
// at.
int32_t LogicGameBattle::doSpell(const LogicLong& accountId, const int32_t values[6])
{
    const int32_t index = findPlayerFromEnd(accountId);
    if (index < 0) {
        return RESULT_NO_PLAYER;
    }
    const int32_t words[7] = {index, values[0], values[1], values[2], values[3], values[4], values[5]};
    Zenthar::NativeLogic::setIntArray(&m_nativeLogic, CHANNEL_SPELL, words, 7);
    return 0;
}

int32_t LogicGameBattle::doEvent(const LogicLong& accountId, int32_t value1, int32_t value2)
{
    const int32_t index = findPlayerFromEnd(accountId);
    if (index < 0) {
        return RESULT_NO_PLAYER;
    }
    const int32_t words[3] = {index, value1, value2};
    Zenthar::NativeLogic::setIntArray(&m_nativeLogic, CHANNEL_EVENT, words, 3);
    return 0;
}

// A is the winner and B the loser. A rating is a third of the deck score plus an eighth of the
// trophies: 3000 and 1600 give 1000 + 200 = 1200. The answer is -1 when a win would not raise the
// rating of one side or the other. Bit 0 of flags turns off the scaling for low scores.
int32_t LogicGameBattle::computeScoreExchange(int32_t deckScoreA, int32_t scoreA, int32_t deckScoreB, int32_t scoreB,
                                              int32_t flags)
{
    const int32_t ratingA = deckScoreA / 3 + scoreA / 8;
    const int32_t ratingB = deckScoreB / 3 + scoreB / 8;
    const int32_t winA = LogicRating::getNewRating(ratingA, ratingB, true, 60);
    if (winA <= ratingA || LogicRating::getNewRating(ratingB, ratingA, true, 60) <= ratingB) {
        return -1;
    }
    const int32_t gain = winA - ratingA;
    const int32_t loss = LogicRating::getNewRating(ratingB, ratingA, false, 60) - ratingB;
    int32_t g = gain;
    int32_t l = loss;
    if ((flags & 1) == 0) {
        protectScoreChange(gain, deckScoreA, scoreA, g);
        protectScoreChange(loss, deckScoreB, scoreB, l);
    }
    // A loser below 100 trophies is lifted to 100; one below 300 loses nothing.
    const int32_t m = l < 0 ? l : 0;
    // With a loss of 20 and a deck score of 1000: at 80 trophies p is 100 - 80 = 20, at 250 it is
    // -20 and then set to 0 below, and at 400 it stays -20.
    int32_t p = static_cast<int64_t>(scoreB) + m >= 100 ? m : 100 - scoreB;
    if (static_cast<int64_t>(deckScoreB) + p < 0) {
        p = -deckScoreB;
    }
    if (p < 0 && scoreB < 300) {
        p = 0;
    }
    const int32_t shownGain = g < 60 ? g : 60;
    // 1684300900 has 100 in each of its four bytes, which leaves room for small negative values.
    // From the top, the bytes carry shownGain, p, g - gain and l - loss: a gain of 30, p of -15
    // and a loss eased from -30 to -15 give 130, 85, 100 and 115. The cap at 60 keeps the top byte
    // away from the 255 of a plain -1.
    const uint32_t answer = 1684300900u - static_cast<uint32_t>(loss) + static_cast<uint32_t>(l) +
                            static_cast<uint32_t>(g - gain) * 256u + static_cast<uint32_t>(shownGain) * (1u << 24) +
                            static_cast<uint32_t>(p) * (1u << 16);
    return static_cast<int32_t>(answer);
}

void LogicGameBattle::applyScoreExchange(LogicClientAvatar* avatarA, LogicClientAvatar* avatarB,
                                         const LogicSpellDeck* deckA, const LogicSpellDeck* deckB)
{
    m_scoresApplied = false;
    if (avatarA == nullptr || avatarB == nullptr || avatarA->getArena() == -1 || avatarB->getArena() == -1) {
        return;
    }
    const int32_t deckScoreA = deckA != nullptr ? deckA->getTotalScore() : 0;
    const int32_t deckScoreB = deckB != nullptr ? deckB->getTotalScore() : 0;
    const int32_t exchange =
        computeScoreExchange(deckScoreA, avatarA->getScore(), deckScoreB, avatarB->getScore(), 0);
    if (exchange == -1) {
        return;
    }
    const int32_t changeA = exchangeWinnerChange(exchange);
    const int32_t changeB = exchangeLoserChange(exchange);
    const int32_t index = findPlayer(*avatarA->getAccountId());
    if (m_battleLog != nullptr && index >= 0) {
        LogicBattleLogPlayer* playerA = m_battleLog->getPlayer(index);
        playerA->setScoreP(deckScoreA);
        playerA->setScoreT(avatarA->getScore());
        playerA->setScore(deckScoreA + changeA);
        LogicBattleLogPlayer* playerB = m_battleLog->getPlayer((index + 1) % 2);
        playerB->setScoreP(deckScoreB);
        playerB->setScoreT(avatarB->getScore());
        playerB->setScore(deckScoreB + changeB);
        m_scoresApplied = true;
    }
    // Comes last, because the log rows above record the trophies from before the exchange; the
    // avatars change even when no log was filled.
    avatarA->changeScore(changeA);
    avatarB->changeScore(changeB);
}
