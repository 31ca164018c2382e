#pragma once

#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"

#include <cstdint>

class LogicJSONObject;
class LogicSpellDeck;

// One player of a battle log: ids, name, clan, deck, crowns, level, scores,
// arena, badge, chest and survival data. Owns its deck.
class LogicBattleLogPlayer {
public:
    LogicBattleLogPlayer();
    ~LogicBattleLogPlayer();
    LogicBattleLogPlayer(const LogicBattleLogPlayer&) = delete;
    LogicBattleLogPlayer& operator=(const LogicBattleLogPlayer&) = delete;

    // Names, ids and ints back to their first values; the deck stays.
    void reset();
    // Every key is optional; a missing int reads 0. "spells" replaces the deck.
    void loadFromJSON(const LogicJSONObject* object);
    // Takes the deck (null clears it); the old one is deleted.
    void setSpells(LogicSpellDeck* deck);

    void setScoreP(int32_t value) { m_scoreP = value; }
    void setScoreT(int32_t value) { m_scoreT = value; }
    void setScore(int32_t value) { m_score = value; }

    const LogicLong* getAccountId() const { return &m_accountId; }
    const LogicLong* getHomeId() const { return &m_homeId; }
    const LogicLong* getAllianceId() const { return &m_allianceId; }
    int32_t getStars() const { return m_stars; }
    int32_t getExpLevel() const { return m_expLevel; }
    int32_t getScoreP() const { return m_scoreP; }
    int32_t getScoreT() const { return m_scoreT; }
    int32_t getScore() const { return m_score; }
    int32_t getArena() const { return m_arena; }
    int32_t getHighscore() const { return m_highscore; }
    int32_t getSurvivalWinP() const { return m_survivalWinP; }
    int32_t getChest() const { return m_chest; }
    int32_t getSurvival() const { return m_survival; }
    const String& getName() const { return m_name; }
    const String& getAllianceName() const { return m_allianceName; }
    int32_t getAllianceBadge() const { return m_allianceBadge; }
    LogicSpellDeck* getSpells() const { return m_spells; }

private:
    LogicLong m_accountId;
    LogicLong m_homeId;
    LogicLong m_allianceId;
    String m_name;
    String m_allianceName;
    LogicSpellDeck* m_spells;
    int32_t m_stars;
    int32_t m_expLevel;
    int32_t m_score;
    int32_t m_scoreP;
    int32_t m_scoreT;
    int32_t m_arena;
    int32_t m_highscore;
    int32_t m_survivalWinP;
    int32_t m_allianceBadge;
    int32_t m_chest;
    int32_t m_survival;
};
