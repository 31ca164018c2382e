/*
 * Turns what the running battle reports into sound, particles and haptics, or into nothing. The
 * base bodies ignore what they receive and answer queries with a fixed neutral value, the own
 * player index excepted, so a subclass overrides just what it can show. The live subclass forwards
 * to the audio layer, the platform and the current particle manager, and keeps no state of its
 * own. Stage calls steer the music: a loaded level selects its world, readiness starts it and the
 * end stops it. The local result builder stands apart and works from its arguments alone.
 */
#include "visual/world/BattleWorldSinks.h"

#include "audio/Audio.h"
#include "battle/match/Match.h"
#include "audio/AudioDefs.h"
#include "audio/AudioMusic.h"
#include "engine/particles/ParticleManager.h"
#include "platform/services/Platform.h"
#include "visual/world/BattleWorld.h"

#include <algorithm>

namespace kv {

BattleWorldSinks::~BattleWorldSinks() = default;
void BattleWorldSinks::onStage(Stage, Match*) {}
void BattleWorldSinks::effect(int32_t, const float*, const float*, float) {}
void BattleWorldSinks::sound(int32_t, float, float, float) {}
void BattleWorldSinks::unitSound(UnitSound, int32_t, int32_t) {}
void BattleWorldSinks::collisionSound(int32_t, int32_t, float) {}
void BattleWorldSinks::loopSound(uint64_t, int32_t, float) {}
void BattleWorldSinks::haptic(int32_t) {}
void BattleWorldSinks::toast(const Toast&) {}
int32_t BattleWorldSinks::floatingNumber(const FloatingNumber&) { return -1; }
void BattleWorldSinks::battleScreen(ScreenEvent, int32_t, int32_t) {}
void BattleWorldSinks::pushResults(const BattleResult*) {}
void BattleWorldSinks::music(float, float, float, float) {}
void BattleWorldSinks::emojiBubble(int32_t, int32_t, const char*, float) {}
bool BattleWorldSinks::hasBattleLogic() const { return false; }
// Not a fixed value like the defaults around it: the local player index is asked for on each call.
int32_t BattleWorldSinks::ownPlayerIndex() const { return getLocalPlayerIndex(); }
bool BattleWorldSinks::emojiPanelShown() const { return false; }
bool BattleWorldSinks::hasHome() const { return false; }
int32_t BattleWorldSinks::homeTrophies() const { return 0; }
bool BattleWorldSinks::rewardCounterPixel(float*) const { return false; }

// Looks the profile up in a fixed table, then fills in the outcome. Profile 30 won 3:1 with 1000
// trophies gives 23 gained, 1023 new, opponent change -20, extra reward 5 and chest 3. Lost 1:3,
// it gives 0 gained, 1000 new, opponent change 20, no extra reward and chest 255.
BattleWorldSinks::BattleResult buildLocalBattleResult(int32_t profile, int32_t ownScore, int32_t opponentScore,
                                                      int32_t avatarTrophies)
{
    BattleWorldSinks::BattleResult r;
    r.ownScore = ownScore;
    r.opponentScore = opponentScore;
    // Equal scores count as won, so 1:1 takes the winning branches below.
    r.won = ownScore >= opponentScore;
    int32_t change = 0;
    // Stays negative for a profile the switch doesn't list, which leaves the opponent change unset
    // and the extra reward at 0.
    int32_t k = -1;
    bool bigReward = false;
    switch (profile) {
    case 1: change = 27; k = 10; break;
    case 10: change = 24; k = 14; break;
    case 20: change = 26; k = 17; break;
    case 30: change = 23; k = 20; break;
    case 100: change = 30; k = 10; bigReward = true; break;
    case 105: change = 32; k = 14; bigReward = true; break;
    case 110: change = 38; k = 17; bigReward = true; break;
    default: break;
    }
    // A loss costs the player nothing here: the gain is 0 and the total stays as passed in.
    r.trophiesGained = r.won ? change : 0;
    r.newTrophies = avatarTrophies + r.trophiesGained;
    if (k >= 0) {
        r.opponentChangeSet = true;
        r.opponentChange = r.won ? -k : k;
        if (r.won) {
            r.extraReward = bigReward ? 7 : 5;
        }
    }
    // Kept after a loss and for an unlisted profile, even a won one.
    r.chestKind = 255;
    if (r.won) {
        if (profile == 1 || profile == 10 || profile == 20 || profile == 100 || profile == 105) {
            r.chestKind = 0;
        } else if (profile == 30 || profile == 110) {
            r.chestKind = 3;
        }
    }
    return r;
}

void LiveBattleWorldSinks::effect(int32_t index, const float position[3], const float direction[3], float scale)
{
    // Looked up on every call, so a manager that comes or goes between calls is respected; without
    // one the effect is dropped.
    if (ParticleManager* particles = battleParticles()) {
        static const float kStill[3] = {0.0f, 0.0f, 0.0f};
        particles->spawnEffect(index, position, direction, kStill, scale);
    }
}

void LiveBattleWorldSinks::sound(int32_t index, float impact, float volume, float pitch)
{
    // The sink's arguments carry no place in the world, so a default position goes along.
    Audio::playSfx(index, AudioPosition(), nullptr, impact, volume, pitch);
}

void LiveBattleWorldSinks::unitSound(UnitSound kind, int32_t unitType, int32_t selector)
{
    // The selector matters to UNIT_SPAWN alone, where 0 is a valid entry and a negative value
    // means none. LIGHT_HIT ignores the unit type, and a kind outside the enum plays nothing.
    switch (kind) {
    case UNIT_DEATH: AudioDefs::playUnitDeathSound(unitType); break;
    case UNIT_SPAWN:
        // The owner's own entry when it has one, else the type's spawn sound.
        if (selector >= 0) {
            AudioDefs::playUnitSound(unitType, selector);
        } else {
            AudioDefs::playUnitSpawnSound(unitType);
        }
        break;
    case UNIT_HEAVY_HIT: AudioDefs::playUnitHeavyHitSound(unitType); break;
    case LIGHT_HIT: AudioDefs::playLightHitSound(); break;
    case UNIT_ATTACH: AudioDefs::playUnitAttachSound(unitType); break;
    case UNIT_CONTACT: AudioDefs::playUnitContactSound(unitType); break;
    case UNIT_MOTION: AudioDefs::playUnitMotionSound(unitType); break;
    case UNIT_MOTION_FULL: AudioDefs::playUnitAreaSound(unitType); break;
    }
}

void LiveBattleWorldSinks::collisionSound(int32_t materialA, int32_t materialB, float strength)
{
    AudioDefs::playCollision(materialA, materialB, strength);
}

void LiveBattleWorldSinks::loopSound(uint64_t objectKey, int32_t unitType, float intensity)
{
    // The active flag comes from the intensity, so a negative value counts as inactive just as 0
    // does.
    AudioDefs::updateLoopSound(objectKey, unitType, intensity > 0.0f, intensity);
}

void LiveBattleWorldSinks::haptic(int32_t kind) { f::Platform::haptic(kind); }

void LiveBattleWorldSinks::music(float me, float closeToMe, float enemy, float closeToEnemy)
{
    AudioMusic::setBattleMusicParams(me, closeToMe, enemy, closeToEnemy);
}

void LiveBattleWorldSinks::onStage(Stage stage, Match* match)
{
    if (stage == LEVEL_LOADED && match != nullptr) {
        // Levels count from 1 and worlds from 0, held to 0..11: level 1 gives 0, level 12 gives
        // 11, and level 15 also gives 11.
        AudioMusic::setWorld(std::min(std::max(match->level - 1, 0), 11));
    } else if (stage == BATTLE_READY) {
        AudioMusic::startBattleMusic();
    } else if (stage == BATTLE_ENDED) {
        AudioMusic::stopBattleMusic();
        // A loop otherwise ends through a zero intensity for its own object, which may not come
        // once the battle is over.
        AudioDefs::stopAllObjectSounds();
    }
}

}  // namespace kv
