#pragma once

#include "battle/world/GameWorldListener.h"

#include <cstdint>
#include <map>

namespace kv {

// Turns every battle event into what the player sees and hears: effects,
// sounds, shakes, flashes, haptics, toasts, floating numbers, emojis and the
// screens' hooks, all through the runner's sinks. One for the process; it
// also keeps the visual proxy tree current for objects without a body.
class GameWorldListenerVisual : public GameWorldListener {
public:
    void onObjectAdded(GameWorld* world, GameObject* object) override;
    void onObjectRemoved(GameWorld* world, GameObject* object) override;
    void onContact(GameObject* a, GameObject* b, const float point[3], float impulse) override;
    void onWorldCreated(GameWorld* world) override;
    void onLevelLoaded() override;
    void onBattleReady() override;
    void onBattleEnded(Match* match) override;
    void onOvertime() override;
    void showMessage(int kind, const char* text, int player) override;
    void onTutorialEvent(int profile, int thinkCount) override;
    void showMessageEx(int kind, const char* text, int player, uint32_t rgba) override;
    void onUnitLaunched(int tick, int player, int unitType) override;
    void onUnitSpawned(int side, int unitType, GameObject* unit) override;
    void onLaunchScheduled(int tick, int player, int unitType, int level, const int32_t window[4]) override;
    void onJointLine(b2Joint* joint) override;
    void onBattleEvent(int tick, int32_t kind, int32_t value0, int32_t value1) override;
    void onRewardCollected(Match* match, GameObject* object, int charged, float fraction) override;
    void onUnitDied(Match* match, GameObject* victim, GameObject* killer) override;
    void onUnitRemoved(Match* match, GameObject* unit) override;
    void onUnitScored(Match* match, GameObject* unit) override;
    // The battle's pickup collected: kind 7 mana, 10 and 11 the land-scaled ones.
    void onUnitKilled(int side, int item, int32_t x, int32_t y) override;
    void onDamageScored(int tick, int side, int unitType, int32_t damage, int32_t bonus, int32_t x,
                        int32_t y) override;
    void onLeaderHit(int tick, int side) override;
    void onTowerDestroyed(int tick, GameWorld* world, int objectId, int slot, int side) override;
    void onExplosion(GameObject* object) override;
    void onUnitDestroyed(Match* match, GameObject* unit) override;
    void onImpact(int tick, int effectKind, GameWorld* world, const float point[3], GameObject* object) override;
    void onCollisionSound(GameObject* a, GameObject* b, int32_t damage, int kind) override;
    void onSpawnEffect(int effect, GameWorld* world, const float position[3], float a, float b) override;
    void onEffectAtObject(int effect, GameObject* object) override;
    void onUnitSound(int side, int unitType, int ownerUnitType) override;
    // A travelling effect between the two points from the match tick on.
    void onPointEvent(int32_t value, int32_t duration, int32_t fromX, int32_t fromY, int32_t toX,
                      int32_t toY) override;
    // Effect 10 at the point.
    void onObjectEffect(const float position[3]) override;

    // Floating numbers shown last, by scoring side and unit type (quick
    // repeated hits of some types update one number).
    void clearRepeatHits();

private:
    std::map<int32_t, int32_t> m_repeatHits[2];
};

GameWorldListenerVisual& battleWorldListener();

// The emoji of a player: bubble, sound, the sender's leader's face.
void showBattleEmoji(int32_t player, int32_t emoji);
void showBattleEmojiText(int32_t player, const char* text, float seconds);

}  // namespace kv
