/*
 * Passes battle sound requests to the audio layer, first copying each to a recorder if one is set.
 */
#include "app/fight/FightSound.h"

#include "audio/Audio.h"

namespace kv {

namespace {
std::vector<FightSoundCall>* g_fightSoundRecorder = nullptr;
}

void playFightSound(int32_t index, float parameter, float volume)
{
    if (g_fightSoundRecorder != nullptr) {
        g_fightSoundRecorder->push_back({index, parameter, volume});
    }
    Audio::playSfx(index, AudioPosition(), nullptr, parameter, volume);
}

// Not owned: pass null before the vector is destroyed.
void setFightSoundRecorder(std::vector<FightSoundCall>* recorder) { g_fightSoundRecorder = recorder; }

}  // namespace kv
