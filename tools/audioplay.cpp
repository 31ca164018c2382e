// kv_audioplay [--wav OUT.wav] [--packs DIR] INDEX [SECONDS]
// Plays one entry of the sound table from the built packs, for listening:
// through SDL (SDL_AUDIODRIVER and SDL_DISKAUDIOFILE apply), or mixed
// offline into a 48 kHz 16-bit stereo WAV file with --wav. Entry 172 plays
// as menu music, 173 as battle music with its four parameters raised over
// the run, 0-3 as the ambience of their world; the rest as effects, again
// every second.
#include "audio/Audio.h"
#include "audio/AudioEngine.h"
#include "audio/AudioHost.h"
#include "audio/AudioMusic.h"
#include "audio/sdl/SdlAudioHost.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "tools/lib/ToolBytes.h"
#include "tools/lib/ToolFiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Opens the data pack, starts one sound table entry and drives the audio system for a fixed number
// of 1/60 second steps. Each step may restart the entry, sets the battle music parameters and
// updates the audio. Then it either sleeps, so that the SDL device plays in real time, or pulls
// one block of samples from the engine. The blocks are joined and become the WAV file after the
// audio has shut down.
const char* kvDefaultDataDirectory();

namespace {

// The ambience slot's world and an arena of it.
int32_t audioPlayArenaOf(int32_t slot)
{
    // The result is the world number times four: if the slot belongs to world 2, the arena
    // returned is 8. A slot that matches no world gives -1.
    for (int32_t world = 0; world < kv::AudioMusic::WORLDS; ++world) {
        if (kv::AudioMusic::ambienceSlot(world) == slot) {
            return world * 4;
        }
    }
    return -1;
}

void audioPlayStart(int32_t index)
{
    if (index == kv::AudioMusic::MENU_MUSIC) {
        kv::AudioMusic::playMusic(index);
    } else if (index == kv::AudioMusic::BATTLE_MUSIC) {
        kv::AudioMusic::startBattleMusic();
    } else if (index >= 0 && index < kv::AudioMusic::WORLDS) {
        kv::AudioMusic::setWorld(audioPlayArenaOf(index));
    } else {
        kv::Audio::playSfx(index);
    }
}

// Expects interleaved left and right samples, two bytes each in the output. One block of 1600
// floats gives 3200 data bytes and a RIFF size of 3236, as the 36 counts the header bytes after
// that size field.
std::vector<uint8_t> audioPlayWav(const std::vector<float>& stereo)
{
    std::vector<uint8_t> out;
    const uint32_t bytes = static_cast<uint32_t>(stereo.size() * 2);
    // Copies exactly four characters, so "fmt " needs its trailing space.
    auto text = [&out](const char* s) { out.insert(out.end(), s, s + 4); };
    auto u16 = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    text("RIFF");
    kv::appendLittleU32(out, 36 + bytes);
    text("WAVE");
    text("fmt ");
    kv::appendLittleU32(out, 16);
    u16(1);
    u16(2);
    kv::appendLittleU32(out, 48000);
    kv::appendLittleU32(out, 48000 * 4);
    u16(4);
    u16(16);
    text("data");
    kv::appendLittleU32(out, bytes);
    for (float f : stereo) {
        // Clamping comes first, because a mix above full scale would wrap round in 16 bits. 1.0
        // becomes 32767 and -1.0 becomes -32767.
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f))));
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::string wav;
    std::string packs = kvDefaultDataDirectory();
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--wav") == 0 && i + 1 < argc) {
            wav = argv[++i];
        } else if (std::strcmp(argv[i], "--packs") == 0 && i + 1 < argc) {
            packs = argv[++i];
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (rest.empty() || rest.size() > 2) {
        std::fprintf(stderr, "usage: kv_audioplay [--wav OUT.wav] [--packs DIR] INDEX [SECONDS]\n");
        return 2;
    }
    const int32_t index = std::atoi(rest[0].c_str());
    const float seconds = rest.size() > 1 ? std::clamp(static_cast<float>(std::atof(rest[1].c_str())), 0.1f, 600.0f) : 3.0f;

    f::File::setBundleDirectory(packs.c_str());
    if (f::ResourcePack::open("data.bin", f::ResourcePack::SlotData) != 0) {
        std::fprintf(stderr, "kv_audioplay: no data.bin in %s\n", packs.c_str());
        return 1;
    }
    kv::NullAudioHost offline;
    kv::SdlAudioHost device;
    // The cast gives both branches a common pointer type. Both hosts are locals of main, so they
    // outlive the shutdown below.
    kv::Audio::setHost(wav.empty() ? static_cast<kv::AudioHost*>(&device) : &offline);
    kv::Audio::init();
    if (kv::Audio::engine() == nullptr || kv::Audio::event(index) == nullptr) {
        std::fprintf(stderr, "kv_audioplay: no sound engine or no entry %d\n", index);
        return 1;
    }
    std::printf("%d: %s (%s)\n", index, kv::Audio::event(index)->path.c_str(),
                kv::Audio::engine()->output()->driverName().c_str());

    std::vector<float> captured;
    const int frames = static_cast<int>(seconds * 60.0f);
    for (int frame = 0; frame < frames; ++frame) {
        // Music and ambience start once, on frame 0. Effects start again on frames 60, 120 and so
        // on.
        if (frame == 0 || (frame % 60 == 0 && index != kv::AudioMusic::MENU_MUSIC &&
                           index != kv::AudioMusic::BATTLE_MUSIC && index >= kv::AudioMusic::WORLDS)) {
            audioPlayStart(index);
        }
        const float t = static_cast<float>(frame) / static_cast<float>(frames);
        // The parameters rise one after another, each over a quarter of the run. At t = 0.375 they
        // are 1, 0.5, 0 and 0.
        kv::AudioMusic::setBattleMusicParams(std::min(1.0f, 4.0f * t), std::min(1.0f, std::max(0.0f, 4.0f * t - 1.0f)),
                                             std::min(1.0f, std::max(0.0f, 4.0f * t - 2.0f)),
                                             std::min(1.0f, std::max(0.0f, 4.0f * t - 3.0f)));
        kv::Audio::update();
        if (wav.empty()) {
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        } else {
            // 800 frames at 48 kHz last 1/60 second, so 180 steps give exactly 3 seconds.
            std::vector<float> block(800 * 2);
            kv::Audio::engine()->renderAudio(block.data(), 800);
            captured.insert(captured.end(), block.begin(), block.end());
        }
    }
    kv::Audio::shutdown();
    kv::Audio::setHost(nullptr);
    if (!wav.empty() && !kv::writeToolOutput("kv_audioplay", wav.c_str(), audioPlayWav(captured))) {
        return 1;
    }
    return 0;
}
