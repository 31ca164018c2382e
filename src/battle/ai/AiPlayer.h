#pragma once

#include "foundation/battleconfig/BattleRandom.h"

#include <cstdint>
#include <string>
#include <vector>

class b2StateStream;

namespace kv {

class GameObject;
class Match;

// What one think decided, for its caller: a card (kind 1, base and aim set),
// an emote (kind 2, value the emote id) or a hand card chosen for a later
// play (kind 3). Base and aim are 16.16. A live decision is acted on in the
// match itself; a suggesting one only describes the move.
struct AiDecision {
    enum Kind : uint8_t { NOTHING = 0, CARD = 1, EMOTE = 2, HAND_CARD = 3 };

    uint8_t kind = NOTHING;
    int32_t value = -1;
    int32_t level = 0;
    int32_t baseX = 0;
    int32_t baseY = 0;
    int32_t aimX = 0;
    int32_t aimY = 0;
    bool live = true;
};

// A play kept for a later tick.
struct AiPlannedPlay {
    int32_t tick;
    int32_t unitType;
    int32_t placement;
    bool payMana;
    int32_t level;
    float aimX;
    float aimY;
};

// The base of the built-in opponents. An opponent never touches the physics:
// it reads the match, pays a card from its player's mana and hand and queues
// the drop 30 ticks ahead. Every choice comes from the match state and its
// own generator, so a seed (and a restored record) replays it exactly.
class AiPlayer {
public:
    static constexpr int UNIT_TYPES = 100;
    static constexpr int CENSUS_RECORDS = 11; // 0 the whole field, 1..10 zones 0..9
    enum CensusGroup { ENEMY = 0, OWN = 1, NEUTRAL = 2 };
    static constexpr int DROP_DELAY = 30;
    // The short record's bytes (mode, deck choice, ticks since a card, hand
    // slot, side, generator), as peers write it.
    static constexpr int SHORT_STATE_SIZE = 1 + 1 + 4 + 4 + 4 + 52;
    // A restored record holds no more planned plays than this.
    static constexpr int MAX_PLANNED_PLAYS = 256;

    explicit AiPlayer(int side);
    virtual ~AiPlayer();
    AiPlayer(const AiPlayer&) = delete;
    AiPlayer& operator=(const AiPlayer&) = delete;

    // Back to the start of a battle; rating -1 keeps the opponent's.
    virtual void reset(Match& match, int32_t rating) = 0;
    virtual void onMatchStopped(Match& match);
    // Once per running tick, before anything else of the tick.
    virtual void think(Match& match, AiDecision& decision, float dt) = 0;
    virtual int32_t getProfile() const = 0;
    // The whole record a restore needs to go on exactly as the uninterrupted
    // battle: the short record, then everything else the opponent decides
    // from (pace, plans, counters; the census is rebuilt before each use).
    void writeState(b2StateStream& stream) const;
    // False (and the stream failed) for a record cut short or out of range;
    // the fields read before the fault may have changed.
    bool readState(b2StateStream& stream);
    // The short record alone (a peer's snapshot); the rest keeps its values.
    virtual void writeShortState(b2StateStream& stream) const;
    virtual bool readShortState(b2StateStream& stream);
    virtual void startWave(int32_t wave);
    virtual void onTutorialEvent(int32_t event);

    // The census of the unit list as this opponent's team sees it.
    void scanBoard(const Match& match);
    void clearCensus();
    int32_t censusCount(int record, CensusGroup group, int32_t unitType) const;
    // Zone 0..9 of a world position as seen from this opponent's team.
    int getZone(float x, float y) const;
    // Where a unit stands for the opponent's choices: its body's position
    // (the drawn one adds a pose from the per-thread visual table, which
    // must not steer a battle), else its transform.
    static void unitPlace(const GameObject& object, float& x, float& y);
    // Runs the play now when its tick has come, else keeps it.
    void planPlay(Match& match, int32_t tick, int32_t unitType, int32_t placement, bool payMana, int32_t level,
                  float aimX, float aimY);
    // Runs or drops the due planned plays; true when one ran.
    bool runPlannedPlays(Match& match, AiDecision& decision);
    void planCard(Match& match, int playerSide, int32_t unitType, int32_t placement, AiDecision& decision,
                  bool payMana, float aimX, float aimY);
    // Pays the card and queues its drop; true when played.
    bool playCard(Match& match, int32_t unitType, int32_t placement, bool payMana, int32_t level, float aimX,
                  float aimY);
    // The base point of a drop in world units.
    void getDropBase(const Match& match, int playerSide, int32_t placement, float& x, float& y);
    bool hasEnemyOnField() const;
    static bool isUnit55(int32_t unitType) { return unitType == 55; }
    // Key objects of this opponent's team still standing, 0..3.
    int standingKeyObjects(const Match& match) const;
    int team() const { return side & 1; }

    BattleRandom random;
    std::string name;
    std::string clanName;
    int32_t rating = 0;
    int32_t displayLevel = 0;
    int32_t mode = 0;
    int32_t deckChoice = 0;
    int32_t attackMode = 0;
    int32_t kind = 0;
    int32_t ticksSinceCard = 0;
    int32_t ticksSincePlan = 0;
    int32_t side = 0;
    int32_t handSlot = -1;
    std::vector<AiPlannedPlay> plannedPlays;

    // An adviser (the suggestion service, a program playing a player's
    // side) only tells its choice: the last card it chose and the fitted
    // window; it never pays nor drops, so the battle does not change.
    bool adviseOnly = false;
    int32_t adviceUnit = -1;
    int32_t adviceWindow[4] = {0, 0, 0, 0};

protected:
    // What the short record leaves out.
    virtual void writeExtension(b2StateStream& stream) const;
    virtual bool readExtension(b2StateStream& stream);

private:
    // A chosen card goes into the battle: paid from the player's mana and
    // hand slot, its drop queued DROP_DELAY ahead with the fitted window.
    void commitPlay(Match& match, int32_t unitType, int32_t level, bool payMana, const int32_t window[4]);

    uint8_t m_census[CENSUS_RECORDS][3][UNIT_TYPES];
};

} // namespace kv
