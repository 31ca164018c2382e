#pragma once

#include "battle/match/MatchStatistics.h"
#include "battle/match/EventRecorder.h"
#include "battle/match/MatchPlayer.h"
#include "battle/match/MatchSettings.h"
#include "battle/match/MatchTeam.h"
#include "battle/match/MatchWorldLink.h"
#include "battle/match/ReplayReader.h"
#include "battle/match/SlingLaunch.h"
#include "battle/match/SquadSpawner.h"
#include "battle/match/TickEventQueue.h"
#include "foundation/battleconfig/BattleRandom.h"
#include "physics/common/b2Math.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class b2Body;

namespace kv {

class AiPlayer;
class BattleAnalytics;
class BattleHome;
class DebugLineBatch;
class Challenge;
class GameObject;
class GameWorld;
class GameWorldListener;
class MatchUnitList;
class MatchUnitSystem;
class ModeScreen;
class ResourceSource;

// The controller of one battle: countdown, the fixed 60 Hz tick, mana and
// card play, towers and crowns, the item meter, the end of the battle, the
// recorded events and the state checksum client and server compare. Every
// change happens inside update(); integer and 16.16 arithmetic only.
class Match {
public:
    static constexpr int32_t METER_OFF = INT32_MIN;
    static constexpr int32_t METER_SPENT = INT32_MAX;
    static constexpr int MAX_PLAYERS = 4;
    static constexpr int DROP_WORDS = 7;

    enum State { CREATED = 0, COUNTDOWN = 1, RUNNING = 2, OUT_OF_SYNC = 3, ENDED_LOCALLY = 4, FINISHED = 5,
                 SERVER_RESULT = 6 };
    enum PrepareResult {
        PREPARE_OK = 0,
        PREPARE_SKIPPED = 1,         // already finished
        PREPARE_NO_WORLD = 2,        // not started
        PREPARE_MISSING_OBJECTS = 3, // no GROUND, a tower, a tongue or a bow
        PREPARE_OUTSIDE_FIELD = 4,   // a sling stands beyond the ground: its units would fall for ever
    };

    struct TowerLane {
        int32_t height = 0;
        int32_t aboveGround = 0;
    };
    struct MeterCharge {
        int32_t delay;
        int32_t amount;
    };
    struct ObjectPair {
        GameObject* first;
        GameObject* second;
    };
    struct PlayerLevelRecord {
        int32_t level;
        // The player data's values after the level: the rating value and the
        // second value (null: the player's own stay).
        const int32_t* data;
    };
    struct DelayedDrop {
        int32_t drop[DROP_WORDS];
        int32_t ticksLeft;
    };
    struct Position {
        int32_t x;
        int32_t y;
    };

    Match();
    ~Match();
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // Where the world builds bodies from; before start.
    void setResources(const ResourceSource* resources) { m_resources = resources; }
    // The unit layer (not owned); null puts the idle base back.
    void setUnitSystem(MatchUnitSystem* system);
    MatchUnitSystem& unitSystem() const { return *m_unitSystem; }
    void setAnalytics(BattleAnalytics* analytics);
    BattleAnalytics& analytics() const { return *m_analytics; }
    // The battle screen the game modes show on (not owned); null puts the blank base back.
    void setModeScreen(ModeScreen* screen);
    ModeScreen& modeScreen() const { return *m_modeScreen; }
    void setListener(GameWorldListener* listener);
    GameWorldListener& listener() const;
    // The home and rules above the battle (not owned); null puts the empty base back.
    void setHome(const BattleHome* home);
    const BattleHome& home() const { return *m_home; }
    // Seconds since midnight, for the seeds of self-started battles; null
    // puts the time of day back.
    void setClock(uint32_t (*clock)());
    uint32_t clockSeconds() const { return m_clock(); }

    void start(bool withVisuals, bool headless);
    void stop();
    // The built-in opponent of a battle against the computer, made afresh
    // (seeded from the settings' seed, else the clock).
    void startOpponentAi();

    void setOptions(int playerCount, uint32_t battleSeed, int battleMode, int challengeParam, int battleLevel,
                    int meterItemOverride);
    void setPlayerLevels(const PlayerLevelRecord* records, int count);
    // Eight packed cards per player, in player order.
    void setDecks(const int32_t* cards, int playerCount);
    int prepareLevel(int countdownTicks);
    // The names a refused preparation missed.
    const std::string& prepareError() const { return m_prepareError; }
    void update(float dt);
    void bindLevelObjects();
    void attachAllComponents();
    void detachAllComponents();

    // The running battle as a snapshot container (layout 3, our extended
    // one with the pending events, 2 the extended one without them, or 1,
    // the basic one a peer may send); 0 or a SnapshotResult code of
    // battle/snapshot/BattleSnapshot.h. The match is left unchanged.
    int writeSnapshot(std::vector<uint8_t>& out, int layout = 3) const;
    // Restores the whole battle from a container, every layout accepted,
    // and binds the level objects again. A basic snapshot of a battle
    // against the computer gets a fresh opponent (the layout has no room
    // for its state). A container that fails its checks
    // leaves the match untouched; a payload refused part way leaves it
    // stopped and empty.
    int readSnapshot(const uint8_t* bytes, size_t length);

    uint32_t getChecksum() const;
    int32_t getAiProfile() const;
    // The host's request for a suggested move of a player: {-1} nothing,
    // {10, emote}, {20, unit, level, base x, y, aim x, y} a hand card to
    // play, {player, the same six} a card. Not reproducible (the adviser is
    // seeded from the clock) and never changes the battle.
    void getAutoPlayDecision(int playerIndex, int32_t out[7]);
    Position getTeamTargetPosition(int side) const;
    // A point outside the field's x range brought back into the arena.
    Position clampToArena(Position point) const;
    void reportOutOfSync();
    // The battle screen's record of the server's result.
    void setServerResult(int32_t endTick);
    // {winner side or -1, score 0, score 1, tick}
    void getResult(int32_t out[4]) const;
    bool isTiedOvertime() const;
    void removeObjectPairsOf(GameObject* first);

    // Timers, scoring and the end of the battle.
    bool hasTimeLimit() const;
    int32_t getBonusManaPerTick() const;
    // The extra mana per tick of the final period (0 before it); the screen's name for it.
    int32_t getExtraManaRate() const { return getBonusManaPerTick(); }
    // The ground's top at x (16.16): the field is flat at the ground object's top.
    int32_t groundHeightAt(int32_t x) const;
    void checkEnd(int32_t t);
    void endMatch();
    void chargeItemMeter(GameObject* object, int32_t amount);
    void updateItemMeter();
    void applyItem(int side, int item);
    void onUnitKilled(GameObject* unit, GameObject* killer);
    void onUnitRemoved(GameObject* unit);
    void checkGoalCrossing(GameObject* unit, Position goalTop0, Position goalTop1);
    void onUnitScored(int side, int ownerSide, int unitType, int unitLevel, int32_t x, int32_t y, GameObject* unit);
    void damageTowers(int side, int32_t amount);
    // An object and a point handed to the mana and item-effect state (kind 2, the ground top).
    void forwardManaEvent(GameObject* object, const b2Vec2& point);
    Position getGoalTop(int side) const;

    // Card play and spawning.
    int playCard(int player, int unit, int flags);
    // What playCard would answer, changing nothing: 0 playable, 2 short of
    // mana (or no such player), 3 too early, 4 finished.
    int checkCardPlay(int player, int unit) const;
    void playCardForPlayer(const int32_t record[2]);
    void confirmDrop(const int32_t drop[DROP_WORDS]);
    GameObject* dropUnit(int side, int unit, int unitLevel, AimWindow& window, bool checkWindow);
    GameObject* spawnUnit(int side, int unit, int unitLevel, int32_t x, int32_t y, int32_t vx, int32_t vy);
    void markCardPlayed(int player, int unit);
    int returnCard(int player, int unit);
    void addBattleEvent(const int32_t record[3]);
    void rotateToLaunchAngle(int side, GameObject* unit, int32_t angle);
    void markLaunched(GameObject* unit);
    bool measureTowerLanes();
    TowerLane getTowerLane(int index) const;
    int getFrontTowerLane(int side) const;
    int findClosestLane(int32_t y, int lastLane, int32_t* distance) const;
    Position getFrontTowerPosition(int side) const;
    // The debug overlay: the four lane heights (green) and the goal lines
    // with the goal tops (red), in one batch.
    void drawDebugLines(DebugLineBatch& batch) const;

    // Body rules the behaviour components share (16.16 throughout).
    // The hover height for a body at x: the side's lane height near its key
    // objects, blending into lane 3's far away.
    int32_t getHoverHeight(int32_t x, int side) const;
    // Pushes a dynamic body up when the ground below is nearer than the height.
    void applyHoverForce(b2Body* body, int32_t height, int32_t damping, int32_t maxForce, int32_t gain) const;
    // Scales the velocity so that its square root stays near maxSpeed.
    static void limitSpeed(b2Body* body, int32_t maxSpeed, int32_t minFactor);
    // The gravity scale of a walker heading for the team's key objects.
    void updateWalkGravity(b2Body* body, int team) const;
    // Where steering units aim in x for side 0 (negated for side 1).
    int32_t attackLineX() const { return towerExtentX; }

    // The sling.
    SlingLaunch computeLaunch(int side, int unit, const AimWindow& window) const;
    bool updateAimWindow(int side, int unit, AimWindow& window, int flags, int32_t* shift = nullptr) const;
    // The pieces of a splitting launch (see sling::splitLaunch); queries only.
    static int getSplitCount() { return sling::SPLIT_COUNT; }
    sling::SplitLaunch computeSplitLaunch(int variant, int32_t startX, int32_t startY, int32_t velX,
                                          int32_t velY) const;

    GameWorld* world = nullptr;
    MatchUnitList* units = nullptr;
    MatchTeam teams[2];
    MatchPlayer players[MAX_PLAYERS];
    uint8_t towerDying = 0;
    MatchSettings settings;
    int32_t state = CREATED;
    int32_t countdownEndTick = 0;
    int32_t tick = 0;
    uint32_t seed = 0;
    int32_t level = 0;
    int32_t speed = 1;
    int32_t timeLimitTicks = 0;
    int32_t suddenDeathTicks = 0;
    int32_t serverEndTick = 0;
    int32_t groundTop = 0;
    int32_t laneSpacing = 0;
    int32_t towerExtentX = 0;
    TowerLane lanes[4];
    std::vector<MeterCharge> meterCharges;
    int32_t meterThreshold = 0;
    int32_t meterProgress = 0;
    int32_t meterItem = 0;
    int32_t meterItemParam = 0;
    int32_t challengeType = 0;
    int32_t manaPerTick = 0;
    int32_t extraManaPerTick = 0;
    int32_t mode = 0;
    int32_t aiProfile = 0;
    int32_t localPlayer = 0;
    std::vector<ObjectPair> objectPairs;
    AiPlayer* aiPlayers[MAX_PLAYERS] = {nullptr, nullptr, nullptr, nullptr};
    // The brains that answer getAutoPlayDecision; they never play.
    AiPlayer* advisers[MAX_PLAYERS] = {nullptr, nullptr, nullptr, nullptr};
    // Every AI player thinks, in player order, not only the opponent of a
    // match against the AI (battles the computer plays with itself).
    bool aiPlaysAll = false;
    EventRecorder recorder;
    ReplayReader replayReader;
    TickEventQueue events;
    BattleRandom random;
    BattleRandom random2;
    MatchStatistics stats;
    Challenge* challenge = nullptr;
    SquadSpawner groupSpawns;
    std::vector<DelayedDrop> delayedDrops;
    int32_t launchSpeedScale = 65536;
    int32_t aimTopMargin = 131072;

private:
    void resetCounters();
    void runTick(float dt);
    void advanceWorldIdle();
    void stepWorld();
    int loadLevelFiles();
    bool finishLevelLoad();
    // Empty when both slings stand over the GROUND's outline, else why not.
    std::string checkSlingsOverGround() const;
    void tickTeams();
    void showExtraTimeMessage();
    void processDelayedDrops();
    void performDrop(const int32_t drop[DROP_WORDS]);
    int sideOfPlayer(int player) const { return player & 1; }
    void countCardPlayed(int player, int unit);
    SlingContext slingContext(int side, int unit) const;

    MatchWorldLink m_worldLink{*this};
    const ResourceSource* m_resources = nullptr;
    MatchUnitSystem* m_unitSystem;
    BattleAnalytics* m_analytics;
    ModeScreen* m_modeScreen;
    const BattleHome* m_home;
    GameWorldListener* m_listener = nullptr;
    uint32_t (*m_clock)() = nullptr;
    std::string m_prepareError;
};

} // namespace kv
