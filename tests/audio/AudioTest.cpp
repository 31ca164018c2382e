// The sound layer on the generated banks and on damaged ones: table, rate
// limit, switches, pause and resume, failures and their reports.
#include "AudioTestSupport.h"

#include "audio/AudioResult.h"

#include <gtest/gtest.h>

namespace {

using namespace audiotest;

// Recognizes what a refused play returns. Testing the index as well as the instance sets it apart
// from a handle cleared by stopEvent, which has instance 0 but index 0.
bool isEmptyHandle(const kv::SoundHandle& handle)
{
    return handle.instance == 0 && handle.index == -1;
}

TEST(AudioLayer, GeneratedTableResolvesEveryEventOfTheLoadedBanks)
{
    AudioSession session;
    ASSERT_NE(kv::Audio::engine(), nullptr);
    // Walks the whole table: every entry must have a path, but only those whose bank is loaded may
    // have a description.
    for (int32_t i = 0; i < kv::Audio::EVENT_COUNT; ++i) {
        const kv::AudioEvent* entry = kv::Audio::event(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(entry->path.empty()) << i;
        // The four ambience slots come from the world banks, loaded later.
        EXPECT_EQ(entry->description != 0, i >= 4) << i << " " << entry->path;
    }
    EXPECT_EQ(kv::Audio::bank(kv::Audio::BankMaster)->path, "/MasterBank.bank");
    EXPECT_NE(kv::Audio::bank(kv::Audio::BankStrings)->bank, 0u);
    EXPECT_EQ(kv::Audio::bank(kv::Audio::BankWorld)->bank, 0u) << "no world until one is selected";
    EXPECT_EQ(session.host.log.sampleRate, 48000);
    EXPECT_EQ(kv::Audio::engine()->mixer().channelLimit(), 16u);
}

TEST(AudioLayer, ChannelCountFollowsThePerformanceTier)
{
    const uint32_t expected[] = {16, 48, 64};
    for (int32_t tier = 0; tier < 3; ++tier) {
        // A fresh session for each tier, because the tier is given when the session is built.
        AudioSession session("", tier);
        ASSERT_NE(kv::Audio::engine(), nullptr);
        EXPECT_EQ(kv::Audio::engine()->mixer().channelLimit(), expected[tier]) << tier;
    }
}

TEST(AudioLayer, EachEventStartsAtMostOncePerThirtiethOfASecond)
{
    AudioSession session;
    // The limit runs on the layer's own clock, which moves only when the session advances frames,
    // so calls made in a row count as the same moment.
    const kv::SoundHandle first = kv::Audio::playSfx(168);
    EXPECT_NE(first.instance, 0u);
    EXPECT_EQ(first.index, 168);
    EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(168))) << "same frame";
    EXPECT_NE(kv::Audio::playSfx(167).instance, 0u) << "the limit is per event";
    session.frame(); // 1/60 s
    EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(168)));
    // Three frames have now passed since the first play, 3/60 s, clearly more than 1/30 s. Two
    // frames would sit right on the limit, where rounding could decide.
    session.frame(2);
    EXPECT_NE(kv::Audio::playSfx(168).instance, 0u);
    // Only started sounds are logged: 168, 167 and 168 again. The two refused calls leave no
    // entry.
    ASSERT_EQ(session.plays.plays.size(), 3u);
}

TEST(AudioLayer, PauseHoldsTheClockAndTheDevice)
{
    AudioSession session;
    // Moves the clock off zero, so that a pause which reset it would not go unnoticed.
    session.frame(3);
    ASSERT_NE(kv::Audio::playSfx(187).instance, 0u);
    const float clock = kv::Audio::clock();
    kv::Audio::pause();
    EXPECT_TRUE(kv::Audio::isSuspended());
    EXPECT_TRUE(session.host.log.paused);
    session.frame(600); // ten seconds away
    // Compared exactly, because a held clock must not change at all.
    EXPECT_EQ(kv::Audio::clock(), clock);
    EXPECT_EQ(peak(session.mix(1000)), 0.0f) << "a suspended mixer is silent";
    kv::Audio::resume();
    EXPECT_FALSE(session.host.log.paused);
    EXPECT_GT(peak(session.mix(1000)), 0.05f) << "the sound goes on after resume";
    // The ten seconds away do not count towards the limit: the clock stood still, so the last
    // start is still at the current time.
    EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(187))) << "still inside its 1/30 s";
    session.frame(3);
    EXPECT_NE(kv::Audio::playSfx(187).instance, 0u);
}

TEST(AudioLayer, SwitchesGateEachKind)
{
    AudioSession session;
    // The setting is changed after the session started and takes effect at the next play, without
    // a frame in between.
    session.settings.sfx = 0.0f;
    EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(168)));
    EXPECT_NE(kv::Audio::playMusicEvent(172).instance, 0u);
    // Choosing a world is enough to start its ambience; no separate play call is made.
    kv::AudioMusic::setWorld(0);
    EXPECT_NE(kv::AudioMusic::ambience().instance, 0u);
    session.settings.music = 0.0f;
    session.settings.ambience = 0.0f;
    // Three frames clear the rate limit, so the refusals that follow can come only from the
    // switches.
    session.frame(3);
    EXPECT_TRUE(isEmptyHandle(kv::Audio::playMusicEvent(173)));
    EXPECT_TRUE(isEmptyHandle(kv::Audio::playAmbientEvent(1)));
    session.settings.sfx = 1.0f;
    // Turning the switch back on works at once, with no restart of the layer.
    EXPECT_NE(kv::Audio::playSfx(168).instance, 0u);
}

TEST(AudioLayer, StopEventFadesAndClearsTheHandle)
{
    AudioSession session;
    kv::SoundHandle music = kv::Audio::playMusicEvent(172);
    ASSERT_NE(music.instance, 0u);
    EXPECT_GT(peak(session.mix(4800)), 0.05f);
    kv::Audio::stopEvent(music);
    EXPECT_EQ(music.instance, 0u);
    // A stopped handle gets index 0 and not the -1 of a refused play.
    EXPECT_EQ(music.index, 0);
    // Renders exactly the length of the fade, so the next block must be completely silent.
    session.mix(kv::AudioMixer::FADE_FRAMES);
    EXPECT_EQ(peak(session.mix(1000)), 0.0f);
    // A handle whose sound is gone only loses its instance.
    kv::SoundHandle gone{music.instance + 0x100, 55};
    // music.instance is already 0 here, so this handle holds id 0x100, which names no living
    // sound. Its index of 55 has to survive, while a real stop sets the index to 0.
    kv::Audio::stopEvent(gone);
    EXPECT_EQ(gone.instance, 0u);
    EXPECT_EQ(gone.index, 55);
}

// Collects the ids in the order they are reported, so a test can check both which sounds ended and
// how often each was reported.
class RecordingStops : public kv::AudioStopListener {
public:
    void onSoundStopped(uint32_t instance) override { stopped.push_back(instance); }
    std::vector<uint32_t> stopped;
};

TEST(AudioLayer, StopListenerHearsTheEndOnTheMainThread)
{
    AudioSession session;
    RecordingStops listener;
    const kv::SoundHandle click = kv::Audio::playSfx(168, kv::AudioPosition{1.0f, 2.0f, 3.0f}, &listener);
    ASSERT_NE(click.instance, 0u);
    float at[3] = {};
    // The engine is asked for the position directly, which shows that it travelled from playSfx
    // down to the instance.
    ASSERT_EQ(kv::Audio::engine()->get3DAttributes(click.instance, at), kv::AudioOk);
    EXPECT_EQ(at[2], 3.0f) << "the position is kept";
    // One second of mixing plays the click to its end. The end is only noted there; the listener
    // is called from the next frame on the main thread.
    session.mix(48000);
    EXPECT_TRUE(listener.stopped.empty()) << "not from the mixing thread";
    session.frame();
    ASSERT_EQ(listener.stopped.size(), 1u);
    EXPECT_EQ(listener.stopped[0], click.instance);
    // A second frame must not report the same end again.
    session.frame();
    EXPECT_EQ(listener.stopped.size(), 1u);
}

TEST(AudioLayer, IndicesOutsideTheTableAreRefusedAndReported)
{
    AudioSession session;
    ErrorLog errors;
    // Two calls for each of three indices give the six reports expected below. 419 is the first
    // index past the table, whose last is 418.
    for (int32_t index : {-1, 419, 100000}) {
        EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(index))) << index;
        kv::Audio::registerEvent(index, "event:/ui/button_click");
    }
    EXPECT_EQ(errors.count("outside the sound table"), 6);
    EXPECT_EQ(kv::Audio::event(419), nullptr);
}

TEST(AudioLayer, CheckResultFormatsOurCodes)
{
    ErrorLog errors;
    // The return value is only 0 or 1, telling whether the call failed. The code itself goes into
    // the text, together with the source name and line passed in.
    EXPECT_EQ(kv::Audio::checkResult(kv::AudioOk, "src/audio/Audio", 10), 0);
    EXPECT_TRUE(errors.texts.empty());
    EXPECT_EQ(kv::Audio::checkResult(kv::AudioFileNotFound, "src/audio/AudioFile", 42), 1);
    EXPECT_STREQ(kv::Audio::lastCheckText(), "src/audio/AudioFile(42): audio error 18 - The file was not found.");
    // A code without a known text still counts as a failure and keeps its number in the message.
    EXPECT_EQ(kv::Audio::checkResult(500, "x", 1), 1);
    EXPECT_STREQ(kv::Audio::lastCheckText(), "x(1): audio error 500 - Unknown error.");
    // Two failures, two reports; the successful check added none.
    ASSERT_EQ(errors.texts.size(), 2u);
}

// A private audio.bin and data.bin.
class AudioFixturePacks {
public:
    // With withAudio false no audio.bin is written, while the event table still is, so the missing
    // pack is the only fault. The tests declare this object before the session, which therefore
    // ends first, while the directory still exists.
    AudioFixturePacks(const std::map<std::string, packtest::Bytes>& banks, const std::string& events, bool withAudio = true)
    {
        if (withAudio) {
            dir.write("audio.bin", packOf(banks));
        }
        dir.write("data.bin", packOf({{"/gen/audio/Audio.json", textBytes(events)}}));
    }
    packtest::PackDir dir;
};

// A small working set with one event each in the master, menus and common banks and an empty
// strings bank. Tests replace single entries to damage one bank and keep the rest intact. There
// are no world banks.
std::map<std::string, packtest::Bytes> fixtureBanks()
{
    return {
        {"/MasterBank.bank", sineBankWriter("event:/a", 1000.0f, 0.2f, false).build()},
        {"/MasterBank.strings.bank", kv::AudioBankWriter().build()},
        {"/Menus.bank", sineBankWriter("event:/b", 500.0f, 0.2f, false).build()},
        {"/Common.bank", sineBankWriter("event:/c", 250.0f, 0.2f, false).build()},
    };
}

TEST(AudioLayerData, ShortTableLeavesTheRestEmpty)
{
    // Three entries for a table of 419: two resolve, and the third names an event that no bank
    // contains.
    AudioFixturePacks packs(fixtureBanks(), eventsJson({"event:/a", "event:/b", "event:/unknown"}));
    ErrorLog errors;
    AudioSession session(packs.dir.bundle());
    EXPECT_NE(kv::Audio::playSfx(0).instance, 0u);
    EXPECT_NE(kv::Audio::playSfx(1).instance, 0u);
    // Drops the reports made during start, so that what follows comes from the play alone.
    errors.texts.clear();
    EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(2)));
    EXPECT_TRUE(errors.contains("event:/unknown")) << "an unknown path reports itself";
    errors.texts.clear();
    // 300 is inside the table but beyond the three entries. Unlike an index outside the table, it
    // reaches the event lookup, with an empty path.
    EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(300)));
    ASSERT_EQ(errors.texts.size(), 1u);
    EXPECT_EQ(errors.texts[0], "") << "a missing index reports its empty path";
}

TEST(AudioLayerData, BadTablesAreReported)
{
    // Each report is a piece of text that must appear in exactly one message.
    struct TableCase {
        const char* name;
        std::string text;
        const char* report;
        int played; // index that still plays, -1 none
    };
    // 425 entries are 6 more than the table's 419. Entry 0 names a real event, so the case also
    // shows that the entries that fit are still used.
    std::vector<std::string> long_(425, "event:/x");
    long_[0] = "event:/a";
    const TableCase cases[] = {
        {"not an array", "{\"Events\": {\"0\": \"event:/a\"}}", "is not an array", -1},
        {"no object", "[\"event:/a\"]", "is not an array", -1},
        {"non-string entry", "{\"Events\": [7, \"event:/b\"]}", "entry 0 is not a path", 1},
        {"unparsable", "{\"Events\": [", "/gen/audio/Audio.json", -1},
        {"longer than the table", eventsJson(long_), "6 entries beyond the sound table ignored", 0},
    };
    for (const TableCase& c : cases) {
        AudioFixturePacks packs(fixtureBanks(), c.text);
        ErrorLog errors;
        AudioSession session(packs.dir.bundle());
        EXPECT_EQ(errors.count(c.report), 1) << c.name;
        if (c.played >= 0) {
            EXPECT_NE(kv::Audio::playSfx(c.played).instance, 0u) << c.name;
        }
        // The last index is empty in each case: the short and broken tables do not reach it, and
        // the long one puts there a path that no bank has.
        EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(418))) << c.name;
    }
}

TEST(AudioLayerData, MissingAudioPackLeavesEveryPlayEmpty)
{
    AudioFixturePacks packs({}, eventsJson({"event:/a"}), false);
    ErrorLog errors;
    AudioSession session(packs.dir.bundle());
    EXPECT_TRUE(errors.contains("Cannot open audio.bin"));
    EXPECT_EQ(kv::Audio::engine(), nullptr);
    EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(0)));
    EXPECT_TRUE(isEmptyHandle(kv::Audio::playMusicEvent(0)));
    // Without an engine these calls, the frames and the pause have to pass without effect. The
    // empty play log at the end confirms that nothing was started.
    kv::AudioMusic::setWorld(3);
    kv::AudioMusic::playMusic(172);
    kv::AudioDefs::playCollision(0, 7, 100.0f);
    kv::AudioDefs::updateLoopSound(1, 0, true, 1.0f);
    session.frame(10);
    kv::Audio::pause();
    EXPECT_FALSE(kv::Audio::isSuspended()) << "nothing to suspend";
    EXPECT_TRUE(session.plays.plays.empty());
}

TEST(AudioLayerData, DeviceThatCannotOpenLeavesNoEngine)
{
    // Set up by hand and not through AudioSession, because the host has to be told to fail before
    // init opens the device.
    ErrorLog errors;
    kv::RecordingAudioHost host;
    host.openResult = kv::AudioErrDevice;
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    kv::Audio::setHost(&host);
    kv::Audio::init();
    EXPECT_EQ(kv::Audio::engine(), nullptr);
    EXPECT_TRUE(errors.contains("audio error 12"));
    EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(168)));
    // The layer is shut down before the host is detached, and the host is a local object, so the
    // pointer must be cleared before it goes out of scope. Resetting the bundle directory keeps
    // this test's data away from later ones.
    kv::Audio::shutdown();
    kv::Audio::setHost(nullptr);
    f::File::setBundleDirectory(nullptr);
}

TEST(AudioLayerData, CorruptBanksAreClearedAndPlayNothing)
{
    struct BankCase {
        const char* name;
        packtest::Bytes bytes;
        const char* report;
    };
    packtest::Bytes badMagic = sineBankWriter("event:/b", 500.0f, 0.2f, false).build();
    // Spoils a single byte of the magic and leaves the rest of the bank as it was.
    badMagic[1] = 'Z';
    packtest::Bytes cut = sineBankWriter("event:/b", 500.0f, 0.2f, false).build();
    // Half a bank still starts with a valid magic, so the fault is found later than in the first
    // case and has a code of its own.
    cut.resize(cut.size() / 2);
    // Here the bank itself is well formed and only its sample is bad: the text begins with the Ogg
    // page marker but holds no stream, so the failure comes at decoding.
    kv::AudioBankWriter badOgg;
    kv::AudioEventSpec event;
    event.path = "event:/b";
    event.layers.push_back(kv::AudioLayerSpec());
    badOgg.addSample(1, textBytes("OggS but not really"));
    badOgg.addEvent(event);
    const BankCase cases[] = {
        {"bad magic", badMagic, "audio error 4"},
        {"cut short", cut, "audio error 7"},
        {"undecodable OGG", badOgg.build(), "audio error 8"},
    };
    for (const BankCase& c : cases) {
        // Only the menus bank is replaced, so event:/b is lost while event:/a in the master bank
        // has to keep playing.
        std::map<std::string, packtest::Bytes> banks = fixtureBanks();
        banks["/Menus.bank"] = c.bytes;
        AudioFixturePacks packs(banks, eventsJson({"event:/a", "event:/b"}));
        ErrorLog errors;
        AudioSession session(packs.dir.bundle());
        EXPECT_TRUE(errors.contains(c.report)) << c.name;
        EXPECT_TRUE(errors.contains("/Menus.bank: ")) << c.name << ": the bank's own reason follows";
        EXPECT_EQ(kv::Audio::bank(kv::Audio::BankMenus)->bank, 0u) << c.name;
        // The entry loses its path as well as its id, not just one of them.
        EXPECT_EQ(kv::Audio::bank(kv::Audio::BankMenus)->path, "") << c.name;
        EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(1))) << c.name;
        EXPECT_NE(kv::Audio::playSfx(0).instance, 0u) << c.name << ": the other banks still play";
    }
}

TEST(AudioLayerData, DecodedSamplesBeyondThePackCeilingAreRefused)
{
    AudioFixturePacks packs(fixtureBanks(), eventsJson({"event:/a", "event:/b"}));
    // The ceiling is shared by the whole process, so it is saved here and put back at the end. The
    // checks in between are EXPECT, which do not leave the test early and skip that step.
    const uint32_t ceiling = f::ResourcePack::getInflateCeiling();
    // The 0.2 s banks are about 19 KB as files and 38 KB decoded.
    f::ResourcePack::setInflateCeiling(30000);
    ErrorLog errors;
    {
        // 30000 lies between the two sizes, so the files can be read and the refusal comes from
        // the decoded samples. The inner block ends the session before the old ceiling returns.
        AudioSession session(packs.dir.bundle());
        EXPECT_TRUE(errors.contains("audio error 9"));
        EXPECT_EQ(kv::Audio::bank(kv::Audio::BankMaster)->bank, 0u);
        EXPECT_TRUE(isEmptyHandle(kv::Audio::playSfx(0)));
    }
    f::ResourcePack::setInflateCeiling(ceiling);
}

TEST(AudioLayer, ShutdownStopsEverythingAndInitComesBack)
{
    {
        AudioSession session;
        kv::AudioMusic::setWorld(2);
        kv::AudioMusic::playMusic(172);
        kv::AudioDefs::updateLoopSound(9, 0, true, 0.5f);
        // Music, ambience and the loop sound are all started by now, so shutdown has several kinds
        // of voices to end.
        EXPECT_GT(kv::Audio::engine()->mixer().activeVoices(), 1u);
        // Shut down while paused, to show that the suspended state does not carry over into the
        // next start.
        kv::Audio::pause();
        kv::Audio::shutdown();
        EXPECT_EQ(kv::Audio::engine(), nullptr);
        EXPECT_FALSE(kv::Audio::isSuspended());
        EXPECT_EQ(kv::AudioDefs::loopSoundCount(), 0u);
        // Even a valid index gives null once the layer is down.
        EXPECT_EQ(kv::Audio::event(0), nullptr);
        EXPECT_FALSE(kv::AudioMusic::music().isPlaying());
        EXPECT_EQ(kv::AudioMusic::requestedTrack(), 172) << "kept for the next start";
        // A new start resumes the requested music and the world's ambience.
        kv::Audio::init();
        EXPECT_EQ(kv::AudioMusic::music().index, 172);
        EXPECT_TRUE(kv::AudioMusic::music().isPlaying());
        EXPECT_TRUE(kv::AudioMusic::ambience().isPlaying());
        // World 2 uses ambience 1, as it did before the shutdown.
        EXPECT_EQ(kv::AudioMusic::ambience().index, 1);
        // A world chosen while the layer is down is loaded by the next start.
        kv::Audio::shutdown();
        // Clears what the music side remembers while the layer is down, so the next start depends
        // on the world chosen after it.
        kv::AudioMusic::forget();
        kv::AudioMusic::setWorld(5);
        // Without an engine setWorld only remembers the choice; the bank and the ambience wait for
        // init.
        EXPECT_FALSE(kv::AudioMusic::ambience().isPlaying());
        kv::Audio::init();
        // World 5 belongs to another world bank, and its ambience is index 3, not the 1 that world
        // 2 had, so a leftover choice would be caught.
        EXPECT_EQ(kv::Audio::bank(kv::Audio::BankWorld)->path, "/World1.bank");
        EXPECT_EQ(kv::AudioMusic::ambience().index, 3);
        EXPECT_TRUE(kv::AudioMusic::ambience().isPlaying());
    }
}

} // namespace
