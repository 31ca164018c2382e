#pragma once

#include <cstdint>
#include <vector>

namespace kv {

// One sound the battle screen asked for.
struct FightSoundCall {
    int32_t index = 0;
    float parameter = 1.0f;
    float volume = 1.0f;
};

// Plays a sound effect of the battle screen and its HUD; a recorder, when
// set, also receives every request (the audio layer drops sounds it has no
// device or rate for, which tests must still see).
void playFightSound(int32_t index, float parameter = 1.0f, float volume = 1.0f);
void setFightSoundRecorder(std::vector<FightSoundCall>* recorder);

}  // namespace kv
