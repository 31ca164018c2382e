#pragma once

#include <cstdint>

class LogicBattleLogPlayer;
class LogicJSONObject;
class LogicLong;

// The record of one battle as the replay list and the result screens see
// it: always four players, the battle's kind and its version numbers. Read
// from the server's JSON; the running battle fills decks and scores.
class LogicBattleLog {
public:
    static constexpr int32_t PLAYER_COUNT = 4;

    LogicBattleLog();
    ~LogicBattleLog();
    LogicBattleLog(const LogicBattleLog&) = delete;
    LogicBattleLog& operator=(const LogicBattleLog&) = delete;

    // Player 0..3; null (reported) for any other index.
    LogicBattleLogPlayer* getPlayer(int32_t index) const;
    // Every key is optional. "pcount" is clamped to 0..4 so it never reaches
    // past the four players; each missing player object is reported and
    // leaves that player as it was. Returns the number of such warnings.
    int32_t loadFromJSON(const LogicJSONObject* object);

    int32_t getPlayerCount() const { return m_playerCount; }
    int32_t getArena() const { return m_arena; }
    const LogicLong* getGameRoomId() const { return m_gameRoomId; }
    bool isChallenge() const { return m_isChallenge; }
    bool isTournament() const { return m_isTournament; }
    bool isFriendlyChallenge() const { return m_isFriendlyChallenge; }
    bool isSurvival() const { return m_isSurvival; }
    bool isBotMatch() const { return m_isBotMatch; }
    int32_t getContent() const { return m_content; }
    int32_t getContentAlt() const { return m_contentAlt; }
    int32_t getReplayVersion() const { return m_replayVersion; }
    int32_t getMatchVersion() const { return m_matchVersion; }
    int32_t getSkillVersion() const { return m_skillVersion; }
    int32_t getDeckVersion() const { return m_deckVersion; }

private:
    LogicBattleLogPlayer* m_players[PLAYER_COUNT];
    int32_t m_arena;
    LogicLong* m_gameRoomId;
    bool m_isChallenge;
    bool m_isTournament;
    bool m_isFriendlyChallenge;
    bool m_isSurvival;
    bool m_isBotMatch;
    int32_t m_content;
    int32_t m_contentAlt;
    int32_t m_replayVersion;
    int32_t m_matchVersion;
    int32_t m_skillVersion;
    int32_t m_deckVersion;
    int32_t m_playerCount;
};
