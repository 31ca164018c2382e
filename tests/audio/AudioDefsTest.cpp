// Unit and collision sound tables, loop sounds, music and ambience, on the
// generated banks.
#include "AudioTestSupport.h"

#include "audio/AudioResult.h"

#include <gtest/gtest.h>

namespace {

using namespace audiotest;

// The time in milliseconds that defsTestClock reports. It is a global because the clock is
// installed as a plain function, which cannot carry state of its own.
uint32_t g_defsNow = 0;
// Stands in for the real clock in the collision test, so that intervals can be checked to the
// exact millisecond: time moves only when the test assigns g_defsNow.
uint32_t defsTestClock()
{
    return g_defsNow;
}

// Looks the tables up directly, with no AudioSession and nothing played, so the test builds them
// itself first.
TEST(AudioTables, UnitRowsAndColumns)
{
    kv::AudioDefs::buildTables();
    struct Row {
        int32_t type;
        int32_t column;
        uint16_t sound;
    };
    // A sound of 0 means that the type has nothing in that column. Types -1 and 100 and column 8
    // also answer 0, so a lookup with an id outside the table is harmless to the caller.
    const Row rows[] = {
        {0, 0, 387}, {0, 5, 98}, {13, 6, 369}, {42, 7, 235}, {51, 1, 45}, {54, 4, 47}, {55, 1, 40},
        {69, 1, 146}, {71, 1, 147}, {28, 1, 0}, {99, 0, 0}, {72, 1, 0}, {100, 1, 0}, {-1, 1, 0}, {0, 8, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(kv::AudioDefs::unitSound(r.type, r.column), r.sound) << r.type << "/" << r.column;
    }
    // Materials use the upper triangle.
    EXPECT_EQ(kv::AudioDefs::collision(7, 0), kv::AudioDefs::collision(0, 7));
    EXPECT_EQ(kv::AudioDefs::collision(7, 0)->sound, 86);
    EXPECT_EQ(kv::AudioDefs::collision(8, 3)->sound, 295);
    // Two different kinds of silence: the pair (2, 2) has an entry whose sound is 0, while
    // material 16 has no entry at all and gives null. Code that uses the result has to handle
    // both.
    EXPECT_EQ(kv::AudioDefs::collision(2, 2)->sound, 0);
    EXPECT_EQ(kv::AudioDefs::collision(16, 0), nullptr);
}

// Runs each per-column function and compares the one play it causes with the expected sound,
// parameter and volume. Types without a sound in the column, and types outside the table such as
// 100 and -5, must play nothing.
TEST(AudioTables, ColumnOperationsPlayWithTheirValues)
{
    AudioSession session;
    struct Play {
        void (*op)(int32_t);
        int32_t type;
        int32_t sound; // -1: nothing plays
        float parameter;
        float volume;
    };
    const Play plays[] = {
        {kv::AudioDefs::playUnitSelectSound, 0, 387, 1.0f, 0.75f},
        {kv::AudioDefs::playUnitSpawnSound, 2, 361, 1.0f, 1.0f},
        {kv::AudioDefs::playUnitAttachSound, 2, 356, 1.0f, 1.0f},
        {kv::AudioDefs::playUnitHeavyHitSound, 2, 358, 1.0f, 1.0f},
        {kv::AudioDefs::playUnitDeathSound, 2, 357, 1.0f, 1.0f},
        {kv::AudioDefs::playUnitMotionSound, 2, 101, 0.8f, 0.4f},
        {kv::AudioDefs::playUnitAreaSound, 8, 249, 1.0f, 1.0f},
        {kv::AudioDefs::playUnitContactSound, 20, 398, 1.0f, 1.0f},
        {kv::AudioDefs::playUnitContactSound, 2, -1, 0, 0},
        {kv::AudioDefs::playUnitSpawnSound, 100, -1, 0, 0},
        {kv::AudioDefs::playUnitSpawnSound, -5, -1, 0, 0},
    };
    for (const Play& p : plays) {
        session.plays.plays.clear();
        // Moves the session on between cases, because a sound repeated within the same frame is
        // rate-limited and could be missing for that reason alone.
        session.frame(3);
        p.op(p.type);
        if (p.sound < 0) {
            EXPECT_TRUE(session.plays.plays.empty()) << p.type;
            continue;
        }
        // An assertion rather than an expectation, since the next lines read the first element.
        ASSERT_EQ(session.plays.plays.size(), 1u) << p.sound;
        EXPECT_EQ(session.plays.plays[0].index, p.sound);
        EXPECT_FLOAT_EQ(session.plays.plays[0].parameter, p.parameter) << p.sound;
        EXPECT_FLOAT_EQ(session.plays.plays[0].volume, p.volume) << p.sound;
    }
    session.plays.plays.clear();
    kv::AudioDefs::playUnitSound(1, 42); // type 42 has a column-7 sound
    kv::AudioDefs::playUnitSound(1, 2);  // type 2 has none: type 1's spawn
    kv::AudioDefs::playLightHitSound();
    ASSERT_EQ(session.plays.plays.size(), 3u);
    // 235 is the entry for type 42 in column 7, the same one the lookup test checks. 371 belongs
    // to type 1, not type 2: the second argument only chooses a sound if its own column 7 is
    // filled.
    EXPECT_EQ(session.plays.plays[0].index, 235);
    EXPECT_EQ(session.plays.plays[1].index, 371);
    EXPECT_EQ(session.plays.plays[2].index, 95);
    EXPECT_FLOAT_EQ(session.plays.plays[2].parameter, 0.5f);
}

// Drives playCollision with a hand-set clock through its conditions: a minimum strength, an
// interval of 100 ms for each pair of materials, and materials that have a sound.
TEST(AudioTables, CollisionThresholdsAndIntervals)
{
    AudioSession session;
    kv::AudioDefs::setMillisecondClock(defsTestClock);
    g_defsNow = 0;
    // Gives the sound index of the latest play, or -1 when nothing has been recorded.
    auto played = [&session]() {
        const size_t n = session.plays.plays.size();
        return n == 0 ? -1 : session.plays.plays[n - 1].index;
    };
    kv::AudioDefs::playCollision(7, 0, 10.0f);
    EXPECT_EQ(played(), 86) << "entry [0][7], even on the clock's first millisecond";

    session.plays.plays.clear();
    session.frame(3);
    kv::AudioDefs::playCollision(0, 1, 20.0f);
    g_defsNow = 99;
    session.frame(3);
    // The materials are swapped on purpose: (1, 0) shares its interval with (0, 1), so at 99 ms it
    // is still refused.
    kv::AudioDefs::playCollision(1, 0, 20.0f);
    EXPECT_EQ(session.plays.plays.size(), 1u) << "within 100 ms of the first";
    g_defsNow = 120;
    // Besides stopping sounds, this forgets when each pair last played. Without it the collision
    // at 120 ms would have started the same way, but only because 100 ms had passed since 0.
    kv::AudioDefs::stopAllObjectSounds();
    kv::AudioDefs::playCollision(0, 1, 20.0f);
    EXPECT_EQ(session.plays.plays.size(), 2u) << "after the reset it plays at once";
    // The last play was at 120, so 219 is 99 ms later and refused, while 220 is exactly 100 ms
    // later and plays. The refused attempt at 219 does not restart the interval.
    g_defsNow = 219;
    session.frame(3);
    kv::AudioDefs::playCollision(0, 1, 20.0f);
    EXPECT_EQ(session.plays.plays.size(), 2u);
    g_defsNow = 220;
    kv::AudioDefs::playCollision(0, 1, 20.0f);
    EXPECT_EQ(session.plays.plays.size(), 3u);

    session.plays.plays.clear();
    session.frame(3);
    // For this pair v is the strength divided by 20. The hit below the threshold leaves the
    // interval untouched, so the next one, at the same millisecond, still plays with 15 / 20 =
    // 0.75.
    kv::AudioDefs::playCollision(0, 3, 0.5f); // v = 0.025 below 0.05
    EXPECT_TRUE(session.plays.plays.empty());
    kv::AudioDefs::playCollision(0, 3, 15.0f);
    ASSERT_EQ(session.plays.plays.size(), 1u);
    EXPECT_EQ(session.plays.plays[0].index, 97);
    EXPECT_NEAR(session.plays.plays[0].parameter, 0.75f, 1e-6f);
    float impact = 0.0f;
    // Reads the value back from the engine, which shows that the strength reached the running
    // event and not just the recorded play.
    ASSERT_EQ(kv::Audio::engine()->getParameter(session.plays.plays[0].instance, "impact", impact), kv::AudioOk);
    EXPECT_NEAR(impact, 0.75f, 1e-6f);
    session.frame(3);
    g_defsNow += 1000;
    kv::AudioDefs::playCollision(3, 3, 1000.0f);
    EXPECT_FLOAT_EQ(session.plays.plays.back().parameter, 1.0f) << "capped at 1";

    session.plays.plays.clear();
    // The strength of 100 is far above the threshold, so the silence here comes from the
    // materials: -1, 16 and 1000 are outside the table on either side, and (2, 2) has no sound.
    for (int32_t m : {-1, 16, 1000}) {
        kv::AudioDefs::playCollision(m, 0, 100.0f);
        kv::AudioDefs::playCollision(0, m, 100.0f);
    }
    kv::AudioDefs::playCollision(2, 2, 100.0f);
    EXPECT_TRUE(session.plays.plays.empty());
}

// Follows the pairs of object id and sound that updateLoopSound keeps. A pair appears on the first
// active call for a type with a column-5 sound, is reused by later calls with the same id, and
// goes with stopLoopSound or stopAllObjectSounds.
TEST(AudioTables, LoopSoundsOnePerObject)
{
    AudioSession session;
    kv::AudioDefs::updateLoopSound(1001, 0, false, 1.0f);
    kv::AudioDefs::updateLoopSound(1002, 4, true, 1.0f); // type 4 has no column-5 sound
    EXPECT_EQ(kv::AudioDefs::loopSoundCount(), 0u);
    kv::AudioDefs::updateLoopSound(1001, 0, true, 0.5f);
    ASSERT_EQ(session.plays.plays.size(), 1u);
    EXPECT_EQ(session.plays.plays[0].index, 98);
    EXPECT_FLOAT_EQ(session.plays.plays[0].parameter, 0.5f);
    const uint32_t instance = session.plays.plays[0].instance;
    session.frame(3);
    kv::AudioDefs::updateLoopSound(1001, 0, true, 2.0f);
    EXPECT_EQ(session.plays.plays.size(), 1u) << "the object keeps its sound";
    float impact = 0.0f;
    ASSERT_EQ(kv::Audio::engine()->getParameter(instance, "impact", impact), kv::AudioOk);
    // The second call changes the running instance in place. The engine then holds 0.4 and not the
    // 2.0 passed in, so the value is converted on the way.
    EXPECT_FLOAT_EQ(impact, 0.4f);
    // A second object of the same type in the same frame is rate-limited; its
    // pair stays, silent.
    kv::AudioDefs::updateLoopSound(1003, 0, true, 1.0f);
    session.frame(3);
    kv::AudioDefs::updateLoopSound(1003, 0, true, 1.0f);
    // One pair each for 1001 and 1003. The refused start still counted, and the repeated call for
    // 1003 did not add another.
    EXPECT_EQ(kv::AudioDefs::loopSoundCount(), 2u);
    kv::AudioDefs::stopLoopSound(1001);
    // An id that holds no sound is ignored, so the count drops by one and not two.
    kv::AudioDefs::stopLoopSound(424242);
    EXPECT_EQ(kv::AudioDefs::loopSoundCount(), 1u);
    kv::AudioPlaybackState state;
    ASSERT_EQ(kv::Audio::engine()->getPlaybackState(instance, state), kv::AudioOk);
    // Stopping is not immediate: the engine still knows the instance and reports it as on its way
    // out.
    EXPECT_EQ(state, kv::AudioStopping);
    kv::AudioDefs::stopAllObjectSounds();
    EXPECT_EQ(kv::AudioDefs::loopSoundCount(), 0u);
}

// Walks setWorld through a first world, a repeat, a change of world, arenas without a slot, and
// stop and resume. Arena 5 maps to world 1 at event slot 3, arena 8 to world 2 at slot 0, and
// arena 0 to slot 1.
TEST(AudioMusicTracks, WorldAmbience)
{
    AudioSession session;
    kv::AudioMusic::setWorld(5);
    EXPECT_EQ(kv::Audio::bank(kv::Audio::BankWorld)->path, "/World1.bank");
    EXPECT_EQ(kv::AudioMusic::currentWorld(), 1);
    const kv::SoundHandle first = kv::AudioMusic::ambience();
    EXPECT_EQ(first.index, 3);
    ASSERT_NE(first.instance, 0u);
    EXPECT_EQ(session.plays.plays.back().category, kv::AudioCategory::Ambience);
    session.frame(5);
    kv::AudioMusic::setWorld(5);
    EXPECT_EQ(kv::AudioMusic::ambience().instance, first.instance) << "the second call changes nothing";
    EXPECT_EQ(session.plays.plays.size(), 1u);

    // Another world: its bank replaces the first, its ambience plays at its slot.
    kv::AudioMusic::setWorld(8);
    EXPECT_EQ(kv::Audio::bank(kv::Audio::BankWorld)->path, "/World2.bank");
    EXPECT_EQ(kv::AudioMusic::ambience().index, 0);
    // The slot's path now comes from the world bank that was just loaded, so the slot number stays
    // fixed while its event depends on the bank.
    EXPECT_EQ(kv::Audio::event(0)->path, "event:/ambience/world2");
    kv::AudioPlaybackState state;
    // The handle copied earlier outlives its sound. Asking the engine about the old instance must
    // give an error, not the state of the new ambience.
    EXPECT_NE(kv::Audio::engine()->getPlaybackState(first.instance, state), kv::AudioOk)
        << "the old world's ambience went with its bank";
    EXPECT_GT(peak(session.mix(4800)), 0.01f);

    // Worlds outside the slot table play no ambience and unload the old one.
    for (int32_t arena : {16, 400, -3}) {
        kv::AudioMusic::setWorld(arena);
        EXPECT_FALSE(kv::AudioMusic::ambience().isPlaying()) << arena;
        EXPECT_EQ(kv::Audio::bank(kv::Audio::BankWorld)->bank, 0u) << arena;
        // The requested arena is remembered even when it has no world, so lastArena must not be
        // taken as proof that a bank is loaded.
        EXPECT_EQ(kv::AudioMusic::lastArena(), arena);
    }
    kv::AudioMusic::stopAmbience();
    kv::AudioMusic::setWorld(0);
    EXPECT_EQ(kv::AudioMusic::ambience().index, 1);
    kv::AudioMusic::stopAmbience();
    EXPECT_FALSE(kv::AudioMusic::ambience().isPlaying());
    session.frame(3);
    // Resuming needs no arena: it starts the ambience of the world set last, after stopAmbience
    // had silenced it.
    kv::AudioMusic::resumeAmbience();
    EXPECT_TRUE(kv::AudioMusic::ambience().isPlaying());
}

// The path has 16 + 80 + 7 = 103 characters and must come back from the bank whole, so no fixed
// short buffer may stand between the bank and the event table.
TEST(AudioMusicTracks, WorldBankEventPathIsNotCut)
{
    const std::string longPath = "event:/ambience/" + std::string(80, 'w') + "/world1";
    packtest::PackDir dir;
    std::map<std::string, packtest::Bytes> banks = {
        {"/MasterBank.bank", sineBankWriter("event:/m", 440.0f, 0.1f, false).build()},
        {"/World1.bank", sineBankWriter(longPath, 300.0f, 0.3f, true).build()},
    };
    dir.write("audio.bin", packOf(banks));
    // Four events are listed because arena 4 uses slot 3, the last of them. Its listed name is
    // then replaced by the long path from the world bank.
    dir.write("data.bin", packOf({{"/gen/audio/Audio.json", textBytes(eventsJson({"a", "b", "c", "d"}))}}));
    AudioSession session(dir.bundle());
    kv::AudioMusic::setWorld(4);
    EXPECT_EQ(kv::Audio::event(3)->path, longPath);
    EXPECT_TRUE(kv::AudioMusic::ambience().isPlaying());
}

// Separates the requested track from the playing one. Repeating a request keeps the instance, and
// a request made with the music volume at 0 is remembered without sounding, so resumeMusic can
// start it once the volume is back.
TEST(AudioMusicTracks, MenuMusicRequestsAndSwitch)
{
    AudioSession session;
    kv::AudioMusic::playMusic(172);
    const kv::SoundHandle first = kv::AudioMusic::music();
    ASSERT_TRUE(first.isPlaying());
    float impact = -1.0f;
    ASSERT_EQ(kv::Audio::engine()->getParameter(first.instance, "impact", impact), kv::AudioOk);
    EXPECT_EQ(impact, 0.0f);
    kv::AudioMusic::setMusicImpact(1.0f);
    kv::Audio::engine()->getParameter(first.instance, "impact", impact);
    EXPECT_EQ(impact, 1.0f);
    session.frame(5);
    kv::AudioMusic::playMusic(172);
    EXPECT_EQ(kv::AudioMusic::music().instance, first.instance);

    // The options menu: music off stops it, the track stays requested.
    session.settings.music = 0.0f;
    kv::AudioMusic::stopMusic();
    EXPECT_FALSE(kv::AudioMusic::music().isPlaying());
    session.frame(5);
    kv::AudioMusic::playMusic(172);
    EXPECT_FALSE(kv::AudioMusic::music().isPlaying());
    EXPECT_EQ(kv::AudioMusic::requestedTrack(), 172);
    session.settings.music = 1.0f;
    kv::AudioMusic::resumeMusic();
    EXPECT_TRUE(kv::AudioMusic::music().isPlaying());
    EXPECT_EQ(kv::AudioMusic::music().index, 172);
}

// Checks that the four arguments reach the event parameters in the order of the names array, and
// that raising them makes the mix louder.
TEST(AudioMusicTracks, BattleMusicLayersFollowTheFourParameters)
{
    AudioSession session;
    kv::AudioMusic::setBattleMusicParams(1, 1, 1, 1); // nothing held: no effect
    kv::AudioMusic::startBattleMusic();
    const kv::SoundHandle battle = kv::AudioMusic::battleMusic();
    ASSERT_TRUE(battle.isPlaying());
    EXPECT_EQ(battle.index, 173);
    session.frame(5);
    // Starting again while the battle music plays must keep the instance; a restart would jump
    // back to the beginning of the loop.
    kv::AudioMusic::startBattleMusic();
    EXPECT_EQ(kv::AudioMusic::battleMusic().instance, battle.instance);
    // Whole loops (4 s), so that both measure the same music.
    kv::AudioMusic::setBattleMusicParams(0, 0, 0, 0);
    const float calm = rms(session.mix(4 * 48000));

    kv::AudioMusic::setBattleMusicParams(1.0f, 0.5f, 0.25f, 1.0f);
    const char* names[] = {"Me", "CloseToMe", "Enemy", "CloseToEnemy"};
    const float values[] = {1.0f, 0.5f, 0.25f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        float v = -1.0f;
        ASSERT_EQ(kv::Audio::engine()->getParameter(battle.instance, names[i], v), kv::AudioOk) << names[i];
        EXPECT_EQ(v, values[i]);
    }
    // The calm measurement consumed exactly one loop, so this one starts at the same point of the
    // music and the two levels differ only through the parameters.
    const float tense = rms(session.mix(4 * 48000));
    EXPECT_GT(tense, calm * 1.2f) << "the fight near a tower swells the music";
    kv::AudioMusic::stopBattleMusic();
    EXPECT_FALSE(kv::AudioMusic::battleMusic().isPlaying());
}

// Plays the same sound at impact 0 and 1 and compares the peaks. Their ratio cancels whatever
// volume both share, leaving 1 / 0.3, about 3.33, from the curve.
TEST(AudioMusicTracks, ImpactRaisesAHit)
{
    AudioSession session;
    ASSERT_TRUE(kv::Audio::playSfx(95, kv::AudioPosition(), nullptr, 0.0f).isPlaying());
    const float soft = peak(session.mix(9600));
    session.frame(3);
    ASSERT_TRUE(kv::Audio::playSfx(95, kv::AudioPosition(), nullptr, 1.0f).isPlaying());
    const float hard = peak(session.mix(9600));
    EXPECT_GT(soft, 0.01f);
    EXPECT_NEAR(hard / soft, 1.0f / 0.3f, 0.2f) << "the hit's curve runs from 0.3 to 1";
}

// Both mixes last 24000 frames, so the ratio of their zero crossings equals the ratio of pitches:
// 1.6 / 0.8 = 2.
TEST(AudioMusicTracks, AimingStretchBendsThePitch)
{
    AudioSession session;
    const kv::SoundHandle stretch = kv::Audio::playSfx(185);
    ASSERT_TRUE(stretch.isPlaying());
    ASSERT_EQ(kv::AudioEngine::setEventParameter(stretch.instance, "Stretch", 0.0f), kv::AudioOk);
    const int low = zeroCrossings(session.mix(24000));
    kv::AudioEngine::setEventParameter(stretch.instance, "Stretch", 1.0f);
    const int high = zeroCrossings(session.mix(24000));
    EXPECT_NEAR(static_cast<double>(high) / low, 2.0, 0.25) << "pitch 0.8 at rest, 1.6 fully stretched";
    EXPECT_EQ(kv::AudioEngine::setEventParameter(stretch.instance, "Nope", 1.0f), kv::AudioErrParameterNotFound);
    // The original handle is const, so a modifiable copy is handed to stopEvent.
    kv::SoundHandle held = stretch;
    kv::Audio::stopEvent(held);
}

} // namespace
