/*
 * Keeps the one process-wide sound state (engine, bank records, event table, master bus, audio
 * clock) and runs the game's static sound calls on it. init opens the pack and the engine, loads
 * the banks, then resolves the table's paths to engine descriptions. The switch-checked play calls
 * all end in playEvent, which looks up the entry, applies the rate limit on the clock that update
 * advances, and returns a handle for stopEvent and setImpact. Failed engine results checked by
 * checkResult are reported and the game carries on; with no engine the layer is simply silent.
 */
#include "audio/Audio.h"

#include "audio/AudioDefs.h"
#include "audio/AudioEngine.h"
#include "audio/AudioFile.h"
#include "audio/AudioHost.h"
#include "audio/AudioMusic.h"
#include "audio/AudioResult.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/AppError.h"

#include <json/json.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace kv {

namespace {

constexpr const char* kAudioSource = "src/audio/Audio";
constexpr const char* kEngineSource = "src/audio/AudioEngine";

struct AudioState {
    std::unique_ptr<AudioEngine> engine;
    AudioBank* banks[Audio::BANK_SLOTS] = {};
    std::vector<AudioEvent> events;
    uint32_t masterBus = 0;
    float clock = 0.0f;
    bool suspended = false;
    AudioHost* host = nullptr;
    AudioSettings* settings = nullptr;
    void (*shutdownHook)(void*) = nullptr;
    void* shutdownContext = nullptr;
    AudioPlayObserver* observer = nullptr;
    // Keeps the text of the last failed check; a success leaves it untouched, and longer text is
    // cut at 511 characters.
    char checkText[512] = {};
};

// A function-local static is built on first use, so setHost and the other setters work before
// init.
AudioState& audioState()
{
    static AudioState state;
    return state;
}

AudioHost& audioHost()
{
    static NullAudioHost fallback;
    AudioState& s = audioState();
    return s.host != nullptr ? *s.host : fallback;
}

const AudioSettings& audioSettings()
{
    static DefaultAudioSettings fallback;
    AudioState& s = audioState();
    return s.settings != nullptr ? *s.settings : fallback;
}

void reportAudio(const std::string& text)
{
    f::AppError::instance().addMessage(f::AppError::KindError, text.c_str());
}

uint32_t channelsForTier(int32_t tier)
{
    if (tier >= 2) {
        return 64;
    }
    return tier == 1 ? 48 : 16;
}

// Opens audio.bin and starts the engine; on any failure there is none.
void openAudioEngine()
{
    AudioState& s = audioState();
    if (f::ResourcePack::open("audio.bin", f::ResourcePack::SlotAudio) != 0) {
        reportAudio("Cannot open audio.bin");
        return;
    }
    auto engine = std::make_unique<AudioEngine>();
    // Neither result matters: the defaults stand when they are refused.
    engine->setSoftwareFormat(0);
    engine->setBufferSize(256, 4);
    const uint32_t channels = channelsForTier(audioHost().performanceTier());
    // The engine stays in a local until initialize succeeds, so a non-null s.engine always means
    // an initialised one.
    if (Audio::checkResult(engine->initialize(channels, audioHost().createOutput()), kEngineSource, __LINE__) != 0) {
        return;
    }
    s.engine = std::move(engine);
}

// The pack slot is closed even when there is no engine, because the pack may have opened before
// initialize failed.
void closeAudioEngine()
{
    AudioState& s = audioState();
    if (s.engine) {
        s.engine->release();
        s.engine.reset();
    }
    f::ResourcePack::close(f::ResourcePack::SlotAudio);
}

// An empty table fails quietly even when report is set; only a filled one makes a bad index an
// error. With 419 entries, 418 passes and 419 is refused.
bool audioIndexValid(int32_t index, bool report)
{
    const AudioState& s = audioState();
    if (index >= 0 && index < Audio::EVENT_COUNT && static_cast<size_t>(index) < s.events.size()) {
        return true;
    }
    if (report && !s.events.empty()) {
        reportAudio("Sound index " + std::to_string(index) + " is outside the sound table");
    }
    return false;
}

} // namespace

void Audio::setHost(AudioHost* host)
{
    audioState().host = host;
}

void Audio::setSettings(AudioSettings* settings)
{
    audioState().settings = settings;
}

void Audio::setShutdownHook(void (*hook)(void*), void* context)
{
    audioState().shutdownHook = hook;
    audioState().shutdownContext = context;
}

void Audio::setPlayObserver(AudioPlayObserver* observer)
{
    audioState().observer = observer;
}

void Audio::init()
{
    AudioState& s = audioState();
    // A running engine makes a second init do nothing. After a failed start init can be called
    // again, which is why old records are deleted below.
    if (s.engine) {
        return;
    }
    openAudioEngine();
    // Every slot gets a record, BankWorld included, although nothing is loaded into that one here.
    for (AudioBank*& record : s.banks) {
        delete record;
        record = new AudioBank();
    }
    loadBank("/MasterBank.bank", true, s.banks[BankMaster]);
    loadBank("/MasterBank.strings.bank", false, s.banks[BankStrings]);
    loadBank("/Menus.bank", true, s.banks[BankMenus]);
    loadBank("/Common.bank", true, s.banks[BankCommon]);
    // The vector must have its full size before the table is read, since registerEvent refuses an
    // index outside it.
    s.events.assign(EVENT_COUNT, AudioEvent());
    loadEventTable("/gen/audio/Audio.json");
    s.masterBus = 0;
    if (s.engine) {
        checkResult(s.engine->getBus("bus:/", s.masterBus), kAudioSource, __LINE__);
    }
    AudioDefs::buildTables();
    AudioMusic::resumeAmbience();
    AudioMusic::resumeMusic();
    s.suspended = false;
}

void Audio::shutdown()
{
    AudioState& s = audioState();
    // A suspended mixer is resumed first, so the stops and the hook below act on a running engine.
    resume();
    AudioMusic::stopAmbience();
    AudioMusic::stopMusic();
    AudioMusic::stopBattleMusic();
    if (s.shutdownHook != nullptr) {
        s.shutdownHook(s.shutdownContext);
    }
    AudioDefs::stopAllObjectSounds();
    AudioMusic::stopAmbience();
    if (s.engine && s.masterBus != 0) {
        checkResult(s.engine->stopAllEvents(s.masterBus, false), kAudioSource, __LINE__);
    }
    // The bus id and the descriptions belong to the engine about to go. With the table empty, a
    // later play returns an empty handle without a report.
    s.masterBus = 0;
    s.events.clear();
    s.events.shrink_to_fit();
    // The engine takes its banks with it; the records only forget them.
    closeAudioEngine();
    // s.engine is null by now, so unloadBank skips its engine calls and only blanks the record
    // before it is deleted.
    for (AudioBank*& record : s.banks) {
        releaseBankRecord(record);
        record = nullptr;
    }
    AudioMusic::forgetWorldBank();
    s.suspended = false;
}

void Audio::update()
{
    AudioState& s = audioState();
    // The clock stands still during a suspension, so rate limits do not run out meanwhile. Without
    // an engine it still advances.
    if (s.suspended) {
        return;
    }
    s.clock += audioHost().frameDeltaTime();
    if (s.engine) {
        s.engine->update();
    }
}

void Audio::pause()
{
    AudioState& s = audioState();
    if (!s.engine) {
        return;
    }
    checkResult(s.engine->suspendMixer(), kAudioSource, __LINE__);
    // Set even when suspendMixer reports an error, so update stops and a later resume still calls
    // the mixer.
    s.suspended = true;
}

void Audio::resume()
{
    AudioState& s = audioState();
    if (!s.suspended) {
        return;
    }
    s.suspended = false;
    if (s.engine) {
        checkResult(s.engine->resumeMixer(), kAudioSource, __LINE__);
    }
}

SoundHandle Audio::playSfx(int32_t index, const AudioPosition& position, AudioStopListener* listener, float parameter,
                           float volume, float pitch)
{
    // The negated comparison treats a NaN switch as off, like zero. A missing engine is caught
    // here too, which drops the effect without the report playEvent would make.
    if (!(audioSettings().sfxSwitch() > 0.0f) || !audioState().engine) {
        return SoundHandle();
    }
    return playEvent(index, nullptr, position, listener, parameter, volume, pitch, AudioCategory::Sfx);
}

SoundHandle Audio::playMusicEvent(int32_t index, const AudioPosition& position, AudioStopListener* listener,
                                  float parameter, float volume, float pitch)
{
    if (!(audioSettings().musicSwitch() > 0.0f)) {
        return SoundHandle();
    }
    return playEvent(index, nullptr, position, listener, parameter, volume, pitch, AudioCategory::Music);
}

SoundHandle Audio::playAmbientEvent(int32_t index, const AudioPosition& position, AudioStopListener* listener,
                                    float parameter, float volume, float pitch)
{
    if (!(audioSettings().ambienceSwitch() > 0.0f)) {
        return SoundHandle();
    }
    return playEvent(index, nullptr, position, listener, parameter, volume, pitch, AudioCategory::Ambience);
}

SoundHandle Audio::playEvent(int32_t index, const char* parameterName, const AudioPosition& position,
                             AudioStopListener* listener, float value, float volume, float pitch,
                             AudioCategory category)
{
    AudioState& s = audioState();
    if (!audioIndexValid(index, true)) {
        return SoundHandle();
    }
    AudioEvent& entry = s.events[static_cast<size_t>(index)];
    // An unresolved path is reported on every attempt, because this test comes before the rate
    // limit.
    if (entry.description == 0 || !s.engine) {
        reportAudio(entry.path);
        return SoundHandle();
    }
    // A start at clock 10.000 blocks one at 10.016 and lets one at 10.034 through. lastStart
    // begins at -1, so a first play at clock 0 passes.
    if (s.clock - entry.lastStart < RATE_LIMIT) {
        return SoundHandle();
    }
    // Stamped before the instance is created, so a failed creation also uses up the interval.
    entry.lastStart = s.clock;
    AudioEngine& engine = *s.engine;
    uint32_t instance = 0;
    if (checkResult(engine.createInstance(entry.description, category, instance), kAudioSource, __LINE__) != 0) {
        return SoundHandle();
    }
    // From here on failures are reported but do not cancel the play, and the handle is returned
    // even if start fails.
    checkResult(engine.setVolume(instance, volume), kAudioSource, __LINE__);
    checkResult(engine.setPitch(instance, pitch), kAudioSource, __LINE__);
    const float at[3] = {position.x, position.y, position.z};
    checkResult(engine.set3DAttributes(instance, at), kAudioSource, __LINE__);
    // Not every event follows the parameter.
    engine.setParameter(instance, parameterName != nullptr ? parameterName : "impact", value);
    if (listener != nullptr) {
        checkResult(engine.setStopListener(instance, listener), kAudioSource, __LINE__);
    }
    checkResult(engine.start(instance), kAudioSource, __LINE__);
    // The instance is released right after it starts while its id lives on in the handle. That is
    // why stopEvent asks for the playback state before it uses the id.
    checkResult(engine.releaseInstance(instance), kAudioSource, __LINE__);
    if (s.observer != nullptr) {
        s.observer->onPlay(index, category, value, volume, pitch, instance);
    }
    SoundHandle handle;
    handle.instance = instance;
    handle.index = index;
    return handle;
}

void Audio::stopEvent(SoundHandle& handle)
{
    if (handle.instance == 0) {
        return;
    }
    AudioState& s = audioState();
    AudioPlaybackState state;
    if (!s.engine || s.engine->getPlaybackState(handle.instance, state) != AudioOk) {
        // Already gone: nothing to stop.
        handle.instance = 0;
        return;
    }
    // The listener is detached before the stop, so the engine no longer holds it when the sound
    // ends.
    s.engine->setStopListener(handle.instance, nullptr);
    checkResult(s.engine->stop(handle.instance, true), kAudioSource, __LINE__);
    checkResult(s.engine->releaseInstance(handle.instance), kAudioSource, __LINE__);
    handle.instance = 0;
    handle.index = 0;
}

void Audio::setImpact(const SoundHandle& handle, float value)
{
    AudioState& s = audioState();
    if (handle.instance != 0 && s.engine) {
        // The result is dropped, so an ended sound or an event without this parameter causes no
        // report.
        s.engine->setParameter(handle.instance, "impact", value);
    }
}

// Leaves the record either with the engine's id and its path, or with 0 and an empty path. The id
// is overwritten at once, so a record that still holds a bank must go through unloadBank first.
void Audio::loadBank(const char* path, bool loadSampleData, AudioBank* record)
{
    if (record == nullptr) {
        return;
    }
    AudioState& s = audioState();
    record->path = path != nullptr ? path : "";
    record->bank = 0;
    const AudioFileCallbacks callbacks{AudioFile::open, AudioFile::close, AudioFile::read, AudioFile::seek};
    // A missing engine counts as a failed load, so the code past the check can use s.engine
    // without testing it.
    const int loaded = s.engine ? s.engine->loadBank(callbacks, record, record->bank) : AudioErrNotInitialized;
    if (checkResult(loaded, "src/audio/AudioFile", __LINE__) != 0) {
        if (s.engine && !s.engine->lastBankError().empty()) {
            reportAudio(record->path + ": " + s.engine->lastBankError());
        }
        record->bank = 0;
        record->path.clear();
        return;
    }
    if (loadSampleData) {
        const int samples = s.engine->loadSampleData(record->bank);
        if (checkResult(samples, "src/audio/AudioFile", __LINE__) != 0) {
            // Nothing is played from a bank whose samples are refused.
            reportAudio(record->path + ": " + s.engine->lastBankError());
            s.engine->unloadBank(record->bank);
            record->bank = 0;
            record->path.clear();
        }
    }
}

// Blanks the record whether or not a bank was loaded, so a second call does nothing more and the
// record can take another load.
void Audio::unloadBank(AudioBank* record)
{
    AudioState& s = audioState();
    if (record == nullptr) {
        return;
    }
    if (record->bank != 0 && s.engine) {
        // The result is not checked: banks loaded without samples, such as BankStrings, come
        // through here too.
        s.engine->unloadSampleData(record->bank);
        checkResult(s.engine->unloadBank(record->bank), kAudioSource, __LINE__);
    }
    record->bank = 0;
    record->path.clear();
}

// Null is accepted, since unloadBank returns early and delete ignores it. shutdown relies on this
// when init never ran.
void Audio::releaseBankRecord(AudioBank* record)
{
    unloadBank(record);
    delete record;
}

// The path is looked up once, here. An entry that stays at 0 needs registering again after a bank
// with its path is loaded. lastStart is kept, so the rate limit carries over.
void Audio::registerEvent(int32_t index, const char* path)
{
    AudioState& s = audioState();
    if (!audioIndexValid(index, true)) {
        return;
    }
    AudioEvent& entry = s.events[static_cast<size_t>(index)];
    entry.path = path != nullptr ? path : "";
    entry.description = 0;
    if (s.engine) {
        // An unknown path leaves the entry silent.
        s.engine->getEvent(entry.path.c_str(), entry.description);
    }
}

void Audio::loadEventTable(const char* resource)
{
    Json::Value root;
    if (f::ResourcePack::loadJson(resource, root) == 0) {
        return;
    }
    // JsonCpp does not accept a string key on an array or a plain value, so a root of the wrong
    // kind becomes null and fails the array test.
    const Json::Value& list = root.isObject() ? root["Events"] : Json::Value::nullSingleton();
    if (!list.isArray()) {
        reportAudio(std::string(resource) + ": \"Events\" is not an array");
        return;
    }
    const Json::ArrayIndex count = list.size();
    // The position in the array is the sound index, so a skipped entry still uses up its number: a
    // path, a number and a path fill entries 0 and 2.
    for (Json::ArrayIndex i = 0; i < count && i < static_cast<Json::ArrayIndex>(EVENT_COUNT); ++i) {
        if (!list[i].isString()) {
            reportAudio(std::string(resource) + ": entry " + std::to_string(i) + " is not a path");
            continue;
        }
        registerEvent(static_cast<int32_t>(i), list[i].asCString());
    }
    // With 425 entries in the file, the first 419 are registered and 6 are reported as ignored.
    if (count > static_cast<Json::ArrayIndex>(EVENT_COUNT)) {
        reportAudio(std::string(resource) + ": " + std::to_string(count - EVENT_COUNT) +
                    " entries beyond the sound table ignored");
    }
}

int Audio::checkResult(int result, const char* file, int line)
{
    if (result == AudioOk) {
        return 0;
    }
    AudioState& s = audioState();
    std::snprintf(s.checkText, sizeof(s.checkText), "%s(%d): audio error %d - %s", file != nullptr ? file : "",
                  line, result, audioResultText(result));
    reportAudio(s.checkText);
    // Callers get 1 rather than the engine's code; the code itself survives only in the reported
    // text.
    return 1;
}

// Points into a shared buffer that the next failed check overwrites, so copy the text to keep it.
// Empty until a check fails.
const char* Audio::lastCheckText()
{
    return audioState().checkText;
}

// Null before init, after shutdown and when the engine could not start. The pointer is borrowed:
// shutdown destroys the engine.
AudioEngine* Audio::engine()
{
    return audioState().engine.get();
}

bool Audio::isSuspended()
{
    return audioState().suspended;
}

// Neither init nor shutdown resets this clock.
float Audio::clock()
{
    return audioState().clock;
}

// A non-null record does not mean a loaded bank; its id is 0 when the load failed.
AudioBank* Audio::bank(int32_t slot)
{
    if (slot < 0 || slot >= BANK_SLOTS) {
        return nullptr;
    }
    return audioState().banks[slot];
}

// The pointer leads into the table's vector, so it dangles after shutdown or after an init that
// rebuilds the table.
const AudioEvent* Audio::event(int32_t index)
{
    if (!audioIndexValid(index, false)) {
        return nullptr;
    }
    return &audioState().events[static_cast<size_t>(index)];
}

} // namespace kv
