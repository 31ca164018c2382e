#pragma once

#include "logic/LogicRealtimeListener.h"

#include <cstdint>

namespace Zenthar {
class NativeLogic;
}

class LogicBattleLog;
class LogicLong;
class LogicSpellDeck;

// The logic level of one battle on the client: owns the players' avatars
// and decks, an optional battle log and the native logic, feeds the battle
// simulation through the native logic's channels (options, decks, player
// data, start, spells and events), and computes the score exchange of a
// finished two-player battle.
class LogicGameBattle : public LogicRealtimeListener {
public:
    static constexpr int32_t MAX_PLAYERS = 4;
    static constexpr int32_t DECK_WORDS = 8;
    static constexpr int32_t PACKED_DECK_WORDS = DECK_WORDS * MAX_PLAYERS;
    static constexpr int32_t PLAYER_DATA_WORDS = 16;
    static constexpr int32_t EQUALISED_LEVEL = 127;
    static constexpr int32_t MAX_RECORDING_BYTES = 900000;
    // Results of doSpell and doEvent.
    static constexpr int32_t RESULT_NO_PLAYER = 100;

    enum Channel {
        CHANNEL_START = 100,
        CHANNEL_SPELL = 101,
        CHANNEL_SNAPSHOT = 103,
        CHANNEL_DECKS = 104,
        CHANNEL_EVENT = 105,
        CHANNEL_PLAYER_DATA = 106,
        CHANNEL_OPTIONS = 107,
        CHANNEL_RESTORE = 113,
    };

    // playerCount is clamped to 0..4.
    LogicGameBattle(int32_t playerCount, bool withLog);
    ~LogicGameBattle() override;

    void destruct() override;
    void tick() override;
    int32_t getChecksum() override;
    int32_t getLogicType() override { return LOGIC_TYPE_BATTLE; }
    // Players of the avatar's other team get no deck; answers 0.
    int32_t writeState(ChecksumEncoder& encoder, LogicClientAvatar* avatar) override;
    // Every deck written, player own's marked as the reader's own (a server
    // whose readers simulate every player's cards).
    int32_t writeStateForPlayer(ChecksumEncoder& encoder, int32_t own);
    // A player count outside 0..4, a special challenge outside -1..2, an
    // unknown deck marker or a short stream sets the stream's read error
    // and sends nothing to the simulation. The closing byte array is a
    // recording, or a battle snapshot (what writeState writes), which
    // restores the battle; a snapshot the battle refuses sets the read error.
    void readState(ByteStream& stream, bool live) override;
    void setAvatar(LogicClientAvatar*) override {}
    LogicClientAvatar* getAvatar() override { return nullptr; }
    LogicAvatarModifier* getAvatarModifier() override { return nullptr; }
    void refreshCollectionStats() override {}
    void fastForward(int32_t, int32_t) override {}
    // Takes the avatar; an index outside 0..3 deletes it.
    virtual void setPlayerAvatar(int32_t index, LogicClientAvatar* avatar);

    Zenthar::NativeLogic* getNativeLogic() const { return m_nativeLogic; }
    // Channel 104 with 32 ints of the caller's.
    void setDecks(const int32_t* words);
    // Takes the decks (the first count of four), fits them to a special
    // challenge or tournament, copies them into the log and sends decks and
    // player data.
    void applyDecks(int32_t count, LogicSpellDeck* const* decks);
    // 0 after feeding the player's spell (or event), RESULT_NO_PLAYER when
    // no player of the battle has the account id.
    int32_t doSpell(const LogicLong& accountId, const int32_t values[6]);
    int32_t doEvent(const LogicLong& accountId, int32_t value1, int32_t value2);
    int32_t findPlayer(const LogicLong& accountId) const;
    int32_t findPlayerFromEnd(const LogicLong& accountId) const;

    // Rows of eight ints at out[8p] for players 0..3: the present cards from
    // the row's start (id | level << 16), -1 for each empty slot, zeros for
    // a player past count or without a deck.
    static void packBattleDecks(int32_t count, LogicSpellDeck* const* decks, int32_t out[PACKED_DECK_WORDS],
                                bool equalised);
    // Writes the trophy changes into both avatars and, with a log, the
    // players' scores.
    void applyScoreExchange(LogicClientAvatar* avatarA, LogicClientAvatar* avatarB, const LogicSpellDeck* deckA,
                            const LogicSpellDeck* deckB);
    // Four bytes offset by 100 (winner's change, loser's change, winner's
    // and loser's protection), or -1 when neither would gain.
    static int32_t computeScoreExchange(int32_t deckScoreA, int32_t scoreA, int32_t deckScoreB, int32_t scoreB,
                                        int32_t flags);
    // The winner's and the loser's trophy change in an exchange's packed answer.
    static int32_t exchangeWinnerChange(int32_t exchange) { return ((exchange >> 24) & 0xFF) - 100; }
    static int32_t exchangeLoserChange(int32_t exchange) { return ((exchange >> 16) & 0xFF) - 100; }

    int32_t getPlayerCount() const { return m_playerCount; }
    int32_t getSeed() const { return m_seed; }
    // The battle seed until the set-up brings the server's.
    void setSeed(int32_t seed) { m_seed = seed; }
    int32_t getLevel() const { return m_level; }
    int32_t getStepResult() const { return m_stepResult; }
    bool isTournament() const { return m_isTournament; }
    int32_t getSpecialChallenge() const { return m_specialChallenge; }
    int32_t getSpecialEvent() const { return m_specialEvent; }
    bool areScoresApplied() const { return m_scoresApplied; }
    int32_t getLocalPlayer() const { return m_localPlayer; }
    LogicBattleLog* getBattleLog() const { return m_battleLog; }
    LogicSpellDeck* getDeck(int32_t index) const;
    LogicClientAvatar* getPlayerAvatar(int32_t index) const;
    int32_t getDeckScore(int32_t index) const;

private:
    // With an avatar, writeState's team rule; else every deck, reader's (-1:
    // the one the last state read named) marked as the reader's own.
    int32_t writeStateImpl(ChecksumEncoder& encoder, LogicClientAvatar* avatar, int32_t reader);

    void resetFields();
    void releaseOwned();
    void fitSpecialChallengeDeck(int32_t index);
    void sendPlayerData();

    int32_t m_seed;
    int32_t m_level;
    int32_t m_stepResult;
    int32_t m_playerCount;
    bool m_isTournament;
    bool m_reservedFlag;
    int32_t m_specialChallenge;
    int32_t m_specialEvent;
    LogicBattleLog* m_battleLog;
    bool m_scoresApplied;
    LogicSpellDeck* m_decks[MAX_PLAYERS];
    LogicClientAvatar* m_avatars[MAX_PLAYERS];
    int32_t m_deckScores[MAX_PLAYERS];
    Zenthar::NativeLogic* m_nativeLogic;
    int32_t m_localPlayer;
    // The player whose deck the last state read named as the reader's own
    // (-1 none): its writes name it again, so a restored state gives the
    // record's own checksum.
    int32_t m_namedDeck = -1;
};
