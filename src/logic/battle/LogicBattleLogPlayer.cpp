/*
 * Keeps one player's part of a battle log and reads it from JSON. The plain fields get their first
 * values from reset(), while the deck is handled apart: setSpells is the one place that frees it,
 * used by loading and by the destructor alike.
 */
#include "logic/battle/LogicBattleLogPlayer.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "logic/cards/LogicSpellDeck.h"

// The deck pointer has to be null from the start, because reset() does not touch it and setSpells
// deletes whatever it finds there.
LogicBattleLogPlayer::LogicBattleLogPlayer() : m_spells(nullptr)
{
    reset();
}

LogicBattleLogPlayer::~LogicBattleLogPlayer()
{
    setSpells(nullptr);
}

void LogicBattleLogPlayer::reset()
{
    m_accountId = LogicLong();
    m_homeId = LogicLong();
    m_allianceId = LogicLong();
    m_name = String();
    m_allianceName = String();
    m_stars = 0;
    m_expLevel = 0;
    m_score = 0;
    m_scoreP = 0;
    m_scoreT = 0;
    m_arena = 0;
    m_highscore = 0;
    m_survivalWinP = 0;
    // These three start at -1, but loading puts 0 for a missing key, so after a load a missing
    // value no longer shows as -1.
    m_allianceBadge = -1;
    m_chest = -1;
    m_survival = -1;
}

void LogicBattleLogPlayer::setSpells(LogicSpellDeck* deck)
{
    // The old deck goes first, so the deck passed in must not be the one already held.
    if (m_spells != nullptr) {
        m_spells->clear();
        delete m_spells;
    }
    m_spells = deck;
}

void LogicBattleLogPlayer::loadFromJSON(const LogicJSONObject* object)
{
    LogicJSONHelper::getLogicLong(object, String("acc"), &m_accountId);
    LogicJSONHelper::getLogicLong(object, String("home"), &m_homeId);
    LogicJSONHelper::getLogicLong(object, String("alli"), &m_allianceId);
    m_name = LogicJSONHelper::getString(object, String("name"), String());
    m_allianceName = LogicJSONHelper::getString(object, String("alliance"), String());
    m_stars = LogicJSONHelper::getInt(object, String("stars"), 0);
    m_expLevel = LogicJSONHelper::getInt(object, String("lvl"), 0);
    m_score = LogicJSONHelper::getInt(object, String("score"), 0);
    m_arena = LogicJSONHelper::getInt(object, String("arena"), 0);
    m_scoreP = LogicJSONHelper::getInt(object, String("score_p"), 0);
    m_scoreT = LogicJSONHelper::getInt(object, String("score_t"), 0);
    m_highscore = LogicJSONHelper::getInt(object, String("highscore"), 0);
    m_survivalWinP = LogicJSONHelper::getInt(object, String("surv_win_p"), 0);
    m_allianceBadge = LogicJSONHelper::getInt(object, String("badge"), 0);
    m_chest = LogicJSONHelper::getInt(object, String("chest"), 0);
    m_survival = LogicJSONHelper::getInt(object, String("survival"), 0);
    const LogicJSONArray* spells = object != nullptr ? object->getJSONArray("spells") : nullptr;
    // Without the key the deck from before stays, even though the other fields have been read
    // anew.
    if (spells != nullptr) {
        LogicSpellDeck* deck = new LogicSpellDeck();
        deck->loadFromJSON(spells);
        setSpells(deck);
    }
}
