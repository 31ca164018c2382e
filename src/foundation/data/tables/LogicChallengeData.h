#pragma once

#include "foundation/data/tables/LogicChallengeEventData.h"
#include "foundation/text/String.h"

#include <cstdint>
#include <vector>

class LogicCardPool;
class LogicHomeAccess;
class LogicIntArray;
class LogicJSONObject;
class LogicRandom;
class LogicStaticDataReader;

// One challenge: its rules, the two sides' card pools and its events. The
// draws below fix every use of the generator, so that a run's stored seed
// always gives the same event and decks.
class LogicChallengeData {
public:
    static constexpr int32_t SIDE_PLAYER = 0;
    static constexpr int32_t SIDE_ENEMY = 1;

    LogicChallengeData();
    ~LogicChallengeData();
    LogicChallengeData(const LogicChallengeData&) = delete;
    LogicChallengeData& operator=(const LogicChallengeData&) = delete;

    void load(const LogicJSONObject* element, LogicStaticDataReader& reader);

    // New event (caller owns) drawn among the events whose item the
    // avatar's arena has unlocked; (-1, 100, 0) when none is drawn.
    LogicChallengeEventData* drawEvent(const LogicHomeAccess& home, LogicRandom& random) const;
    // New deck (caller owns) for side 0 (player) or 1 (enemy), or null when
    // the challenge has no pool for that side. bonuses holds words of unit
    // id (high 16 bits) and extra weight (low 16 bits); null means none.
    LogicCardPool* drawDeck(const LogicHomeAccess& home, LogicRandom& random, int32_t side,
                            const LogicIntArray* bonuses) const;

    // Null for a side without a pool.
    const LogicCardPool* getPool(int32_t side) const;
    int32_t getEventCount() const { return static_cast<int32_t>(m_events.size()); }
    const LogicChallengeEventData* getEvent(int32_t index) const;

    int32_t m_id;
    int32_t m_definitionId;
    int32_t m_probability;
    int32_t m_type;
    int32_t m_world;
    int32_t m_ai;
    String m_name;
    String m_description;
    String m_icon;

private:
    static LogicCardPool* loadPool(const LogicJSONObject* deck, LogicStaticDataReader& reader);
    // Whether event id names no item (negative) or an item the arena has unlocked.
    static bool isEventAvailable(int32_t eventId, int32_t arena);
    static void drawByGroups(int32_t count, LogicCardPool& deck, LogicCardPool& available, LogicRandom& random);
    static int32_t drawFromGroup(int32_t group, int32_t n, LogicCardPool& deck, LogicCardPool& available,
                                 LogicRandom& random);

    LogicCardPool* m_pPlayerPool;
    LogicCardPool* m_pEnemyPool;
    std::vector<LogicChallengeEventData> m_events;
};
