#pragma once

#include "audio/AudioTypes.h"

#include <cstdint>
#include <string>

namespace kv {

class AudioEngine;
class AudioHost;
class AudioSettings;
class AudioStopListener;

// Sees every sound that starts (tests, diagnostics).
class AudioPlayObserver {
public:
    virtual ~AudioPlayObserver() = default;
    virtual void onPlay(int32_t index, AudioCategory category, float parameter, float volume, float pitch,
                        uint32_t instance) = 0;
};

// A playing sound: the engine instance and its sound-table index. Empty:
// {0, -1}.
struct SoundHandle {
    uint32_t instance = 0;
    int32_t index = -1;

    bool isPlaying() const { return instance != 0; }
};

struct AudioPosition {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One loaded bank: the engine's id (0: none) and the resource path.
struct AudioBank {
    uint32_t bank = 0;
    std::string path;
};

// One entry of the sound table.
struct AudioEvent {
    uint32_t description = 0; // 0 while the path is unknown
    float lastStart = -1.0f;  // audio clock of the last start
    std::string path;
};

// The game's sound layer: banks from audio.bin, the 419-entry sound table
// read from "/gen/audio/Audio.json", rate-limited plays by table index
// behind the three sound switches, and the life-cycle (init, per-frame
// update, pause, resume, shutdown). Main thread only.
class Audio {
public:
    static constexpr int32_t EVENT_COUNT = 419;
    // Each table entry starts at most once per 1/30 s of audio clock.
    static constexpr float RATE_LIMIT = 0.033333335f;
    enum BankSlot { BankMaster = 0, BankStrings = 1, BankMenus = 2, BankWorld = 3, BankCommon = 4, BANK_SLOTS = 5 };

    // The shell and the settings behind the layer; null restores the
    // defaults (no device, tier 0, every switch on). Set before init.
    static void setHost(AudioHost* host);
    static void setSettings(AudioSettings* settings);
    // Called first by shutdown while the engine still runs (the aiming
    // control stops its stretch sound there).
    static void setShutdownHook(void (*hook)(void*), void* context);
    static void setPlayObserver(AudioPlayObserver* observer);

    static void init();
    static void shutdown();
    static void update();
    static void pause();
    static void resume();

    static SoundHandle playSfx(int32_t index, const AudioPosition& position = AudioPosition(),
                               AudioStopListener* listener = nullptr, float parameter = 1.0f, float volume = 1.0f,
                               float pitch = 1.0f);
    static SoundHandle playMusicEvent(int32_t index, const AudioPosition& position = AudioPosition(),
                                      AudioStopListener* listener = nullptr, float parameter = 1.0f,
                                      float volume = 1.0f, float pitch = 1.0f);
    static SoundHandle playAmbientEvent(int32_t index, const AudioPosition& position = AudioPosition(),
                                        AudioStopListener* listener = nullptr, float parameter = 1.0f,
                                        float volume = 1.0f, float pitch = 1.0f);
    // The common body; parameterName null sets "impact".
    static SoundHandle playEvent(int32_t index, const char* parameterName, const AudioPosition& position,
                                 AudioStopListener* listener, float value, float volume, float pitch,
                                 AudioCategory category = AudioCategory::Sfx);
    // Stops with fade-out and clears the handle.
    static void stopEvent(SoundHandle& handle);
    static void setImpact(const SoundHandle& handle, float value);

    static void loadBank(const char* path, bool loadSampleData, AudioBank* record);
    static void unloadBank(AudioBank* record);
    // Unloads the record's bank and deletes the record.
    static void releaseBankRecord(AudioBank* record);
    static void registerEvent(int32_t index, const char* path);
    static void loadEventTable(const char* resource);

    // 0 for success; otherwise reports "<file>(<line>): audio error <code> -
    // <text>" to the error record and returns 1.
    static int checkResult(int result, const char* file, int line);
    // The text of the last failed check.
    static const char* lastCheckText();

    static AudioEngine* engine();
    static bool isSuspended();
    static float clock();
    static AudioBank* bank(int32_t slot);
    // Null outside 0-418 or while there is no table.
    static const AudioEvent* event(int32_t index);
};

} // namespace kv
