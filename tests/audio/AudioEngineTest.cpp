// The engine's banks and handles: ids go stale with what they name, the
// bank table has a bound, and the file callbacks' failures come back as
// their codes.
#include "AudioTestSupport.h"

#include "audio/AudioResult.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace audiotest;

// Bank bytes served by the engine's file callbacks, with faults on demand.
struct EngineMemoryFile {
    // The contents served to the engine. Tests set these fields before loading, and the same
    // object can be loaded again because a successful open rewinds it.
    packtest::Bytes bytes;
    // Read position shared by the callbacks: open sets it to 0, read moves it forward and seek
    // places it. It stays within 0 to bytes.size(), which the subtraction in read depends on.
    uint32_t at = 0;
    // Any value other than 0 is handed back as the result of open.
    int openResult = 0;
    uint32_t claimedSize = 0; // 0: the real size
    bool readStops = false;

    // Builds the table in the order open, close, read, seek. The lambdas capture nothing, so the
    // object reaches open through the user pointer, and open passes it on as the handle that read
    // and seek cast back. The object must therefore stay alive for as long as the engine may call
    // these functions.
    static kv::AudioFileCallbacks callbacks()
    {
        return {
            [](const char*, uint32_t* size, void** handle, void* user) {
                EngineMemoryFile* f = static_cast<EngineMemoryFile*>(user);
                // A failing open returns before size and handle are written, so the caller gets
                // the code and no outputs.
                if (f->openResult != 0) {
                    return f->openResult;
                }
                f->at = 0;
                *size = f->claimedSize != 0 ? f->claimedSize : static_cast<uint32_t>(f->bytes.size());
                *handle = f;
                return 0;
            },
            [](void*, void*) { return 0; },
            [](void* handle, void* buffer, uint32_t length, uint32_t* read, void*) {
                EngineMemoryFile* f = static_cast<EngineMemoryFile*>(handle);
                const uint32_t left = static_cast<uint32_t>(f->bytes.size()) - f->at;
                // Running out of data is not an error here: the call still returns 0 and only the
                // count tells. With 10 bytes left and 32 requested, n is 10, and the next read
                // gives 0. With readStops set the count is 0 from the first read.
                const uint32_t n = f->readStops ? 0 : std::min(length, left);
                std::memcpy(buffer, f->bytes.data() + f->at, n);
                f->at += n;
                *read = n;
                return 0;
            },
            [](void* handle, uint32_t position, void*) {
                EngineMemoryFile* f = static_cast<EngineMemoryFile*>(handle);
                // A position equal to the size is accepted and makes the next read return 0 bytes.
                // One past it is refused, which keeps the unsigned subtraction in read from
                // wrapping.
                if (position > f->bytes.size()) {
                    return static_cast<int>(kv::AudioFileEof);
                }
                f->at = position;
                return 0;
            },
        };
    }
};

// Follows one bank through load, play and unload, then tries each kind of id it handed out: bank,
// event and instance.
TEST(AudioEngineBanks, UnloadedBankLeavesOnlyStaleIds)
{
    kv::AudioEngine engine;
    ASSERT_EQ(engine.initialize(16, nullptr), kv::AudioOk);
    EngineMemoryFile file;
    file.bytes = sineBankWriter("event:/tone", 440.0f, 0.5f, true).build();
    uint32_t bank = 0;
    ASSERT_EQ(engine.loadBank(EngineMemoryFile::callbacks(), &file, bank), kv::AudioOk);
    uint32_t event = 0;
    ASSERT_EQ(engine.getEvent("event:/tone", event), kv::AudioOk);
    uint32_t instance = 0;
    ASSERT_EQ(engine.createInstance(event, kv::AudioCategory::Ambience, instance), kv::AudioOk)
        << "sample data comes in on first use";
    ASSERT_EQ(engine.start(instance), kv::AudioOk);
    // Two floats per frame, so 1000 frames need 2000 values.
    std::vector<float> out(2000);
    engine.renderAudio(out.data(), 1000);
    // The sine has amplitude 0.5, and 1000 frames hold about nine periods of 440 Hz, so the peak
    // comes close to 0.5.
    EXPECT_GT(peak(out), 0.4f);

    ASSERT_EQ(engine.unloadBank(bank), kv::AudioOk);
    engine.renderAudio(out.data(), 1000);
    EXPECT_EQ(peak(out), 0.0f) << "its voices end with it";
    kv::AudioPlaybackState state;
    // The instance id outlives its bank far enough to report that it has stopped, while calls that
    // need the event behind it, such as setParameter, get the invalid handle code.
    EXPECT_EQ(engine.getPlaybackState(instance, state), kv::AudioOk);
    EXPECT_EQ(state, kv::AudioStopped);
    EXPECT_EQ(engine.setParameter(instance, "impact", 1.0f), kv::AudioErrInvalidHandle);
    EXPECT_EQ(engine.createInstance(event, kv::AudioCategory::Sfx, instance), kv::AudioErrInvalidHandle);
    EXPECT_EQ(engine.getEvent("event:/tone", event), kv::AudioErrEventNotFound);
    EXPECT_EQ(engine.unloadBank(bank), kv::AudioErrInvalidHandle);
    // Starts at -1, a value no real count has; the successful call further down has to replace it
    // with 1.
    int32_t count = -1;
    EXPECT_EQ(engine.getEventCount(bank, count), kv::AudioErrInvalidHandle);

    // The slot is reused with a new id; the old one still finds nothing.
    uint32_t again = 0;
    ASSERT_EQ(engine.loadBank(EngineMemoryFile::callbacks(), &file, again), kv::AudioOk);
    EXPECT_NE(again, bank);
    EXPECT_EQ(engine.getEventCount(bank, count), kv::AudioErrInvalidHandle);
    EXPECT_EQ(engine.getEventCount(again, count), kv::AudioOk);
    EXPECT_EQ(count, 1);
}

TEST(AudioEngineBanks, LoadFailuresKeepTheirCodes)
{
    // Each setup is a lambda without captures, so it converts to a plain function pointer and can
    // sit in a constant table.
    struct LoadCase {
        const char* name;
        void (*setup)(EngineMemoryFile&);
        int expected;
    };
    // Only the first case fails inside a callback. In the next two the callbacks report success
    // but the data ends before the claimed size, for instance 10 bytes early, and the engine has
    // to turn that into a read error. The fourth only claims 65 MiB, one above the limit, without
    // holding that much.
    const LoadCase cases[] = {
        {"absent", [](EngineMemoryFile& f) { f.openResult = kv::AudioFileNotFound; }, kv::AudioFileNotFound},
        {"reads stop", [](EngineMemoryFile& f) { f.readStops = true; }, kv::AudioErrFileRead},
        {"claims more than it has", [](EngineMemoryFile& f) { f.claimedSize = static_cast<uint32_t>(f.bytes.size()) + 10; },
         kv::AudioErrFileRead},
        {"beyond 64 MiB", [](EngineMemoryFile& f) { f.claimedSize = 65u * 1024 * 1024; }, kv::AudioErrTooLarge},
        {"not a bank", [](EngineMemoryFile& f) { f.bytes = textBytes("hello"); }, kv::AudioErrBankMagic},
    };
    kv::AudioEngine engine;
    ASSERT_EQ(engine.initialize(16, nullptr), kv::AudioOk);
    for (const LoadCase& c : cases) {
        EngineMemoryFile file;
        file.bytes = sineBankWriter("event:/tone", 440.0f, 0.05f, false).build();
        c.setup(file);
        // Preset to 99 so that the check for 0 proves a failed load writes the output instead of
        // leaving it alone.
        uint32_t bank = 99;
        EXPECT_EQ(engine.loadBank(EngineMemoryFile::callbacks(), &file, bank), c.expected) << c.name;
        EXPECT_EQ(bank, 0u) << c.name;
    }
    EXPECT_FALSE(engine.lastBankError().empty()) << "the reader's reason for the last one";
}

TEST(AudioEngineBanks, BankTableAndStateRules)
{
    kv::AudioEngine engine;
    EngineMemoryFile file;
    // A bank without events is enough here, because the table counts banks and not what they
    // contain.
    file.bytes = kv::AudioBankWriter().build();
    uint32_t bank = 0;
    EXPECT_EQ(engine.loadBank(EngineMemoryFile::callbacks(), &file, bank), kv::AudioErrNotInitialized);
    // The format is set before initialize: 44100 is refused, while 0 is accepted.
    EXPECT_EQ(engine.setSoftwareFormat(44100), kv::AudioErrInvalidParam);
    EXPECT_EQ(engine.setSoftwareFormat(0), kv::AudioOk);
    ASSERT_EQ(engine.initialize(16, nullptr), kv::AudioOk);
    EXPECT_EQ(engine.initialize(16, nullptr), kv::AudioErrInvalidParam);
    // The same file is loaded each time and every load takes a slot of its own, so the loop fills
    // the table exactly and the load after it is the first one too many.
    for (uint32_t i = 0; i < kv::AudioEngine::MAX_BANKS; ++i) {
        ASSERT_EQ(engine.loadBank(EngineMemoryFile::callbacks(), &file, bank), kv::AudioOk) << i;
    }
    EXPECT_EQ(engine.loadBank(EngineMemoryFile::callbacks(), &file, bank), kv::AudioErrBankFull);
    uint32_t bus = 0;
    EXPECT_EQ(engine.getBus("bus:/", bus), kv::AudioOk);
    // An unknown bus shares the code of an unknown event.
    EXPECT_EQ(engine.getBus("bus:/music", bus), kv::AudioErrEventNotFound);
    EXPECT_EQ(engine.release(), kv::AudioOk);
    // After release no engine is current, so the static call below has to answer with a code
    // instead of reaching for an instance.
    EXPECT_EQ(kv::AudioEngine::current(), nullptr);
    EXPECT_EQ(kv::AudioEngine::setEventParameter(1, "Stretch", 1.0f), kv::AudioErrNotInitialized);
}

} // namespace
