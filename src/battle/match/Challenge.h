#pragma once

#include "battle/files/LevelReader.h"

#include <cstdint>

class b2StateStream;

namespace kv {

class GameObject;
class Match;
class MatchPlayer;
struct AimWindow;

// The text and colour of the result banner the battle screen shows.
struct ResultBanner {
    int textIndex = 612;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// The rules of one game mode of a match. The base is the ordinary match;
// the modes derive from it and are made by createChallenge.
class Challenge : public LevelObjectListener {
public:
    ~Challenge() override;

    // Sets the match's mana rates; returns the profile's mana bonus.
    virtual int setup(Match& match, int32_t aiProfile);
    virtual void onStop(Match& match);
    virtual void update(Match& match, float dt);
    virtual void tick(Match& match);
    virtual void writeState(b2StateStream& stream) const;
    virtual void readState(b2StateStream& stream);
    virtual int getMode() const;
    virtual bool isIntroDone(const Match& match) const;
    virtual void setupPlayer(Match& match, int32_t aiProfile, int playerIndex, MatchPlayer& player);
    virtual void setupScores(Match& match, int32_t aiProfile, int32_t levelSum, int32_t healthSum);
    virtual bool isMeterActive(const Match& match, int32_t aiProfile) const;
    virtual bool keepsCardSelected() const;
    virtual bool hasTimeLimit() const;
    virtual float getHudIntroTime() const;
    // Whether the hand's cards fly in from the next-card spot as they are dealt.
    virtual bool animatesCardDeal() const;
    // Whether the battle screen shows the objective panel for this opponent.
    virtual bool hasObjectivePanel(int32_t aiProfile) const;
    virtual void onTouchDown(int touchId, float x, float y, float pressure);
    virtual ResultBanner getResultBanner(int32_t ownScore, int32_t otherScore) const;
    virtual void onCountdownStart(Match& match);
    virtual void onUnitDied(Match& match, GameObject* unit, GameObject* killer);
    virtual void onTowerDestroyed(Match& match, int team, int slot);
    virtual void onUnitLaunched(Match& match, int side, int unitType, int level, const AimWindow& window);
    virtual void onUnitScored(Match& match, GameObject* unit, int farEnd, int team);
    virtual int32_t adjustResultScore(int playerIndex, int32_t score, int32_t otherScore) const;
    // The wave opponent's reports: one more tick of the running wave, and
    // the wave's last card played.
    virtual void countWaveTick();
    virtual void setWaveFinished();
    void onLevelObject(GameObject* object) override;
};

// The challenge of every four-player match: mana rates at 85 %.
class Challenge2v2Default : public Challenge {
public:
    int setup(Match& match, int32_t aiProfile) override;
    int getMode() const override;
};

// The class of a mode id; a plain Challenge for modes without a class.
Challenge* createChallenge(int mode);
// 3 for profile 100, 4 for 105, 5 for 110, 0 otherwise.
int challengeModeForAiProfile(int32_t aiProfile);

} // namespace kv
