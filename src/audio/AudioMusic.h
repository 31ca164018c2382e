#pragma once

#include "audio/Audio.h"

#include <cstdint>

namespace kv {

// The battle music (event 173 with "Me", "CloseToMe", "Enemy" and
// "CloseToEnemy"), the menu music and the ambience of each world (bank
// "/World<n>.bank", whose first event plays at the world's table slot).
class AudioMusic {
public:
    static constexpr int32_t BATTLE_MUSIC = 173;
    static constexpr int32_t MENU_MUSIC = 172;
    static constexpr int32_t WORLDS = 4;

    static void startBattleMusic();
    static void setBattleMusicParams(float me, float closeToMe, float enemy, float closeToEnemy);
    static void stopBattleMusic();

    static void playMusic(int32_t track);
    static void setMusicImpact(float value);
    // Stops the track and keeps it requested.
    static void stopMusic();
    static void resumeMusic();

    static void setWorld(int32_t arena);
    static void resumeAmbience();
    static void stopAmbience();

    // The table slot of a world's ambience, -1 outside 0-3.
    static int32_t ambienceSlot(int32_t world);

    static const SoundHandle& battleMusic();
    static const SoundHandle& music();
    static int32_t requestedTrack();
    static const SoundHandle& ambience();
    static int32_t currentWorld();
    static int32_t lastArena();
    // The world bank went with the engine: the next setWorld loads it again.
    static void forgetWorldBank();
    // Back to the state of a fresh process (nothing requested, no world).
    static void forget();
};

} // namespace kv
