#pragma once

#include <cstdint>

namespace kv {

// What a voice plays as: only one-shot effects give way when the channels
// run out; music, ambience and loops never do.
enum class AudioCategory : uint8_t { Sfx = 0, Music = 1, Ambience = 2 };

// Playback states as the engine reports them.
enum AudioPlaybackState { AudioPlaying = 0, AudioStopped = 2, AudioStarting = 3, AudioStopping = 4 };

} // namespace kv
