#include "foundation/models/AnimationPlayer.h"
#include "foundation/models/AnimationSet.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "support/BuildPaths.h"
#include "tools/lib/AnimationSetWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using kv::AnimationSet;
using kv::AnimationSetWriter;

// Two clips: "idle" of six tracks (track i turns about x by 0.1 i and, for
// track 1, moves up by 0.5), "hop" of one track with an eased key.
AnimationSetWriter sampleWriter()
{
    AnimationSetWriter w;
    w.bones = {"Root", "Body"};
    AnimationSetWriter::Clip idle;
    idle.name = "idle";
    idle.duration = 1.0f;
    for (int t = 0; t < 6; ++t) {
        AnimationSetWriter::Key a;
        AnimationSetWriter::Key b;
        b.time = 0.5f;
        b.rotation[0] = std::sin(0.05f * static_cast<float>(t));
        b.rotation[3] = std::cos(0.05f * static_cast<float>(t));
        if (t == 1) {
            b.translation[1] = 0.5f;
        }
        idle.tracks.push_back({a, b});
    }
    AnimationSetWriter::Clip hop;
    hop.name = "hop";
    hop.duration = 0.5f;
    AnimationSetWriter::Key eased;
    eased.easing = 2;
    AnimationSetWriter::Key up;
    up.time = 0.4f;
    up.translation[1] = 1.0f;
    hop.tracks.push_back({eased, up});
    w.clips = {idle, hop};
    return w;
}

void putWord(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
}

uint32_t floatWord(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

TEST(AnimationSet, ReadsClipsKeysAndBoneNames)
{
    AnimationSet set;
    EXPECT_EQ(set.boneName(15), "Bone15");
    const std::vector<uint8_t> bytes = sampleWriter().build();
    ASSERT_EQ(set.read(bytes.data(), bytes.size(), 0), AnimationSet::ERROR_NONE);
    ASSERT_EQ(set.count(), 2);
    EXPECT_EQ(set.boneName(1), "Body");
    EXPECT_EQ(set.boneName(2), "Bone2");
    EXPECT_EQ(set.boneName(16), "");
    const kv::Animation* idle = set.animation(0);
    EXPECT_EQ(idle->name, "idle");
    EXPECT_EQ(idle->duration, 1.0f);
    ASSERT_EQ(idle->tracks.size(), 6u);
    // Every key has a rotation; a translation only when it is not zero.
    EXPECT_EQ(idle->tracks[0][1].flags, kv::AnimationKey::HAS_ROTATION);
    EXPECT_EQ(idle->tracks[1][1].flags, kv::AnimationKey::HAS_ROTATION | kv::AnimationKey::HAS_TRANSLATION);
    EXPECT_EQ(idle->tracks[1][1].translation[1], 0.5f);
    EXPECT_EQ(set.animation(1)->tracks[0][0].easing, 2);
    EXPECT_EQ(set.animation(2), nullptr);
    EXPECT_EQ(set.animation(-1), nullptr);

    // Version 1 carries no bone names.
    AnimationSetWriter plain = sampleWriter();
    plain.version = 1;
    const std::vector<uint8_t> old = plain.build();
    AnimationSet second;
    ASSERT_EQ(second.read(old.data(), old.size(), 0), AnimationSet::ERROR_NONE);
    EXPECT_EQ(second.boneName(1), "Bone1");
    EXPECT_EQ(second.count(), 2);
}

// Mirrored, a turn about x is kept, turns about y and z reverse, and the
// limb tracks 2/4 and 3/5 change places.
TEST(AnimationSet, MirrorReversesPitchAndYawAndSwapsLimbs)
{
    AnimationSetWriter w = sampleWriter();
    const float s = std::sin(0.3f);
    const float c = std::cos(0.3f);
    const float turns[3][4] = {{s, 0.0f, 0.0f, c}, {0.0f, s, 0.0f, c}, {0.0f, 0.0f, s, c}};
    const float mirrored[3][4] = {{s, 0.0f, 0.0f, c}, {0.0f, -s, 0.0f, c}, {0.0f, 0.0f, -s, c}};
    for (int i = 0; i < 3; ++i) {
        std::memcpy(w.clips[1].tracks[0][static_cast<size_t>(i % 2)].rotation, turns[i], sizeof turns[i]);
        const std::vector<uint8_t> bytes = w.build();
        AnimationSet set;
        ASSERT_EQ(set.read(bytes.data(), bytes.size(), AnimationSet::OPTION_MIRROR), AnimationSet::ERROR_NONE);
        const float* q = set.animation(1)->tracks[0][static_cast<size_t>(i % 2)].rotation;
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(q[k], mirrored[i][k], 1e-6f) << i << " " << k;
        }
        EXPECT_NEAR(set.animation(0)->tracks[2][1].rotation[0], std::sin(0.05f * 4.0f), 1e-6f);
        EXPECT_NEAR(set.animation(0)->tracks[5][1].rotation[0], std::sin(0.05f * 3.0f), 1e-6f);
        EXPECT_NEAR(set.animation(0)->tracks[1][1].rotation[0], std::sin(0.05f), 1e-6f);
    }
}

// Every malformed file is refused whole with its reason, leaving the set
// empty even after a good read; no prefix of a good file is accepted.
TEST(AnimationSet, MalformedFilesAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> good = sampleWriter().build();
    // Offsets in the good file: version 4, 16 names, clip count, then clip 0.
    size_t names = 4;
    for (const char* n : {"Root", "Body"}) {
        names += 4 + std::strlen(n);
    }
    for (int i = 2; i < 16; ++i) {
        names += 4 + 4 + (i >= 10 ? 2 : 1);
    }
    const size_t clipCount = names;
    const size_t clip0 = clipCount + 4;      // name length, "idle"
    const size_t duration0 = clip0 + 4 + 4;  // duration
    const size_t tracks0 = duration0 + 4;    // track count
    const size_t keys00 = tracks0 + 4;       // key count of track 0
    const size_t key000 = keys00 + 4;        // its first key: time, rotation ...
    struct Case {
        const char* what;
        size_t at;
        uint32_t word;
        int error;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"negative clip count", clipCount, 0xFFFFFFFFu, AnimationSet::ERROR_COUNT},
        {"clip count past the bytes", clipCount, 0x10000000u, AnimationSet::ERROR_COUNT},
        {"name past the bytes", clip0, 0x7FFFFFFFu, AnimationSet::ERROR_TRUNCATED},
        {"bone name past the bytes", 4, 0x00100000u, AnimationSet::ERROR_TRUNCATED},
        {"duration not a number", duration0, floatWord(nan), AnimationSet::ERROR_VALUE},
        {"negative duration", duration0, floatWord(-1.0f), AnimationSet::ERROR_VALUE},
        {"negative track count", tracks0, 0x80000000u, AnimationSet::ERROR_COUNT},
        {"key count past the bytes", keys00, 1000000u, AnimationSet::ERROR_COUNT},
        {"key time infinite", key000, floatWord(inf), AnimationSet::ERROR_VALUE},
        {"rotation not a number", key000 + 8, floatWord(nan), AnimationSet::ERROR_VALUE},
    };
    AnimationSet set;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(set.read(good.data(), good.size(), 0), AnimationSet::ERROR_NONE);
        std::vector<uint8_t> bad = good;
        putWord(bad, c.at, c.word);
        EXPECT_EQ(set.read(bad.data(), bad.size(), 0), c.error);
        EXPECT_EQ(set.lastError(), c.error);
        EXPECT_EQ(set.count(), 0);
        EXPECT_STRNE(AnimationSet::describeError(c.error), "unknown");
    }
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    EXPECT_EQ(set.read(trailing.data(), trailing.size(), 0), AnimationSet::ERROR_TRAILING);
    for (size_t n = 0; n < good.size(); ++n) {
        const int error = set.read(good.data(), n, 0);
        ASSERT_TRUE(error == AnimationSet::ERROR_TRUNCATED || error == AnimationSet::ERROR_COUNT) << n;
        ASSERT_EQ(set.count(), 0);
    }
}

// The sample leader set loads from the data pack; a missing file is
// reported and leaves the set empty.
TEST(AnimationSet, LoadsTheSampleLeaderFromThePack)
{
    f::File::setBundleDirectory(KV_BUILD_DATA_DIR);
    ASSERT_EQ(f::ResourcePack::open("data.bin", 0), 0);
    AnimationSet set;
    EXPECT_EQ(set.load("/world/3d/anim/Leader_00.bin", 0), 1);
    EXPECT_EQ(set.count(), 13);
    EXPECT_EQ(set.boneName(0), "Root");
    EXPECT_EQ(set.animation(10)->name, "idle_tall");
    EXPECT_EQ(set.load("/world/3d/anim/none.bin", 0), 0);
    EXPECT_EQ(set.lastError(), AnimationSet::ERROR_MISSING);
    EXPECT_EQ(set.count(), 0);
    f::ResourcePack::close(0);
    f::File::setBundleDirectory(nullptr);
}

// Tracks blend between the keys around the time (eased by the first key's
// curve), wrap from the last key to the first over the clip's end, and
// keep identity and zero where no key carries a rotation or translation.
TEST(AnimationPlayer, SamplesTracksAndWrapsOrStops)
{
    const std::vector<uint8_t> bytes = sampleWriter().build();
    AnimationSet set;
    ASSERT_EQ(set.read(bytes.data(), bytes.size(), 0), AnimationSet::ERROR_NONE);
    kv::AnimationPlayer player;
    player.init(set.animation(0), 6);
    player.loop = true;
    EXPECT_FALSE(player.advance(0.25f));
    const kv::AnimationPlayer::Pose& up = player.poses()[1];
    EXPECT_NEAR(up.translation[1], 0.25f, 1e-6f);
    // Half of the turn, renormalised: about x by 0.025.
    EXPECT_NEAR(up.rotation[0], std::sin(0.025f), 1e-4f);
    EXPECT_NEAR(up.rotation[0] * up.rotation[0] + up.rotation[3] * up.rotation[3], 1.0f, 1e-6f);
    EXPECT_FALSE(player.advance(0.5f));  // t 0.75: from the last key back toward the first over the end
    EXPECT_NEAR(up.translation[1], 0.25f, 1e-6f);
    EXPECT_EQ(up.cursor, 1);
    EXPECT_TRUE(player.advance(0.5f));  // past the end: wraps to 0.25
    EXPECT_NEAR(player.time(), 0.25f, 1e-6f);
    EXPECT_EQ(up.cursor, 0);
    EXPECT_NEAR(up.translation[1], 0.25f, 1e-6f);

    kv::AnimationPlayer once;
    once.init(set.animation(1), 1);
    EXPECT_FALSE(once.advance(0.2f));
    // Quadratic out at half the span: 0.75 of the way.
    EXPECT_NEAR(once.poses()[0].translation[1], 0.75f, 1e-6f);
    EXPECT_TRUE(once.advance(1.0f));
    EXPECT_EQ(once.time(), 0.5f);
    once.setTime(-3.0f);
    EXPECT_EQ(once.time(), 0.0f);
    once.setTime(9.0f);
    EXPECT_EQ(once.time(), 0.5f);
    once.reset();
    EXPECT_EQ(once.time(), 0.0f);
    EXPECT_EQ(once.poses()[0].cursor, 0);

    kv::Animation bare;
    bare.duration = 1.0f;
    bare.addTracks(1);
    bare.tracks[0].resize(2);
    bare.tracks[0][1].time = 0.5f;
    kv::AnimationPlayer::Pose pose;
    pose.rotation[0] = 0.5f;
    pose.translation[0] = 2.0f;
    kv::AnimationPlayer::sampleTrack(bare, 0, 0.2f, pose);
    EXPECT_EQ(pose.rotation[3], 1.0f);
    EXPECT_EQ(pose.rotation[0], 0.0f);
    EXPECT_EQ(pose.translation[0], 0.0f);

    kv::AnimationPlayer none;
    EXPECT_FALSE(none.advance(1.0f));
}

// A time before a track's first key holds that key (the cursor stays on
// it) rather than running the first span backwards past it.
TEST(AnimationPlayer, ATimeBeforeTheFirstKeyHoldsIt)
{
    kv::Animation late;
    late.duration = 1.0f;
    late.addTracks(1);
    late.tracks[0].resize(2);
    kv::AnimationKey& first = late.tracks[0][0];
    first.time = 0.3f;
    first.flags = kv::AnimationKey::HAS_ROTATION | kv::AnimationKey::HAS_TRANSLATION;
    first.translation[0] = 1.0f;
    kv::AnimationKey& second = late.tracks[0][1];
    second.time = 0.6f;
    second.flags = kv::AnimationKey::HAS_ROTATION | kv::AnimationKey::HAS_TRANSLATION;
    second.translation[0] = 4.0f;
    kv::AnimationPlayer::Pose pose;
    pose.cursor = 1;
    kv::AnimationPlayer::sampleTrack(late, 0, 0.1f, pose);
    EXPECT_EQ(pose.cursor, 0);
    EXPECT_FLOAT_EQ(pose.translation[0], 1.0f);
    kv::AnimationPlayer::sampleTrack(late, 0, 0.45f, pose);
    EXPECT_FLOAT_EQ(pose.translation[0], 2.5f);
}

} // namespace
