/*
 * Holds the record of one battle and fills it from a JSON object. The constructor makes all four
 * player records and the destructor deletes them, so loading writes into objects that already
 * exist and a log can be loaded again. Problems with the player count or a player's object are
 * reported and counted, and loading goes on with the remaining keys.
 */
#include "logic/battle/LogicBattleLog.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"
#include "foundation/util/LogicLong.h"
#include "logic/battle/LogicBattleLogPlayer.h"

LogicBattleLog::LogicBattleLog()
    : m_arena(-1),
      m_gameRoomId(nullptr),
      m_isChallenge(false),
      m_isTournament(false),
      m_isFriendlyChallenge(false),
      m_isSurvival(false),
      m_isBotMatch(false),
      m_content(0),
      m_contentAlt(0),
      m_replayVersion(0),
      m_matchVersion(0),
      m_skillVersion(0),
      m_deckVersion(0),
      m_playerCount(2)
{
    for (LogicBattleLogPlayer*& player : m_players) {
        player = new LogicBattleLogPlayer();
    }
}

LogicBattleLog::~LogicBattleLog()
{
    for (LogicBattleLogPlayer* player : m_players) {
        delete player;
    }
    delete m_gameRoomId;
}

LogicBattleLogPlayer* LogicBattleLog::getPlayer(int32_t index) const
{
    const bool valid = index >= 0 && index < PLAYER_COUNT;
    Debugger::doAssert(valid, "logic battle log: invalid player index!");
    // The index is tested apart from the assert, so a bad one gives null if the assert returns.
    return valid ? m_players[index] : nullptr;
}

int32_t LogicBattleLog::loadFromJSON(const LogicJSONObject* object)
{
    int32_t warnings = 0;
    int32_t count = LogicJSONHelper::getInt(object, String("pcount"), 2);
    if (count < 0 || count > PLAYER_COUNT) {
        Debugger::warning(String::format("battle log: player count %d clamped", count));
        ++warnings;
        // A count of 6 becomes 4 and -1 becomes 0, each adding one warning; with 0 no player is
        // read.
        count = count < 0 ? 0 : PLAYER_COUNT;
    }
    m_playerCount = count;
    for (int32_t i = 0; i < count; ++i) {
        const LogicJSONObject* player =
            object != nullptr ? object->getJSONObject(String::format("player%d", i)) : nullptr;
        if (player == nullptr) {
            Debugger::warning(String::format("cannot find json from battle log for player %d", i));
            ++warnings;
            continue;
        }
        m_players[i]->loadFromJSON(player);
    }
    // An absent key gives 0 here, whereas a log that was never loaded keeps -1.
    m_arena = LogicJSONHelper::getInt(object, String("arena"), 0);
    m_replayVersion = LogicJSONHelper::getInt(object, String("replayV"), 0);
    m_isTournament = LogicJSONHelper::getBool(object, String("tournament"));
    m_isChallenge = LogicJSONHelper::getBool(object, String("challenge"));
    m_isFriendlyChallenge = LogicJSONHelper::getBool(object, String("friendly_challenge"));
    m_isSurvival = LogicJSONHelper::getBool(object, String("survival"));
    m_content = LogicJSONHelper::getInt(object, String("content"), 0);
    m_contentAlt = LogicJSONHelper::getInt(object, String("content_alt"), 0);
    m_matchVersion = LogicJSONHelper::getInt(object, String("matchV"), 0);
    m_skillVersion = LogicJSONHelper::getInt(object, String("skillV"), 0);
    m_deckVersion = LogicJSONHelper::getInt(object, String("deckV"), 0);
    m_isBotMatch = LogicJSONHelper::getBool(object, String("bot_match"));
    delete m_gameRoomId;
    // Set to null so that JSON without the key leaves no id from an earlier load, and so the
    // destructor cannot delete the old one again.
    m_gameRoomId = nullptr;
    if (LogicJSONHelper::hasLogicLong(object, String("game_room_id"))) {
        m_gameRoomId = LogicJSONHelper::getLogicLong(object, String("game_room_id"));
    }
    return warnings;
}
