// The bank file operations over pack slot 3.
#include "AudioTestSupport.h"

#include "audio/Audio.h"
#include "audio/AudioFile.h"
#include "audio/AudioResult.h"

#include <gtest/gtest.h>

namespace {

using namespace audiotest;

TEST(AudioFileCallbacks, OpenReadSeekClose)
{
    packtest::PackDir dir;
    // 100000 bytes are enough to make the read loop below cross chunk borders.
    const packtest::Bytes bank = packtest::patternBytes(100000, 3); // chunked in the pack
    dir.write("audio.bin", packOf({{"/Some.bank", bank}, {"/Small.bank", textBytes("0123456789")}}));
    ASSERT_EQ(f::ResourcePack::open("audio.bin", f::ResourcePack::SlotAudio), 0);

    kv::AudioBank missing{0, "/Missing.bank"};
    uint32_t size = 77;
    void* handle = &size;
    // The first argument does not choose the file: the path comes from the AudioBank passed as
    // user data. Size and handle hold known values beforehand, so a failed open that wrote to them
    // would show.
    EXPECT_EQ(kv::AudioFile::open("ignored", &size, &handle, &missing), kv::AudioFileNotFound);
    EXPECT_EQ(size, 77u) << "outputs untouched";
    EXPECT_EQ(handle, &size);

    kv::AudioBank small{0, "/Small.bank"};
    ASSERT_EQ(kv::AudioFile::open("ignored", &size, &handle, &small), kv::AudioOk);
    EXPECT_EQ(size, 10u);
    char buffer[32] = {};
    uint32_t got = 0;
    EXPECT_EQ(kv::AudioFile::seek(handle, 11, &small), kv::AudioFileEof);
    EXPECT_EQ(kv::AudioFile::seek(handle, 10, &small), kv::AudioOk) << "exactly the size is fine";
    EXPECT_EQ(kv::AudioFile::read(handle, buffer, 4, &got, &small), kv::AudioOk);
    EXPECT_EQ(got, 0u);
    // From position 6 of 10 only 4 bytes remain, so a request for 32 yields "6789".
    EXPECT_EQ(kv::AudioFile::seek(handle, 6, &small), kv::AudioOk);
    EXPECT_EQ(kv::AudioFile::read(handle, buffer, 32, &got, &small), kv::AudioOk);
    EXPECT_EQ(got, 4u) << "min(requested, remaining)";
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(kv::AudioFile::close(handle, &small), kv::AudioOk);

    kv::AudioBank big{0, "/Some.bank"};
    ASSERT_EQ(kv::AudioFile::open("", &size, &handle, &big), kv::AudioOk);
    ASSERT_EQ(size, bank.size());
    packtest::Bytes read(size);
    uint32_t at = 0;
    // Fourteen reads of 7000 bytes give 98000 and the fifteenth gives the last 2000. That last
    // request is larger than the room left in the buffer and relies on read stopping at the end of
    // the file. The check for a count above 0 keeps a stalled read from looping forever.
    while (at < size) {
        ASSERT_EQ(kv::AudioFile::read(handle, read.data() + at, 7000, &got, &big), kv::AudioOk);
        ASSERT_GT(got, 0u);
        at += got;
    }
    EXPECT_EQ(read, bank);
    kv::AudioFile::close(handle, &big);
}

} // namespace
