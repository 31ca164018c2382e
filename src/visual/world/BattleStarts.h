#pragma once

#include "battle/match/MatchSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class BattleRandom;

// The roads that start a battle directly on the world runner: resumed at
// login, preset (mode, scene, side), replay and training. The screens and
// the battle logic sit above the visuals; they are reached through hooks
// whose base does nothing (no logic, no state stack).
class BattleStartHooks {
public:
    virtual ~BattleStartHooks();
    virtual int32_t topState() const;
    virtual void pushState(int32_t id, int32_t flag);
    virtual void popStates(int32_t count);
    virtual void popUntil(int32_t id);
    virtual void unloadHubBackground();
    virtual void stopMenuMusic();
    virtual void createBattleLogic();
    virtual void destroyBattleLogic();
    virtual void toast(const std::string& text);
};
void setBattleStartHooks(BattleStartHooks* hooks);
BattleStartHooks& battleStartHooks();

constexpr int32_t STATE_HUB = 0;
constexpr int32_t STATE_RESULTS = 28;
constexpr int32_t STATE_PRE_MATCH = 31;
constexpr int32_t STATE_LOGIN = 34;
constexpr int32_t STATE_BATTLE = 45;

// The built-in opponent's player index (1 - the local index; 1 at start).
int32_t aiPlayerIndex();
// 0, -1, 0, 0, 0, 0, -1, -1, 0, 0, -1, 2 (players), then -1s.
MatchSettings defaultBattleSettings();

void startResumedBattle();
void startPresetBattle(int32_t mode, int32_t scene, int32_t localPlayerIndex, const MatchSettings& settings);

// What a replay start needs of the replay service's record.
struct ReplayPlayer {
    int64_t accountId = 0;
    int32_t level = 0;
    std::string name;
    std::string clanName;
    int32_t extra = 0;  // trophies before the battle: the rating it was played with
    int32_t secondScore = 0;
    bool present = true;
    // The eight cards played (id low 16 bits, level high 16; -1 empty); all
    // -1 when the record names none.
    int32_t deck[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};
struct ReplayRecord {
    std::vector<ReplayPlayer> players;
    int32_t values[2] = {0, 0};
    std::vector<uint8_t> battleData;
};
// 1 when the own account is a replay player at an odd position, else 0.
int32_t replayLocalIndex(int64_t ownAccountId, const ReplayRecord& replay);
// False (with the toast) for a player count other than 2 or 4, a missing
// player, or a level the match cannot prepare; the screens are unwound.
bool startReplayBattle(const ReplayRecord& replay, int64_t ownAccountId);

// A card as (id, level).
struct TrainingCard {
    int32_t id = -1;
    int32_t level = 0;
};
// The opponent's deck: the own deck's cards replaced in deck order by cards
// drawn from the pool with the generator, never one id twice, until
// min(pool size, 8) cards are drawn.
std::vector<TrainingCard> drawTrainingDeck(const std::vector<TrainingCard>& pool,
                                           const std::vector<TrainingCard>& deck, BattleRandom& random);
struct TrainingSetup {
    bool hasHome = false;
    std::vector<TrainingCard> collection;
    std::vector<TrainingCard> deck;  // eight slots
    int32_t deckScore = 0;
};
// A player's eight deck slots as the match takes them: filled slots
// ((level << 16) | card id) packed to the front in slot order, empty ones
// (id below 0) as -1 at the back.
void packMatchDeck(const TrainingCard slots[8], int32_t out[8]);

// What a training start leaves for the battle logic to take (every list
// in player index order).
struct TrainingStart {
    std::vector<std::vector<TrainingCard>> decks;
    // True: a copy of the player's avatar; false: a copy of the opponent's
    // (the player's avatar with the level and score below).
    std::vector<bool> ownAvatar;
    // The opponent's strength: the player's deck total rounded down to a
    // multiple of 50, or the built-in opponent's own score when it has one.
    int32_t score = 0;
    // Above 0: the opponent avatar's level; 0 keeps the player's.
    int32_t opponentLevel = 0;
    // Deck score and opponent-score slot per player (0: not set).
    std::vector<int32_t> deckScores;
    std::vector<int32_t> opponentScores;
    // Without a home player 0 gets a new default avatar and no one else any.
    bool defaultAvatar = false;
};

// Starts a training battle against the built-in opponent, resetting it with
// the opponent's score.
TrainingStart startTrainingBattle(int32_t scene, int32_t localPlayerIndex, const MatchSettings& settings,
                                  const TrainingSetup& setup);

// The developers' world choice: 0 or more draws every battle in that
// arena's world instead of the player's; -1 off. Only the look changes:
// the battle's level and simulation stay the player's.
int32_t& battleWorldOverride();

}  // namespace kv
