/*
 * Puts an id-based interface over banks, a voice mixer and an output device. A bank is read whole
 * through the caller's callbacks into a slot, its events are found by path, and an instance pairs
 * a mixer voice with a record of its event, bank and stop listener. The device pulls sound through
 * renderAudio, while update collects ended voices and tells their listeners. Ids carry an index
 * and a generation, so one that outlives what it names stops matching. initialize must succeed
 * before banks load or instances are created.
 */
#include "audio/AudioEngine.h"

#include "audio/AudioResult.h"
#include "foundation/resources/ResourcePack.h"

#include <algorithm>
#include <cstring>

namespace kv {

// The engine that initialized last; release clears it only when it is that engine.
AudioEngine* AudioEngine::s_current = nullptr;

namespace {

// The index is stored plus one, so no bank gets id 0, which means none. Slot 2 in generation 1
// gives 0x00010003.
uint32_t engineBankId(uint32_t index, uint32_t generation)
{
    return ((generation & 0xFFFFu) << 16) | (index + 1);
}

// Sixteen bits of generation, four of bank slot and twelve of event index, so event must stay
// below 4096. Slot 2, generation 1, event 5 gives 0x00012005.
uint32_t engineEventId(uint32_t bankIndex, uint32_t generation, uint32_t event)
{
    return ((generation & 0xFFFFu) << 16) | (bankIndex << 12) | event;
}

} // namespace

AudioEngine::AudioEngine()
    : m_sampleRate(AudioMixer::SAMPLE_RATE)
    , m_bufferFrames(256)
    , m_bufferCount(4)
    , m_initialized(false)
{
}

AudioEngine::~AudioEngine()
{
    release();
}

int AudioEngine::setSoftwareFormat(int32_t sampleRate)
{
    if (sampleRate != 0 && sampleRate != AudioMixer::SAMPLE_RATE) {
        return AudioErrInvalidParam;
    }
    return AudioOk;
}

// The frame count reaches the device at the next initialize; an output already open is not
// touched.
int AudioEngine::setBufferSize(uint32_t frames, int32_t count)
{
    if (frames < 64 || frames > 8192 || count < 1) {
        return AudioErrInvalidParam;
    }
    m_bufferFrames = frames;
    m_bufferCount = count;
    return AudioOk;
}

// A failed open leaves the engine uninitialized and without an output, so the call can be
// repeated.
int AudioEngine::initialize(uint32_t channels, std::unique_ptr<AudioOutput> output)
{
    if (m_initialized || channels == 0) {
        return AudioErrInvalidParam;
    }
    // The mixer is set up before open, since open hands the device this engine as its source and a
    // pull may follow at once.
    m_mixer.setChannelLimit(channels);
    m_mixer.setSuspended(false);
    m_output = output ? std::move(output) : std::make_unique<NullAudioOutput>();
    const int opened = m_output->open(m_sampleRate, m_bufferFrames, this);
    if (opened != AudioOk) {
        m_output.reset();
        return AudioErrDevice;
    }
    m_initialized = true;
    s_current = this;
    return AudioOk;
}

int AudioEngine::update()
{
    if (!m_initialized) {
        return AudioErrNotInitialized;
    }
    m_mixer.collectEnded([this](uint32_t id) {
        InstanceSlot* slot = findInstance(id);
        if (slot != nullptr && slot->listener != nullptr) {
            AudioStopListener* listener = slot->listener;
            // Cleared before the call, so the stop is told once and a listener set from inside
            // onSoundStopped is not wiped afterwards.
            slot->listener = nullptr;
            listener->onSoundStopped(id);
        }
    });
    m_output->poll();
    return AudioOk;
}

// Has no initialized check, as the destructor calls it in whatever state the engine is. Listeners
// still attached are dropped without being told.
int AudioEngine::release()
{
    // The device closes first, so that it no longer pulls the mixer while voices and banks go.
    if (m_output) {
        m_output->close();
        m_output.reset();
    }
    m_mixer.stopAll(false);
    m_mixer.collectEnded([](uint32_t) {});
    for (uint32_t i = 0; i < MAX_BANKS; ++i) {
        if (m_banks[i].bank) {
            unloadBank(engineBankId(i, m_banks[i].generation));
        }
    }
    for (InstanceSlot& slot : m_instances) {
        slot = InstanceSlot();
    }
    m_initialized = false;
    if (s_current == this) {
        s_current = nullptr;
    }
    return AudioOk;
}

int AudioEngine::suspendMixer()
{
    if (!m_initialized) {
        return AudioErrNotInitialized;
    }
    // With the mixer suspended first, a pull that comes before the device pauses gets silence, and
    // the voices keep their positions.
    m_mixer.setSuspended(true);
    m_output->setPaused(true);
    return AudioOk;
}

int AudioEngine::resumeMixer()
{
    if (!m_initialized) {
        return AudioErrNotInitialized;
    }
    m_mixer.setSuspended(false);
    m_output->setPaused(false);
    return AudioOk;
}

AudioEngine::BankSlot* AudioEngine::findBank(uint32_t bank)
{
    // Low bits of 0 wrap to 0xFFFFFFFF here, which the range test then rejects.
    const uint32_t index = (bank & 0xFFFu) - 1;
    if (bank == 0 || index >= MAX_BANKS) {
        return nullptr;
    }
    BankSlot& slot = m_banks[index];
    if (!slot.bank || (slot.generation & 0xFFFFu) != (bank >> 16)) {
        return nullptr;
    }
    return &slot;
}

const AudioEngine::BankSlot* AudioEngine::findBank(uint32_t bank) const
{
    return const_cast<AudioEngine*>(this)->findBank(bank);
}

// The record shares the index of its voice, taken from the id's low byte, and the whole id must
// match. A record can outlast its voice until the slot is used again, so a match does not prove
// that the voice still exists; the mixer decides that.
AudioEngine::InstanceSlot* AudioEngine::findInstance(uint32_t instance)
{
    const uint32_t index = (instance & 0xFFu) - 1;
    if (instance == 0 || index >= AudioMixer::MAX_VOICES || m_instances[index].instance != instance) {
        return nullptr;
    }
    return &m_instances[index];
}

// Finds a slot, reads the file whole, closes it, then parses. The slot is filled only when all of
// that has worked, so a failure leaves the banks as they were and bank at 0.
int AudioEngine::loadBank(const AudioFileCallbacks& callbacks, void* userData, uint32_t& bank)
{
    bank = 0;
    m_lastBankError.clear();
    if (!m_initialized) {
        return AudioErrNotInitialized;
    }
    uint32_t free = MAX_BANKS;
    for (uint32_t i = 0; i < MAX_BANKS; ++i) {
        if (!m_banks[i].bank) {
            free = i;
            break;
        }
    }
    if (free == MAX_BANKS) {
        return AudioErrBankFull;
    }
    uint32_t size = 0;
    void* handle = nullptr;
    int result = callbacks.open("", &size, &handle, userData);
    if (result != AudioOk) {
        return result;
    }
    std::vector<uint8_t> bytes;
    // From here to close there is no early return: errors travel in result, so the opened handle
    // is closed on failure too.
    if (size > MAX_BANK_BYTES) {
        result = AudioErrTooLarge;
    } else {
        result = callbacks.seek(handle, 0, userData);
    }
    if (result == AudioOk) {
        bytes.resize(size);
        uint32_t at = 0;
        // Asks for at most 65536 bytes at a time and accepts short reads. A file of 150000 bytes
        // takes at least three: 65536, 65536 and 18928.
        while (at < size) {
            uint32_t got = 0;
            const uint32_t want = std::min<uint32_t>(size - at, 65536);
            result = callbacks.read(handle, bytes.data() + at, want, &got, userData);
            // A read of nothing before the end would loop forever, and a count above want would
            // carry at past the buffer, so both become AudioErrFileRead.
            if (result != AudioOk || got == 0 || got > want) {
                result = result != AudioOk ? result : AudioErrFileRead;
                break;
            }
            at += got;
        }
    }
    callbacks.close(handle, userData);
    if (result != AudioOk) {
        return result;
    }
    auto parsed = std::make_unique<AudioBankData>();
    result = parsed->parse(std::move(bytes));
    if (result != AudioOk) {
        m_lastBankError = parsed->error();
        return result;
    }
    BankSlot& slot = m_banks[free];
    slot.bank = std::move(parsed);
    bank = engineBankId(free, slot.generation);
    return AudioOk;
}

// Must run before the bank's samples or events are freed: voices point at sample frames and
// layers, and records point at events. stopTag cuts the voices; with event cleared, setParameter
// and getParameter answer AudioErrInvalidHandle from then on.
void AudioEngine::forgetBankInstances(uint32_t bank)
{
    m_mixer.stopTag(bank);
    for (InstanceSlot& slot : m_instances) {
        if (slot.instance != 0 && slot.bank == bank) {
            // Its listener still hears of the stop; the event is gone.
            slot.event = nullptr;
        }
    }
}

int AudioEngine::loadSampleData(uint32_t bank)
{
    BankSlot* slot = findBank(bank);
    if (slot == nullptr) {
        return AudioErrInvalidHandle;
    }
    const int result = slot->bank->loadSamples(f::ResourcePack::getInflateCeiling());
    m_lastBankError = result == AudioOk ? std::string() : slot->bank->error();
    return result;
}

// The bank keeps its slot and generation, so bank and event ids stay valid, and createInstance can
// load the samples again.
int AudioEngine::unloadSampleData(uint32_t bank)
{
    BankSlot* slot = findBank(bank);
    if (slot == nullptr) {
        return AudioErrInvalidHandle;
    }
    forgetBankInstances(bank);
    slot->bank->unloadSamples();
    return AudioOk;
}

int AudioEngine::unloadBank(uint32_t bank)
{
    BankSlot* slot = findBank(bank);
    if (slot == nullptr) {
        return AudioErrInvalidHandle;
    }
    forgetBankInstances(bank);
    slot->bank.reset();
    // Moving the generation on makes the old bank and event ids stale. It goes from 0xFFFF to 1,
    // because generation 0 would give event 0 of slot 0 the id 0.
    slot->generation = (slot->generation + 1) & 0xFFFFu;
    if (slot->generation == 0) {
        slot->generation = 1;
    }
    return AudioOk;
}

int AudioEngine::getEventCount(uint32_t bank, int32_t& count) const
{
    count = 0;
    const BankSlot* slot = findBank(bank);
    if (slot == nullptr) {
        return AudioErrInvalidHandle;
    }
    count = static_cast<int32_t>(slot->bank->events().size());
    return AudioOk;
}

int AudioEngine::getEventPath(uint32_t bank, int32_t index, std::string& path) const
{
    path.clear();
    const BankSlot* slot = findBank(bank);
    if (slot == nullptr) {
        return AudioErrInvalidHandle;
    }
    if (index < 0 || static_cast<size_t>(index) >= slot->bank->events().size()) {
        return AudioErrInvalidParam;
    }
    path = slot->bank->events()[static_cast<size_t>(index)].path;
    return AudioOk;
}

// Searches the slots in index order, so when two banks hold the same path the lower slot answers.
int AudioEngine::getEvent(const char* path, uint32_t& event) const
{
    event = 0;
    if (path == nullptr || path[0] == '\0') {
        return AudioErrInvalidParam;
    }
    for (uint32_t i = 0; i < MAX_BANKS; ++i) {
        const BankSlot& slot = m_banks[i];
        if (!slot.bank) {
            continue;
        }
        const std::vector<AudioBankEvent>& events = slot.bank->events();
        for (size_t e = 0; e < events.size(); ++e) {
            if (events[e].path == path) {
                event = engineEventId(i, slot.generation, static_cast<uint32_t>(e));
                return AudioOk;
            }
        }
    }
    return AudioErrEventNotFound;
}

int AudioEngine::createInstance(uint32_t event, AudioCategory category, uint32_t& instance)
{
    instance = 0;
    if (!m_initialized) {
        return AudioErrNotInitialized;
    }
    // Takes the event id apart again: 0x00012005 gives slot 2 and event 5, and the rebuilt bank id
    // 0x00010003 lets findBank refuse an event whose bank was unloaded.
    const uint32_t bankIndex = (event >> 12) & 0xFu;
    const uint32_t eventIndex = event & 0xFFFu;
    BankSlot* slot = event != 0 ? findBank(engineBankId(bankIndex, event >> 16)) : nullptr;
    if (slot == nullptr || eventIndex >= slot->bank->events().size()) {
        return AudioErrInvalidHandle;
    }
    // Sample data comes in on first use, as a bank loaded without it expects.
    if (!slot->bank->samplesLoaded()) {
        const int loaded = slot->bank->loadSamples(f::ResourcePack::getInflateCeiling());
        if (loaded != AudioOk) {
            m_lastBankError = slot->bank->error();
            return loaded;
        }
    }
    const uint32_t bank = engineBankId(bankIndex, slot->generation);
    // The bank id goes along as the tag by which stopTag later finds this bank's voices.
    const uint32_t id = m_mixer.create(*slot->bank, eventIndex, category, bank);
    // Event index and samples were checked above, so 0 here means that no voice is Free. Ended
    // voices that are not yet freed still count as taken.
    if (id == 0) {
        return AudioErrNoVoice;
    }
    InstanceSlot& record = m_instances[(id & 0xFFu) - 1];
    record.instance = id;
    record.event = &slot->bank->events()[eventIndex];
    record.bank = bank;
    record.listener = nullptr;
    instance = id;
    return AudioOk;
}

int AudioEngine::setVolume(uint32_t instance, float volume)
{
    return m_mixer.setVolume(instance, volume) ? AudioOk : AudioErrInvalidHandle;
}

int AudioEngine::setPitch(uint32_t instance, float pitch)
{
    return m_mixer.setPitch(instance, pitch) ? AudioOk : AudioErrInvalidHandle;
}

int AudioEngine::set3DAttributes(uint32_t instance, const float position[3])
{
    return m_mixer.setPosition(instance, position) ? AudioOk : AudioErrInvalidHandle;
}

int AudioEngine::get3DAttributes(uint32_t instance, float position[3]) const
{
    return m_mixer.getPosition(instance, position) ? AudioOk : AudioErrInvalidHandle;
}

int AudioEngine::setParameter(uint32_t instance, const char* name, float value)
{
    InstanceSlot* slot = findInstance(instance);
    if (slot == nullptr || slot->event == nullptr) {
        return AudioErrInvalidHandle;
    }
    const int32_t parameter = slot->event->findParameter(name);
    if (parameter < 0) {
        return AudioErrParameterNotFound;
    }
    return m_mixer.setParameter(instance, parameter, value) ? AudioOk : AudioErrInvalidHandle;
}

int AudioEngine::getParameter(uint32_t instance, const char* name, float& value)
{
    InstanceSlot* slot = findInstance(instance);
    if (slot == nullptr || slot->event == nullptr) {
        return AudioErrInvalidHandle;
    }
    const int32_t parameter = slot->event->findParameter(name);
    if (parameter < 0) {
        return AudioErrParameterNotFound;
    }
    return m_mixer.getParameter(instance, parameter, value) ? AudioOk : AudioErrInvalidHandle;
}

int AudioEngine::start(uint32_t instance)
{
    return m_mixer.start(instance) ? AudioOk : AudioErrInvalidHandle;
}

int AudioEngine::stop(uint32_t instance, bool allowFade)
{
    return m_mixer.stop(instance, allowFade) ? AudioOk : AudioErrInvalidHandle;
}

int AudioEngine::releaseInstance(uint32_t instance)
{
    return m_mixer.release(instance) ? AudioOk : AudioErrInvalidHandle;
}

int AudioEngine::getPlaybackState(uint32_t instance, AudioPlaybackState& state) const
{
    // Set first, so a stale id reads as stopped along with the error.
    state = AudioStopped;
    return m_mixer.getState(instance, state) ? AudioOk : AudioErrInvalidHandle;
}

// The mixer's notify flag keeps an ended voice from being freed before its notice is taken. The
// listener is kept as a plain pointer, so it must live until it is told or be replaced by null
// first.
int AudioEngine::setStopListener(uint32_t instance, AudioStopListener* listener)
{
    InstanceSlot* slot = findInstance(instance);
    if (slot == nullptr || !m_mixer.setStopNotify(instance, listener != nullptr)) {
        return AudioErrInvalidHandle;
    }
    slot->listener = listener;
    return AudioOk;
}

int AudioEngine::getBus(const char* path, uint32_t& bus) const
{
    bus = 0;
    if (path == nullptr || std::strcmp(path, "bus:/") != 0) {
        return AudioErrEventNotFound;
    }
    bus = MASTER_BUS;
    return AudioOk;
}

int AudioEngine::stopAllEvents(uint32_t bus, bool allowFade)
{
    if (bus != MASTER_BUS) {
        return AudioErrInvalidHandle;
    }
    m_mixer.stopAll(allowFade);
    return AudioOk;
}

int AudioEngine::setEventParameter(uint32_t instance, const char* name, float value)
{
    if (s_current == nullptr) {
        return AudioErrNotInitialized;
    }
    return s_current->setParameter(instance, name, value);
}

// The mixer takes its own lock in render, so a device may pull from another thread while the calls
// above change voices. out needs room for two floats per frame.
void AudioEngine::renderAudio(float* out, uint32_t frames)
{
    m_mixer.render(out, frames);
}

} // namespace kv
