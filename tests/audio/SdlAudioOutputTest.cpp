// The SDL device: SDL's "dummy" and "disk" drivers open at 48 kHz float
// stereo without a sound card, an unknown driver falls back on "dummy", and
// a run on "disk" captures what the mixer played.
#include "AudioTestSupport.h"

#include "audio/AudioResult.h"
#include "audio/sdl/SdlAudioHost.h"
#include "audio/sdl/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {

using namespace audiotest;

// Plays silence and counts the frames asked for. The counter is atomic because the device's thread
// adds to it while the test thread reads it.
class CountingSource : public kv::AudioRenderSource {
public:
    void renderAudio(float* out, uint32_t frames) override
    {
        for (uint32_t i = 0; i < frames * 2; ++i) {
            out[i] = 0.0f;
        }
        // Counts frames, not floats: a pull of 256 frames writes 512 floats.
        pulled += frames;
    }
    std::atomic<uint64_t> pulled{0};
};

// Polls every 5 ms for about 10 s at most. The condition is tested before the deadline, so one
// that already holds returns at once, and the steady clock keeps a change of system time from
// altering the wait.
bool waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(SdlAudioDevice, DriversOpenAndPull)
{
    struct DriverCase {
        const char* driver;
        const char* expected;
        bool fellBack;
    };
    const DriverCase cases[] = {
        {"dummy", "dummy", false},
        {"no-such-driver", "dummy", true},
    };
    for (const DriverCase& c : cases) {
        // Declared before the output, so it is destroyed after it: the device thread must not call
        // into a source that is gone, even when an ASSERT leaves the test early.
        CountingSource source;
        kv::SdlAudioOutput output(c.driver);
        ASSERT_EQ(output.open(48000, 256, &source), kv::AudioOk) << c.driver;
        EXPECT_EQ(output.driverName(), c.expected) << c.driver;
        EXPECT_EQ(output.fellBack(), c.fellBack) << c.driver;
        EXPECT_TRUE(waitFor([&source] { return source.pulled.load() > 0; })) << c.driver << ": the device pulls frames";
        output.setPaused(true);
        output.poll(); // a paused device is not mistaken for a lost one
        EXPECT_NE(output.deviceId(), 0u);
        output.setPaused(false);
        // The id is taken after resuming, so the next poll is compared with the running device.
        const uint32_t device = output.deviceId();
        output.poll(); // a healthy device is kept
        EXPECT_EQ(output.deviceId(), device);
        output.close();
        EXPECT_EQ(output.deviceId(), 0u);
    }
}

TEST(SdlAudioDevice, DefaultDeviceOrDummyAlwaysOpens)
{
    CountingSource source;
    // No driver is named, and the test does not check which one opened, since that depends on the
    // machine.
    kv::SdlAudioOutput output;
    ASSERT_EQ(output.open(48000, 256, &source), kv::AudioOk);
    EXPECT_TRUE(waitFor([&source] { return source.pulled.load() > 0; }));
}

TEST(SdlAudioDevice, DiskDriverCapturesTheMix)
{
    // The process id in the name keeps test runs in parallel from writing to the same file. SDL's
    // disk driver takes the path from the environment, so the variable is set before the engine
    // opens the device.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("kv_audio_capture_" + std::to_string(::getpid()) + ".raw")).string();
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        kv::AudioEngine engine;
        ASSERT_EQ(engine.initialize(16, std::make_unique<kv::SdlAudioOutput>("disk")), kv::AudioOk);
        ASSERT_EQ(engine.output()->driverName(), "disk");
        // One looping 1 kHz sine at amplitude 0.5.
        const packtest::Bytes bytes = sineBankWriter("event:/tone", 1000.0f, 0.1f, true).build();
        // The bank's bytes with a read position, standing in for an open file. The object serves
        // as its own handle, so closing has nothing to free.
        struct Memory {
            const packtest::Bytes* bytes;
            uint32_t at;
        } memory{&bytes, 0};
        const kv::AudioFileCallbacks callbacks{
            [](const char*, uint32_t* size, void** handle, void* user) {
                *size = static_cast<uint32_t>(static_cast<Memory*>(user)->bytes->size());
                *handle = user;
                return 0;
            },
            [](void*, void*) { return 0; },
            [](void* handle, void* buffer, uint32_t length, uint32_t* read, void*) {
                Memory* m = static_cast<Memory*>(handle);
                // Cuts the request to what is left, so a read at the end copies 0 bytes and still
                // reports success.
                const uint32_t n = std::min<uint32_t>(length, static_cast<uint32_t>(m->bytes->size()) - m->at);
                std::memcpy(buffer, m->bytes->data() + m->at, n);
                m->at += n;
                *read = n;
                return 0;
            },
            [](void* handle, uint32_t position, void*) {
                static_cast<Memory*>(handle)->at = position;
                return 0;
            },
        };
        uint32_t bank = 0;
        ASSERT_EQ(engine.loadBank(callbacks, &memory, bank), kv::AudioOk);
        uint32_t event = 0;
        ASSERT_EQ(engine.getEvent("event:/tone", event), kv::AudioOk);
        uint32_t instance = 0;
        ASSERT_EQ(engine.createInstance(event, kv::AudioCategory::Sfx, instance), kv::AudioOk);
        ASSERT_EQ(engine.start(instance), kv::AudioOk);
        // 0.2 s of 48 kHz float stereo.
        EXPECT_TRUE(waitFor([&file] {
            std::error_code error;
            return std::filesystem::file_size(file, error) >= 48000u * 8u / 5u;
        }));
        // The engine lets go of the device before the file is read and removed below.
        engine.release();
    }
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::ifstream in(file, std::ios::binary);
    // A fifth of a second is 9600 frames, or 19200 floats and 76800 bytes. The vector starts at
    // zero, so an empty file would give a peak of 0 and fail.
    std::vector<float> captured(48000 / 5 * 2);
    in.read(reinterpret_cast<char*>(captured.data()), static_cast<std::streamsize>(captured.size() * sizeof(float)));
    std::filesystem::remove(file);
    // At 48 samples a period the 0.1 s sample holds 100 whole periods, so it loops without a jump
    // and its crest falls exactly on a sample.
    EXPECT_NEAR(peak(captured), 0.5f, 0.02f) << "the tone reached the file as 32-bit float";
}

// The game's calls while SDL's thread mixes: plays, stops, world banks
// unloaded and loaded under playing ambience, pause and resume.
TEST(SdlAudioDevice, GameCallsWhileTheDeviceMixes)
{
    // Declared first so that it outlives the audio layer using its address. AudioSession would
    // install its recording host instead, so the start and stop steps are written out here.
    kv::SdlAudioHost host("dummy");
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    f::ResourcePack::open("data.bin", f::ResourcePack::SlotData);
    kv::AudioMusic::forget();
    kv::Audio::setHost(&host);
    kv::Audio::init();
    ASSERT_NE(kv::Audio::engine(), nullptr);
    EXPECT_EQ(kv::Audio::engine()->output()->driverName(), "dummy");
    kv::AudioMusic::playMusic(172);
    kv::AudioMusic::startBattleMusic();
    kv::SoundHandle held;
    // The loop has no expectations of its own: the test is that 150 passes of mixed calls and the
    // shutdown finish while the device thread runs. The world changes every 10 passes, running
    // from 0 to 11 and then 0 to 2.
    for (int i = 0; i < 150; ++i) {
        kv::AudioMusic::setWorld((i / 10) % 12);
        // Stays within 4 to 418. As 37 and 415 share no factor, the 150 passes pick 150 different
        // indices; pass 12 gives 4 + 444 % 415 = 33.
        kv::Audio::playSfx(4 + (i * 37) % 415);
        kv::AudioDefs::playCollision(i % 9, (i / 3) % 9, 30.0f);
        // Five object ids take turns, and each meets a different sound on its next turn: id 0 gets
        // 0, 5, 10 and so on up to 25.
        kv::AudioDefs::updateLoopSound(static_cast<uint64_t>(i % 5), i % 30, true, 1.0f);
        if (i % 7 == 0) {
            // On pass 0 this stops a handle that no play has filled yet; later passes stop the one
            // started seven passes before.
            kv::Audio::stopEvent(held);
            held = kv::Audio::playSfx(185);
        }
        // Pauses at passes 25, 75 and 125 and resumes five passes later, with the other calls
        // going on in between.
        if (i % 50 == 25) {
            kv::Audio::pause();
        } else if (i % 50 == 30) {
            kv::Audio::resume();
        }
        kv::AudioMusic::setBattleMusicParams(i % 2, 0.5f, 0.25f, i % 3 == 0);
        kv::Audio::update();
        // Gives the device thread time to mix between passes, so the calls fall between and during
        // its pulls.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kv::AudioDefs::stopAllObjectSounds();
    kv::Audio::shutdown();
    kv::Audio::setHost(nullptr);
    kv::AudioMusic::forget();
    f::ResourcePack::close(f::ResourcePack::SlotData);
    f::File::setBundleDirectory(nullptr);
}

} // namespace
