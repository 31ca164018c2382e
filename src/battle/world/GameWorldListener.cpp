/*
 * Gives every event of the battle world an empty default, so a listener overrides just the events
 * it shows and a headless world can use the plain base. None of the defaults calls another, so an
 * event that goes unhandled ends here.
 */
#include "battle/world/GameWorldListener.h"

namespace kv {

void GameWorldListener::onObjectAdded(GameWorld*, GameObject*) {}
void GameWorldListener::onObjectRemoved(GameWorld*, GameObject*) {}
// The declaration's point[3] is a plain pointer to the compiler, so the length of three is a rule
// callers must keep by themselves.
void GameWorldListener::onContact(GameObject*, GameObject*, const float*, float) {}
void GameWorldListener::onWorldCreated(GameWorld*) {}
void GameWorldListener::onLevelLoaded() {}
void GameWorldListener::onLevelUnloaded() {}
void GameWorldListener::onBattleReady() {}
void GameWorldListener::onBattleEnded(Match*) {}
void GameWorldListener::onOvertime() {}
void GameWorldListener::showMessage(int, const char*, int) {}
void GameWorldListener::onTutorialEvent(int, int) {}
// This does not fall back to showMessage; a listener that overrides just the plain form never sees
// the messages sent with a colour.
void GameWorldListener::showMessageEx(int, const char*, int, uint32_t) {}
void GameWorldListener::onUnitLaunched(int, int, int) {}
// The pointer stands for four values, a length the signature cannot enforce.
void GameWorldListener::onLaunchScheduled(int, int, int, int, const int32_t*) {}
void GameWorldListener::onUnitSpawned(int, int, GameObject*) {}
void GameWorldListener::onJointLine(b2Joint*) {}
void GameWorldListener::onBattleEvent(int, int32_t, int32_t, int32_t) {}
void GameWorldListener::onRewardCollected(Match*, GameObject*, int, float) {}
void GameWorldListener::onUnitDied(Match*, GameObject*, GameObject*) {}
void GameWorldListener::onUnitRemoved(Match*, GameObject*) {}
void GameWorldListener::onUnitKilled(int, int, int32_t, int32_t) {}
void GameWorldListener::onUnitReachedGoal(GameObject*, int, int) {}
void GameWorldListener::onUnitScored(Match*, GameObject*) {}
void GameWorldListener::onDamageScored(int, int, int, int32_t, int32_t, int32_t, int32_t) {}
void GameWorldListener::onLeaderHit(int, int) {}
void GameWorldListener::onTowerDestroyed(int, GameWorld*, int, int, int) {}
void GameWorldListener::onUnitDestroyed(Match*, GameObject*) {}
void GameWorldListener::onImpact(int, int, GameWorld*, const float*, GameObject*) {}
void GameWorldListener::onCollisionSound(GameObject*, GameObject*, int32_t, int) {}
void GameWorldListener::onSpawnEffect(int, GameWorld*, const float*, float, float) {}
void GameWorldListener::onEffectAtObject(int, GameObject*) {}
void GameWorldListener::onUnitSound(int, int, int) {}

void GameWorldListener::onExplosion(GameObject*) {}
// With the base listener this content error passes silently; an override is needed to see it.
void GameWorldListener::onMissingCompanion(GameObject*, int, int) {}
void GameWorldListener::onPointEvent(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void GameWorldListener::onObjectEffect(const float*) {}

} // namespace kv
