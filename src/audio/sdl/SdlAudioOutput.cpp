/*
 * Plays the frames of an AudioRenderSource through an SDL device and falls back on the dummy
 * driver when no real device opens. open keeps the rate, buffer size and source, so that
 * openDevice can repeat the same request after a loss. poll watches for a lost device; while the
 * dummy stands in after a loss, it counts polls and calls retryLostDriver at intervals.
 */
#include "audio/sdl/SdlAudioOutput.h"

#include "audio/AudioResult.h"

#include <SDL.h>

#include <cstdio>

namespace kv {

namespace {

void sdlAudioCallback(void* user, Uint8* stream, int length)
{
    AudioRenderSource* source = static_cast<AudioRenderSource*>(user);
    // length is in bytes and a stereo frame is two 4-byte floats, so 4096 bytes ask for 512
    // frames.
    const uint32_t frames = static_cast<uint32_t>(length) / (2 * sizeof(float));
    source->renderAudio(reinterpret_cast<float*>(stream), frames);
}

} // namespace

SdlAudioOutput::SdlAudioOutput(std::string driver)
    : m_driver(std::move(driver))
{
}

SdlAudioOutput::~SdlAudioOutput()
{
    close();
}

bool SdlAudioOutput::openDevice()
{
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = m_sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // SDL holds the buffer size in 16 bits, so m_bufferFrames has to fit in them.
    want.samples = static_cast<Uint16>(m_bufferFrames);
    want.callback = sdlAudioCallback;
    want.userdata = m_source;
    SDL_AudioSpec have;
    // No changes allowed: SDL converts to whatever the device takes.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        return false;
    }
    // SDL opens a device paused, so sound starts only with this call. It also carries a pause over
    // to a replacement device.
    SDL_PauseAudioDevice(m_device, m_paused ? 1 : 0);
    return true;
}

int SdlAudioOutput::open(int32_t sampleRate, uint32_t bufferFrames, AudioRenderSource* source)
{
    close();
    m_sampleRate = sampleRate;
    m_bufferFrames = bufferFrames;
    m_source = source;
    m_fellBack = false;
    m_waitingForDevice = false;
    m_retryPolls = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: SDL audio does not start (%s), trying the dummy driver\n", SDL_GetError());
    } else {
        m_subsystem = true;
        // A named driver replaces the one SDL has just started. Its failure is only reported, as
        // openDevice below decides whether the dummy is needed.
        if (!m_driver.empty() && SDL_AudioInit(m_driver.c_str()) != 0) {
            std::fprintf(stderr, "audio: driver %s does not start (%s)\n", m_driver.c_str(), SDL_GetError());
        }
        if (openDevice()) {
            return AudioOk;
        }
        std::fprintf(stderr, "audio: no sound device (%s), playing on the dummy driver\n", SDL_GetError());
    }
    // Without a sound card the same clocks and handles run on "dummy".
    if (SDL_AudioInit("dummy") == 0) {
        // Tells close to shut audio down with SDL_AudioQuit, as there is no subsystem reference to
        // give back.
        m_directInit = !m_subsystem;
        if (openDevice()) {
            m_fellBack = true;
            return AudioOk;
        }
    }
    close();
    return AudioErrDevice;
}

void SdlAudioOutput::close()
{
    // The device goes first: once SDL has closed it the callback no longer runs, and the source
    // may be destroyed.
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
    }
    if (m_directInit) {
        SDL_AudioQuit();
        m_directInit = false;
    }
}

void SdlAudioOutput::setPaused(bool paused)
{
    m_paused = paused;
    if (m_device != 0) {
        SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
    }
}

void SdlAudioOutput::poll()
{
    // While paused, losses go unnoticed and the retry count stands still.
    if (m_paused) {
        return;
    }
    if (m_waitingForDevice) {
        if (++m_retryPolls >= RETRY_POLLS) {
            m_retryPolls = 0;
            retryLostDriver();
        }
        return;
    }
    // An open device reports playing or paused; stopped means that it was lost.
    if (m_device == 0 || SDL_GetAudioDeviceStatus(m_device) != SDL_AUDIO_STOPPED) {
        return;
    }
    // The device went away (unplugged, server gone): take the default one
    // when there is another, else keep the clocks running on "dummy" and
    // look for one again now and then.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    if (SDL_GetNumAudioDevices(0) > 0 && openDevice()) {
        return;
    }
    if (SDL_AudioInit("dummy") == 0 && openDevice()) {
        m_fellBack = true;
        m_waitingForDevice = true;
        m_retryPolls = 0;
    }
}

void SdlAudioOutput::retryLostDriver()
{
    // SDL_AudioInit replaces the running driver, so the dummy's device has to be closed before it.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    if (SDL_AudioInit(m_driver.empty() ? nullptr : m_driver.c_str()) == 0 && SDL_GetNumAudioDevices(0) > 0 &&
        openDevice()) {
        m_waitingForDevice = false;
        m_fellBack = false;
        return;
    }
    // m_waitingForDevice stays set, so the next look comes after another RETRY_POLLS polls.
    if (SDL_AudioInit("dummy") == 0) {
        openDevice();
    }
}

std::string SdlAudioOutput::driverName() const
{
    const char* name = SDL_GetCurrentAudioDriver();
    return name != nullptr ? name : "none";
}

} // namespace kv
