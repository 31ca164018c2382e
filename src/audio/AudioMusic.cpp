/*
 * Keeps one process-wide record of the battle music, the wanted track and the current world's
 * ambience, and drives them through Audio. What was asked for is stored apart from what plays: a
 * stop leaves the requested track and the last arena in place, and the resume calls start again
 * from those. setWorld turns an arena into a world, reloads the shared world bank when the world
 * differs, registers the bank's first event at the world's slot and then plays that slot.
 */
#include "audio/AudioMusic.h"

#include "audio/AudioEngine.h"

#include <cstdio>
#include <string>

namespace kv {

namespace {

// Indexed by world: world 0 uses slot 1, world 1 slot 3, world 2 slot 0 and world 3 slot 2.
constexpr int32_t kAmbienceSlots[AudioMusic::WORLDS] = {1, 3, 0, 2};
// Differs from any value setWorld computes (0 and up, or -2), so the next setWorld is sure to
// load.
constexpr int32_t kNoWorld = -1;
// A world outside the slot table: it plays no ambience.
constexpr int32_t kOutsideWorld = -2;

struct MusicState {
    SoundHandle battle;
    SoundHandle music;
    int32_t requested = -1;
    SoundHandle ambience;
    int32_t world = kNoWorld;
    int32_t arena = -1;
};

MusicState& musicState()
{
    static MusicState state;
    return state;
}

// False while the sound layer has no bank records (before start-up): the
// world then stays to be loaded.
bool loadAudioWorld(int32_t world)
{
    MusicState& s = musicState();
    // The ambience stops before the bank under it is unloaded. setWorld also starts a new one only
    // when none is playing.
    Audio::stopEvent(s.ambience);
    AudioBank* record = Audio::bank(Audio::BankWorld);
    if (record == nullptr) {
        return false;
    }
    Audio::unloadBank(record);
    const int32_t slot = AudioMusic::ambienceSlot(world);
    if (slot < 0) {
        // Counts as loaded, so the caller records the world and later calls for it don't unload
        // again.
        return true;
    }
    char path[32];
    std::snprintf(path, sizeof(path), "/World%d.bank", static_cast<int>(world));
    Audio::loadBank(path, true, record);
    AudioEngine* engine = Audio::engine();
    int32_t count = 0;
    if (record->bank == 0 || engine == nullptr || engine->getEventCount(record->bank, count) != 0 || count < 1) {
        // A bank that fails to load or has no events is still recorded as the current world: it
        // isn't tried again until the world changes or forgetWorldBank runs.
        return true;
    }
    // The whole path: a cut one would name another event or none.
    std::string first;
    if (engine->getEventPath(record->bank, 0, first) == 0) {
        Audio::registerEvent(slot, first.c_str());
    }
    return true;
}

} // namespace

int32_t AudioMusic::ambienceSlot(int32_t world)
{
    return world >= 0 && world < WORLDS ? kAmbienceSlots[world] : -1;
}

void AudioMusic::startBattleMusic()
{
    MusicState& s = musicState();
    if (!s.battle.isPlaying()) {
        s.battle = Audio::playMusicEvent(BATTLE_MUSIC);
    }
}

void AudioMusic::setBattleMusicParams(float me, float closeToMe, float enemy, float closeToEnemy)
{
    MusicState& s = musicState();
    AudioEngine* engine = Audio::engine();
    // Values sent while no battle music plays are dropped, not kept for a later start.
    if (!s.battle.isPlaying() || engine == nullptr) {
        return;
    }
    engine->setParameter(s.battle.instance, "Me", me);
    engine->setParameter(s.battle.instance, "CloseToMe", closeToMe);
    engine->setParameter(s.battle.instance, "Enemy", enemy);
    engine->setParameter(s.battle.instance, "CloseToEnemy", closeToEnemy);
}

void AudioMusic::stopBattleMusic()
{
    Audio::stopEvent(musicState().battle);
}

void AudioMusic::playMusic(int32_t track)
{
    MusicState& s = musicState();
    // Stored before anything can fail, so resumeMusic can retry a track that did not start.
    s.requested = track;
    // The same track plays on instead of starting over.
    if (s.music.isPlaying() && s.music.index == track) {
        return;
    }
    Audio::stopEvent(s.music);
    s.music = Audio::playMusicEvent(track);
    if (s.music.isPlaying()) {
        Audio::setImpact(s.music, 0.0f);
    }
}

void AudioMusic::setMusicImpact(float value)
{
    Audio::setImpact(musicState().music, value);
}

void AudioMusic::stopMusic()
{
    Audio::stopEvent(musicState().music);
}

void AudioMusic::resumeMusic()
{
    const int32_t requested = musicState().requested;
    if (requested >= 0) {
        playMusic(requested);
    }
}

void AudioMusic::setWorld(int32_t arena)
{
    MusicState& s = musicState();
    s.arena = arena;
    // Four arenas share a world: arena 13 gives world 3. Arena 16 gives world 4, which has no slot
    // and so stays silent.
    const int32_t world = arena >= 0 ? arena / 4 : kOutsideWorld;
    if (world != s.world) {
        s.world = loadAudioWorld(world) ? world : kNoWorld;
    }
    const int32_t slot = ambienceSlot(world);
    if (!s.ambience.isPlaying() && slot >= 0) {
        s.ambience = Audio::playAmbientEvent(slot);
    }
}

void AudioMusic::resumeAmbience()
{
    const int32_t arena = musicState().arena;
    if (arena >= 0) {
        // Going through setWorld also reloads the bank if forgetWorldBank ran in between.
        setWorld(arena);
    }
}

void AudioMusic::stopAmbience()
{
    Audio::stopEvent(musicState().ambience);
}

const SoundHandle& AudioMusic::battleMusic()
{
    return musicState().battle;
}

const SoundHandle& AudioMusic::music()
{
    return musicState().music;
}

int32_t AudioMusic::requestedTrack()
{
    return musicState().requested;
}

const SoundHandle& AudioMusic::ambience()
{
    return musicState().ambience;
}

int32_t AudioMusic::currentWorld()
{
    return musicState().world;
}

int32_t AudioMusic::lastArena()
{
    return musicState().arena;
}

void AudioMusic::forgetWorldBank()
{
    musicState().world = kNoWorld;
}

void AudioMusic::forget()
{
    musicState() = MusicState();
}

} // namespace kv
