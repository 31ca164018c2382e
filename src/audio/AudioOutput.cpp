/*
 * Writes each device request into a log that belongs to the caller, and hands out frames on demand
 * through pull. A refused open is logged too but leaves the source unset, so pull then yields
 * silence.
 */
#include "audio/AudioOutput.h"

#include <cstring>

namespace kv {

int RecordingAudioOutput::open(int32_t sampleRate, uint32_t bufferFrames, AudioRenderSource* source)
{
    m_log->calls.push_back("open " + std::to_string(sampleRate) + " " + std::to_string(bufferFrames));
    if (m_openResult != 0) {
        return m_openResult;
    }
    m_source = source;
    m_log->sampleRate = sampleRate;
    m_log->open = true;
    return 0;
}

void RecordingAudioOutput::close()
{
    m_log->calls.push_back("close");
    m_log->open = false;
    m_source = nullptr;
}

void RecordingAudioOutput::setPaused(bool paused)
{
    m_log->calls.push_back(paused ? "pause" : "resume");
    m_log->paused = paused;
}

void RecordingAudioOutput::poll()
{
    ++m_log->polls;
}

void RecordingAudioOutput::pull(float* out, uint32_t frames)
{
    // Silence is written out in full, because the caller's buffer may hold old samples.
    if (m_source == nullptr || m_log->paused) {
        std::memset(out, 0, sizeof(float) * 2 * frames);
        return;
    }
    m_source->renderAudio(out, frames);
}

} // namespace kv
