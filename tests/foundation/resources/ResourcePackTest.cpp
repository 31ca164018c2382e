/*
 * Writes packs to a temporary bundle or documents folder, opens them through ResourcePack and
 * checks what the resulting ResourceStreams return. Many cases patch bytes of a sound pack at
 * known offsets, to show at which stage damage is noticed: on opening the file, on opening a
 * resource, or on reading a chunk. Slots, the inflation ceiling and the error observer are shared
 * by the whole process, so tests that change the last two restore them. The final test covers the
 * lock between readers of the slots and their teardown.
 */
#include "support/PackFixture.h"

#include "foundation/system/AppError.h"
#include "foundation/util/MurmurHash2.h"
#include "foundation/resources/ResourcePack.h"
#include "tools/lib/ResourcePackWriter.h"
#include "foundation/resources/ResourceStream.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using packtest::Bytes;
using packtest::PackDir;
using f::ResourcePack;
using f::ResourcePackWriter;
using f::ResourceStream;

constexpr uint32_t kChunk = ResourceStream::CHUNK_SIZE;

Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The buffer is sized from the announced length, then cut to what was read, so a damaged stream
// gives a shorter result and the comparison with the expected bytes fails.
Bytes readAll(ResourceStream& stream)
{
    Bytes out(stream.getSize());
    out.resize(stream.read(out.data(), stream.getSize()));
    return out;
}

Bytes packOf(const char* name, const Bytes& bytes, int32_t kind)
{
    ResourcePackWriter writer;
    writer.add(name, bytes.data(), static_cast<uint32_t>(bytes.size()), kind);
    return writer.build();
}

class PacksResourcePack : public ::testing::Test {
protected:
    // Writes the pack and opens it into slot 0.
    void openPack(const Bytes& pack, const char* file = "test.bin")
    {
        m_dir.write(file, pack);
        // An ASSERT in a helper leaves only the helper. The calling test carries on after a failed
        // open, so its later checks may fail as well.
        ASSERT_EQ(ResourcePack::open(file, 0), 0);
    }

    PackDir m_dir;
};

TEST_F(PacksResourcePack, EveryKindReadsBackWhole)
{
    struct Case {
        int32_t kind;
        size_t length;
    };
    // The chunked lengths sit on both sides of a chunk's end, 32767, 32768 and 32769 bytes, and
    // the last one, 98381, needs a fourth chunk of just 77 bytes.
    const Case cases[] = {
        {ResourcePackWriter::KindStored, 1},         {ResourcePackWriter::KindStored, 5000},
        {ResourcePackWriter::KindZlib, 1},           {ResourcePackWriter::KindZlib, 70000},
        {ResourcePackWriter::KindChunked, 1},        {ResourcePackWriter::KindChunked, kChunk - 1},
        {ResourcePackWriter::KindChunked, kChunk},   {ResourcePackWriter::KindChunked, kChunk + 1},
        {ResourcePackWriter::KindChunked, 3 * kChunk + 77},
    };
    ResourcePackWriter writer;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The index seeds the pattern, so entries differ in content and a lookup that returned the
        // wrong entry would be caught.
        const Bytes bytes = packtest::patternBytes(cases[i].length, static_cast<uint32_t>(i));
        writer.add(("/r" + std::to_string(i)).c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()), cases[i].kind);
    }
    openPack(writer.build());
    EXPECT_TRUE(ResourcePack::isValid(0, true));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "/r" + std::to_string(i);
        ASSERT_TRUE(ResourcePack::contains(name.c_str(), 0));
        ResourceStream stream = ResourcePack::openResource(name.c_str(), 0);
        EXPECT_EQ(stream.getSize(), cases[i].length) << name;
        EXPECT_EQ(stream.isChunked(), cases[i].kind == ResourcePackWriter::KindChunked) << name;
        EXPECT_EQ(stream.getSlot(), 0);
        EXPECT_EQ(readAll(stream), packtest::patternBytes(cases[i].length, static_cast<uint32_t>(i))) << name;
        EXPECT_EQ(stream.getPosition(), stream.getSize());
    }
}

TEST_F(PacksResourcePack, ChunkedReadsInAnyPieceSize)
{
    const Bytes bytes = packtest::patternBytes(3 * kChunk + 500, 7);
    openPack(packOf("/big", bytes, ResourcePackWriter::KindChunked));
    for (uint32_t piece : {1u, 7u, 4096u, kChunk - 3, kChunk, kChunk + 9, 100000u}) {
        ResourceStream stream = ResourcePack::openResource("/big", 0);
        Bytes out;
        Bytes buffer(piece);
        // A read shorter than asked marks the end. The resource has 98804 bytes: pieces of 4096
        // give 24 full reads and then 500, while a piece of 100000 gets everything in one short
        // read. With pieces of 1, the ending read returns 0.
        for (;;) {
            const uint32_t got = stream.read(buffer.data(), piece);
            out.insert(out.end(), buffer.begin(), buffer.begin() + got);
            if (got < piece) {
                break;
            }
        }
        EXPECT_EQ(out, bytes) << "piece " << piece;
    }
}

TEST_F(PacksResourcePack, ChunkBoundaries)
{
    // 65536 bytes: two full chunks; one read loads chunk 0 then chunk 1.
    const Bytes two = packtest::patternBytes(65536, 1);
    const Bytes odd = packtest::patternBytes(40000, 2);
    ResourcePackWriter writer;
    writer.add("/two", two.data(), 65536, ResourcePackWriter::KindChunked);
    writer.add("/odd", odd.data(), 40000, ResourcePackWriter::KindChunked);
    openPack(writer.build());

    ResourceStream stream = ResourcePack::openResource("/two", 0);
    EXPECT_EQ(stream.getChunkCount(), 2);
    // Opening a chunked stream inflates nothing, so no chunk is current until the first read.
    // Afterwards getChunk names the last one loaded.
    EXPECT_EQ(stream.getChunk(), -1);
    Bytes out(65536);
    EXPECT_EQ(stream.read(out.data(), 65536), 65536u);
    EXPECT_EQ(stream.getChunk(), 1);
    EXPECT_EQ(out, two);

    // 40000 bytes: chunk 0 holds 32768, chunk 1 holds 7232.
    ResourceStream oddStream = ResourcePack::openResource("/odd", 0);
    EXPECT_EQ(oddStream.getChunkCount(), 2);
    // Seeking straight to the start of chunk 1 shows that a chunk can be read without reading
    // those before it.
    ASSERT_TRUE(oddStream.setPosition(kChunk));
    Bytes tail(10000);
    EXPECT_EQ(oddStream.read(tail.data(), 10000), 7232u);
    EXPECT_EQ(Bytes(tail.begin(), tail.begin() + 7232), Bytes(odd.begin() + kChunk, odd.end()));

    // A read from 32760 of 16 bytes takes 8 from chunk 0 and 8 from chunk 1.
    ResourceStream across = ResourcePack::openResource("/odd", 0);
    ASSERT_TRUE(across.setPosition(32760));
    uint8_t piece[16];
    EXPECT_EQ(across.read(piece, 16), 16u);
    EXPECT_EQ(Bytes(piece, piece + 16), Bytes(odd.begin() + 32760, odd.begin() + 32776));
    EXPECT_EQ(across.getChunk(), 1);
    EXPECT_EQ(across.getPosition(), 32776u);
}

TEST_F(PacksResourcePack, ReadPastTheEndReturnsWhatRemains)
{
    for (int32_t kind : {0, 1, 2}) {
        const Bytes bytes = packtest::patternBytes(1000, 3);
        // Each kind gets its own file name, and the slot is closed at the end of the loop, so no
        // pass can read the pack of the one before.
        openPack(packOf("/r", bytes, kind), ("k" + std::to_string(kind) + ".bin").c_str());
        ResourceStream stream = ResourcePack::openResource("/r", 0);
        // From 990 of 1000 bytes, a request for 64 returns 10 and the next returns 0. The end
        // itself, 1000, is a legal position, but 1001 is refused and leaves the position
        // unchanged.
        ASSERT_TRUE(stream.setPosition(990));
        uint8_t out[64];
        EXPECT_EQ(stream.read(out, 64), 10u) << kind;
        EXPECT_EQ(stream.read(out, 64), 0u);
        EXPECT_EQ(stream.read(out, 0), 0u);
        EXPECT_EQ(stream.getPosition(), 1000u);
        EXPECT_FALSE(stream.setPosition(1001));
        EXPECT_TRUE(stream.setPosition(1000));
        ResourcePack::close(0);
    }
}

TEST_F(PacksResourcePack, LaterDuplicateHashWins)
{
    ResourcePackWriter writer;
    writer.add("/same", "first", 5, ResourcePackWriter::KindStored);
    writer.add("/other", "other", 5, ResourcePackWriter::KindStored);
    // The later entry differs in length and storage kind too, so the stream must take all its
    // fields from one entry. Both duplicates stay in the table, which is why the count is 3 and
    // not 2.
    writer.add("/same", "second!", 7, ResourcePackWriter::KindZlib);
    openPack(writer.build());
    ResourceStream stream = ResourcePack::openResource("/same", 0);
    EXPECT_EQ(readAll(stream), textBytes("second!"));
    EXPECT_EQ(ResourcePack::getSlot(0)->getEntryCount(), 3);
}

TEST_F(PacksResourcePack, FormatAndEmptyPacks)
{
    Bytes pack = packOf("/a", textBytes("abc"), 0);
    pack[12] = 2;
    // The checksum is made to match again after the format byte is changed, leaving the format as
    // the one thing wrong with the file.
    packtest::fixChecksum(pack);
    m_dir.write("format2.bin", pack);
    EXPECT_EQ(ResourcePack::open("format2.bin", 0), -1);
    EXPECT_EQ(ResourcePack::getSlot(0)->getEntryCount(), 0);
    EXPECT_FALSE(ResourcePack::getSlot(0)->isOpen());
    EXPECT_EQ(ResourcePack::getSlot(0)->getHeader().format, 2); // header bytes stay as read

    ResourcePackWriter empty;
    m_dir.write("empty.bin", empty.build());
    EXPECT_EQ(ResourcePack::open("empty.bin", 1), 0);
    // A pack with no entries opens without error but does not count as valid, so a result of 0
    // from open does not imply that isValid is true.
    EXPECT_FALSE(ResourcePack::isValid(1, false));
    EXPECT_FALSE(ResourcePack::isValid(1, true));
    EXPECT_TRUE(ResourcePack::openResource("/a", 1).isEmpty());

    EXPECT_EQ(ResourcePack::open("missing.bin", 2), -1);
    EXPECT_TRUE(ResourcePack::openResource("/a", 2).isEmpty());
    EXPECT_EQ(ResourcePack::open("test.bin", 7), -1);
    EXPECT_TRUE(ResourcePack::openResource("/a", -1).isEmpty());
}

TEST_F(PacksResourcePack, ChecksumCoversBytesFromTwelve)
{
    const Bytes pack = packOf("/a", packtest::patternBytes(3000, 4), ResourcePackWriter::KindZlib);
    openPack(pack, "good.bin");
    EXPECT_TRUE(ResourcePack::isValid(0, true));
    EXPECT_EQ(ResourcePack::getChecksum(0), packtest::getU32(pack, 8));
    EXPECT_EQ(ResourcePack::getSlot(0)->computeChecksum(), packtest::getU32(pack, 8));

    Bytes checksumChanged = pack;
    // Byte 11 belongs to the stored checksum, which fills bytes 8 to 11. The bundle pack still
    // opens; the mismatch shows only when isValid is asked to compute the sum.
    checksumChanged[11] ^= 0x40;
    m_dir.write("bad.bin", checksumChanged);
    ASSERT_EQ(ResourcePack::open("bad.bin", 1), 0);
    EXPECT_TRUE(ResourcePack::isValid(1, false));
    EXPECT_FALSE(ResourcePack::isValid(1, true));
    EXPECT_FALSE(ResourcePack::openResource("/a", 1).isEmpty()); // the pack stays open

    Bytes signatureChanged = pack;
    // Bytes 0 and 7 lie before the covered range, which starts at 12, so changing them leaves the
    // pack valid. Changing the last data byte below does not.
    signatureChanged[0] ^= 0xff;
    signatureChanged[7] ^= 0xff;
    m_dir.write("sig.bin", signatureChanged);
    ASSERT_EQ(ResourcePack::open("sig.bin", 2), 0);
    EXPECT_TRUE(ResourcePack::isValid(2, true));

    Bytes dataChanged = pack;
    dataChanged.back() ^= 1;
    m_dir.write("data.bin", dataChanged);
    ASSERT_EQ(ResourcePack::open("data.bin", 3), 0);
    EXPECT_FALSE(ResourcePack::isValid(3, true));
}

TEST_F(PacksResourcePack, ClosedSlotFindsNothing)
{
    openPack(packOf("/a", textBytes("abc"), 0));
    ResourcePack::close(0);
    EXPECT_FALSE(ResourcePack::contains("/a", 0));
    EXPECT_EQ(ResourcePack::openResource("/a", 0).getSize(), 0u);
    EXPECT_FALSE(ResourcePack::isValid(0, false));
}

TEST_F(PacksResourcePack, DocumentsComeBeforeTheBundle)
{
    m_dir.write("live.bin", packOf("/who", textBytes("bundle"), 0));
    // The last argument puts this copy in the documents folder under the same name, so the text
    // read back tells which of the two was opened.
    m_dir.write("live.bin", packOf("/who", textBytes("documents"), 0), true);
    ASSERT_EQ(ResourcePack::open("live.bin", 4), 0);
    ResourceStream stream = ResourcePack::openResource("/who", 4);
    EXPECT_EQ(readAll(stream), textBytes("documents"));

    m_dir.write("tex_SD/RAW.bin", packOf("/t", textBytes("raw"), 0));
    ASSERT_EQ(ResourcePack::open("tex_SD/RAW.bin", 1), 0);
    EXPECT_TRUE(ResourcePack::contains("/t", 1));
}

TEST_F(PacksResourcePack, OpenByHashAndPrivatePacks)
{
    m_dir.write("p.bin", packOf("/img", textBytes("pixels"), 0));
    // A pack object used directly belongs to no slot, which its streams report as slot -1.
    ResourcePack pack;
    ASSERT_EQ(pack.open("p.bin"), 0);
    ResourceStream stream = pack.openResourceByHash(f::murmurHash2("/img"));
    EXPECT_EQ(stream.getSlot(), -1);
    EXPECT_EQ(readAll(stream), textBytes("pixels"));
    // A hash that is not in the table gives an empty stream and not the nearest entry.
    EXPECT_TRUE(pack.openResourceByHash(f::murmurHash2("/img") + 1).isEmpty());
}

TEST_F(PacksResourcePack, StreamsMoveAndRelease)
{
    const Bytes bytes = packtest::patternBytes(50000, 5);
    openPack(packOf("/c", bytes, ResourcePackWriter::KindChunked));
    ResourceStream a = ResourcePack::openResource("/c", 0);
    uint8_t head[10];
    ASSERT_EQ(a.read(head, 10), 10u);
    ResourceStream b(std::move(a));
    // The moved-from stream must forget its size and its chunk, or two streams would claim the
    // same buffer. The target goes on from byte 10 and reads the remaining 49990.
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(a.getChunk(), -1);
    EXPECT_EQ(b.getPosition(), 10u);
    Bytes rest(bytes.size() - 10);
    EXPECT_EQ(b.read(rest.data(), static_cast<uint32_t>(rest.size())), rest.size());
    EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.end()), rest);
    ResourceStream c;
    c = std::move(b);
    EXPECT_EQ(c.getSize(), 50000u);
}

TEST_F(PacksResourcePack, StreamOfAReopenedPackStopsReadingChunks)
{
    const Bytes bytes = packtest::patternBytes(3 * kChunk, 6);
    openPack(packOf("/c", bytes, ResourcePackWriter::KindChunked));
    ResourceStream stream = ResourcePack::openResource("/c", 0);
    Bytes out(kChunk);
    ASSERT_EQ(stream.read(out.data(), kChunk), kChunk);
    ResourcePack::close(0);
    // The next chunk would come from a closed (or another) file.
    EXPECT_EQ(stream.read(out.data(), kChunk), 0u);
    // A refused read leaves the position where it was, at the start of the chunk that could not be
    // loaded.
    EXPECT_EQ(stream.getPosition(), kChunk);
    // Opening the same file in the same slot does not revive the old stream. It is tied to the
    // earlier opening, because its chunk offsets might not fit whatever the slot holds now.
    ASSERT_EQ(ResourcePack::open("test.bin", 0), 0);
    EXPECT_EQ(stream.read(out.data(), kChunk), 0u);
}

TEST_F(PacksResourcePack, LoadJson)
{
    ResourcePackWriter writer;
    writer.add("/ok.json", "{\"a\": 1 /* note */}", 19, ResourcePackWriter::KindZlib);
    writer.add("/bad.json", "{\"a\": ", 6, ResourcePackWriter::KindStored);
    openPack(writer.build());

    std::vector<std::string> reports;
    // A lambda that converts to a plain function pointer cannot capture, so the vector travels
    // through the context pointer.
    f::AppError::instance().setObserver(
        [](int kind, const char* text, void* context) {
            EXPECT_EQ(kind, 0);
            static_cast<std::vector<std::string>*>(context)->push_back(text);
        },
        &reports);
    Json::Value value;
    EXPECT_EQ(ResourcePack::loadJson("/ok.json", value), 1);
    EXPECT_EQ(value["a"].asInt(), 1);
    EXPECT_EQ(ResourcePack::loadJson("/missing.json", value), 0);
    EXPECT_EQ(ResourcePack::loadJson("/bad.json", value), 0);
    // A refused resource says why.
    ResourcePack::setInflateCeiling(4);
    EXPECT_EQ(ResourcePack::loadJson("/ok.json", value), 0);
    ResourcePack::setInflateCeiling(ResourcePack::DEFAULT_INFLATE_CEILING);
    // The observer holds a pointer to the local vector, so it has to be removed before the test
    // returns.
    f::AppError::instance().setObserver(nullptr, nullptr);

    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], "Cannot open: /missing.json");
    // rfind with position 0 tests for a prefix. Only the path is fixed here, and the next line
    // merely asks that some text from the parser follows it.
    EXPECT_EQ(reports[1].rfind("/bad.json ", 0), 0u);
    EXPECT_GT(reports[1].size(), std::string("/bad.json ").size());
    EXPECT_EQ(reports[2], "Cannot open: /ok.json: larger than the inflation ceiling");
}

// Whole reads hand on a resource only when every byte came.
TEST_F(PacksResourcePack, ReadWholeRefusesPartialResources)
{
    const Bytes bytes = packtest::patternBytes(3 * kChunk, 12);
    ResourcePackWriter writer;
    writer.add("/c", bytes.data(), static_cast<uint32_t>(bytes.size()), ResourcePackWriter::KindChunked);
    writer.add("/empty", "", 0, ResourcePackWriter::KindStored);
    Bytes pack = writer.build();
    // The entry's first field is the offset of its chunk table: three 4-byte starts, counted from
    // the end of the table. Chunk 2 thus begins at tableAt + 12 plus the word at tableAt + 8.
    // Damage there leaves chunks 0 and 1 whole, hence 65536 of 98304 bytes.
    const uint32_t tableAt = packtest::getU32(pack, packtest::entryField(0, 0));
    pack[tableAt + 12 + packtest::getU32(pack, tableAt + 8) + 5] ^= 0x55; // inside chunk 2
    openPack(pack);

    const struct {
        const char* name;
        uint32_t padding;
        bool whole;
        const char* reason;
    } cases[] = {
        {"/c", 0, false, "cut short, read 65536 of 98304 bytes (damaged)"},
        {"/empty", 1, false, ""},
        {"/none", 1, false, ""},
    };
    for (const auto& c : cases) {
        // Length and reason start with values no case expects, so the checks show that readWhole
        // sets both even when it returns null.
        uint32_t length = 7;
        std::string reason = "x";
        // The caller owns the array that readWhole returns, and the array form of unique_ptr
        // releases it with delete[].
        std::unique_ptr<uint8_t[]> read(ResourcePack::readWhole(c.name, 0, c.padding, length, reason));
        EXPECT_EQ(read != nullptr, c.whole) << c.name;
        EXPECT_EQ(length, 0u) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
    m_dir.write("good.bin", packOf("/t", textBytes("text"), ResourcePackWriter::KindZlib));
    ASSERT_EQ(ResourcePack::open("good.bin", 1), 0);
    uint32_t length = 0;
    std::string reason;
    // A padding of 2 adds zero bytes 4 and 5 after the text. They end the string for the
    // conversion below, but are not counted in the length, which stays 4.
    std::unique_ptr<uint8_t[]> text(ResourcePack::readWhole("/t", 1, 2, length, reason));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.get())), "text");
    EXPECT_EQ(text[5], 0);
}

TEST_F(PacksResourcePack, ReadBlock)
{
    const Bytes plain = textBytes("0123456789");
    const Bytes packed = ResourcePackWriter::compress(plain.data(), 10);
    // The blocks are appended behind a finished pack and have no table entry. readBlock works from
    // absolute file offsets, so it can reach them all the same.
    Bytes file = packOf("/x", textBytes("x"), 0);
    const uint32_t plainAt = static_cast<uint32_t>(file.size());
    file.insert(file.end(), plain.begin(), plain.end());
    const uint32_t packedAt = static_cast<uint32_t>(file.size());
    file.insert(file.end(), packed.begin(), packed.end());
    openPack(file);
    ResourcePack* pack = ResourcePack::getSlot(0);

    uint8_t out[16] = {};
    // Stored and plain length are both 10, so the bytes are copied as they are. The packed block
    // has a different stored length and is inflated, and must then fill exactly 10 bytes: 9 and 11
    // are both refused.
    EXPECT_TRUE(ResourcePack::readBlock(plainAt, 10, out, 10, pack));
    EXPECT_EQ(Bytes(out, out + 10), plain);
    EXPECT_TRUE(ResourcePack::readBlock(packedAt, static_cast<uint32_t>(packed.size()), out, 10, pack));
    EXPECT_EQ(Bytes(out, out + 10), plain);
    // Inflating to another length, a block past the end, no pack.
    EXPECT_FALSE(ResourcePack::readBlock(packedAt, static_cast<uint32_t>(packed.size()), out, 9, pack));
    EXPECT_FALSE(ResourcePack::readBlock(packedAt, static_cast<uint32_t>(packed.size()), out, 11, pack));
    EXPECT_FALSE(ResourcePack::readBlock(packedAt, static_cast<uint32_t>(packed.size()) + 1, out, 10, pack));
    EXPECT_FALSE(ResourcePack::readBlock(0xfffffff0u, 10, out, 10, pack));
    EXPECT_FALSE(ResourcePack::readBlock(plainAt, 10, out, 10, nullptr));
}

// Hostile packs: each is refused with an empty stream, a failed open or a
// short read, never a read outside the data.
TEST_F(PacksResourcePack, HostileEntries)
{
    const Bytes whole = packtest::patternBytes(5000, 8);
    const Bytes chunked = packtest::patternBytes(3 * kChunk, 9);
    ResourcePackWriter writer;
    writer.add("/stored", whole.data(), 5000, ResourcePackWriter::KindStored);
    writer.add("/zlib", whole.data(), 5000, ResourcePackWriter::KindZlib);
    writer.add("/chunked", chunked.data(), 3 * kChunk, ResourcePackWriter::KindChunked);
    const Bytes good = writer.build();
    const uint32_t fileSize = static_cast<uint32_t>(good.size());
    // A chunked entry's offset leads to its table of chunk starts, so the cases can patch single
    // starts. Setting start 1 equal to start 2 makes chunk 1 empty; setting start 2 to 1 makes the
    // table run backwards.
    const uint32_t chunkTableAt = packtest::getU32(good, packtest::entryField(2, 0));

    struct Case {
        const char* what;
        int entry;
        size_t at; // absolute offset to patch
        uint32_t value;
        const char* name;
    };
    // In the case where the offset wraps, 0xfffffff0 plus 5000 comes to 4984 in 32 bits, which is
    // inside the file. A bounds check that added the two in 32 bits would accept it. The sizes
    // 4999 and 5001 miss the true length by one on either side.
    const Case cases[] = {
        {"stored data past the end", 0, packtest::entryField(0, 0), fileSize - 100, "/stored"},
        {"stored size past the end", 0, packtest::entryField(0, 8), fileSize, "/stored"},
        {"stored offset wraps", 0, packtest::entryField(0, 0), 0xfffffff0u, "/stored"},
        {"zlib stored size past the end", 1, packtest::entryField(1, 4), fileSize, "/zlib"},
        {"zlib size beyond any inflation", 1, packtest::entryField(1, 8), 0xfffffff0u, "/zlib"},
        {"zlib size larger than it inflates to", 1, packtest::entryField(1, 8), 5001, "/zlib"},
        {"zlib size smaller than it inflates to", 1, packtest::entryField(1, 8), 4999, "/zlib"},
        {"unknown kind", 1, packtest::entryField(1, 16), 3, "/zlib"},
        {"chunk table past the end", 2, packtest::entryField(2, 4), fileSize, "/chunked"},
        {"chunk table larger than the entry", 2, packtest::entryField(2, 8), 0xfffffff0u, "/chunked"},
        {"chunk start past the data", 2, chunkTableAt + 4, 0x7fffffffu, "/chunked"},
        {"chunk table runs backwards", 2, chunkTableAt + 8, 1, "/chunked"},
        {"empty chunk", 2, chunkTableAt + 4, packtest::getU32(good, chunkTableAt + 8), "/chunked"},
    };
    for (const Case& c : cases) {
        Bytes pack = good;
        packtest::putU32(pack, c.at, c.value);
        m_dir.write("hostile.bin", pack);
        // One patched word does not stop the pack from opening, since the damage lies inside an
        // entry. The refusal has to come from openResource.
        ASSERT_EQ(ResourcePack::open("hostile.bin", 0), 0) << c.what;
        ResourceStream stream = ResourcePack::openResource(c.name, 0);
        EXPECT_TRUE(stream.isEmpty()) << c.what;
        // Sizes no entry could hold stop at the ceiling first.
        EXPECT_EQ(stream.getError(), c.value == 0xfffffff0u && c.at == packtest::entryField(c.entry, 8)
                                         ? ResourceStream::ErrorTooLarge
                                         : ResourceStream::ErrorDamaged)
            << c.what;
        uint8_t out[16];
        EXPECT_EQ(stream.read(out, 16), 0u) << c.what;
        ResourcePack::close(0);
    }
}

TEST_F(PacksResourcePack, CorruptChunkGivesAShortRead)
{
    const Bytes bytes = packtest::patternBytes(3 * kChunk, 10);
    Bytes pack = packOf("/c", bytes, ResourcePackWriter::KindChunked);
    const uint32_t tableAt = packtest::getU32(pack, packtest::entryField(0, 0));
    // Chunk 1 begins after the three-word table plus its own start, the second word. Five bytes
    // further lies inside its compressed data, so the table stays valid and the stream still opens
    // at full size.
    const uint32_t chunk1 = tableAt + 12 + packtest::getU32(pack, tableAt + 4);
    pack[chunk1 + 5] ^= 0x55; // inside chunk 1's zlib stream
    openPack(pack);

    ResourceStream stream = ResourcePack::openResource("/c", 0);
    ASSERT_EQ(stream.getSize(), 3 * kChunk);
    Bytes out(3 * kChunk);
    EXPECT_EQ(stream.read(out.data(), 3 * kChunk), kChunk);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + kChunk), Bytes(bytes.begin(), bytes.begin() + kChunk));
    EXPECT_EQ(stream.getPosition(), kChunk);
    // After a failed inflate no chunk counts as loaded. Otherwise a later read could serve the
    // partly written buffer as if it were chunk 1.
    EXPECT_EQ(stream.getChunk(), -1);
    // Chunk 2 is still readable past the bad one.
    ASSERT_TRUE(stream.setPosition(2 * kChunk));
    EXPECT_EQ(stream.read(out.data(), kChunk), kChunk);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + kChunk), Bytes(bytes.begin() + 2 * kChunk, bytes.end()));
}

TEST_F(PacksResourcePack, TruncatedFilesFailToOpen)
{
    const Bytes good = packOf("/a", textBytes("abcdef"), 0);
    // The first three lengths end inside the header, whose entry count occupies bytes 14 and 15.
    // The others have a header but not the whole entry table, and must fail too.
    for (size_t length : {0u, 8u, 15u, 16u, 30u, 39u}) {
        m_dir.write("short.bin", Bytes(good.begin(), good.begin() + static_cast<long>(length)));
        EXPECT_EQ(ResourcePack::open("short.bin", 0), -1) << length;
        EXPECT_EQ(ResourcePack::getSlot(0)->getEntryCount(), 0);
    }
    // An entry count larger than the table that follows.
    Bytes lying = good;
    // Both bytes of the entry count are set, which announces 65535 entries where the file holds
    // one.
    lying[14] = 0xff;
    lying[15] = 0xff;
    m_dir.write("lying.bin", lying);
    EXPECT_EQ(ResourcePack::open("lying.bin", 0), -1);
    // Data truncated after a whole table: the pack opens, the entry does not.
    m_dir.write("cut.bin", Bytes(good.begin(), good.end() - 2));
    ASSERT_EQ(ResourcePack::open("cut.bin", 0), 0);
    EXPECT_TRUE(ResourcePack::openResource("/a", 0).isEmpty());
}

TEST_F(PacksResourcePack, FailedOpenKeepsThePackAsItWas)
{
    openPack(packOf("/a", textBytes("abc"), 0));
    EXPECT_EQ(ResourcePack::open("nope.bin", 0), -1);
    // The new file does not exist, so the open fails and the slot goes on serving the pack it
    // already had.
    EXPECT_TRUE(ResourcePack::contains("/a", 0));
}

// Every way a pack file can fail to open keeps its own reason.
TEST_F(PacksResourcePack, FailedOpensKeepTheirReason)
{
    const Bytes good = packOf("/a", textBytes("abcdef"), 0);
    Bytes format2 = good;
    format2[12] = 2;
    Bytes lying = good;
    // Only the low byte of the count is changed, giving 255 entries, already far more than this
    // small file can hold.
    lying[14] = 0xff;
    struct Case {
        const char* what;
        const char* file;
        int error;
    };
    m_dir.write("header.bin", Bytes(good.begin(), good.begin() + 8));
    m_dir.write("format.bin", format2);
    m_dir.write("table.bin", lying);
    // Writing a file below folder.bin turns that name into a directory, which must be told apart
    // from a missing file.
    m_dir.write("folder.bin/inside", good);
    m_dir.write("locked.bin", good);
    std::filesystem::permissions(m_dir.bundle() + "/locked.bin", std::filesystem::perms::none);
    std::vector<Case> cases = {
        {"missing", "missing.bin", ResourcePack::ErrorMissing},
        {"a folder", "folder.bin", ResourcePack::ErrorNotAFile},
        {"truncated header", "header.bin", ResourcePack::ErrorTruncatedHeader},
        {"format 2", "format.bin", ResourcePack::ErrorFormat},
        {"entry table past the end", "table.bin", ResourcePack::ErrorBadEntryTable},
    };
    if (geteuid() != 0) { // permissions do not stop root
        cases.push_back({"unreadable", "locked.bin", ResourcePack::ErrorPermission});
    }
    for (const Case& c : cases) {
        // A new object for each case, so the error read below cannot be left over from the case
        // before.
        ResourcePack pack;
        EXPECT_EQ(pack.open(c.file), -1) << c.what;
        EXPECT_EQ(pack.getError(), c.error) << c.what << ": " << ResourcePack::describeError(pack.getError());
        EXPECT_EQ(pack.getSource(), ResourcePack::SourceNone) << c.what;
    }
    Bytes badChecksum = good;
    badChecksum.back() ^= 1;
    m_dir.write("checksum.bin", badChecksum);
    ResourcePack pack;
    ASSERT_EQ(pack.open("checksum.bin"), 0);
    EXPECT_EQ(pack.getError(), ResourcePack::ErrorNone);
    EXPECT_EQ(pack.getSource(), ResourcePack::SourceBundle);
    // The checksum is compared here and not by open for a bundle pack, so getError changes from
    // ErrorNone to ErrorChecksum through this call. Code that wants the result of open must read
    // it first.
    EXPECT_FALSE(pack.isValid(true));
    EXPECT_EQ(pack.getError(), ResourcePack::ErrorChecksum);
    EXPECT_STREQ(ResourcePack::describeError(ResourcePack::ErrorChecksum), "bad checksum");
}

// A damaged Documents copy must not hide the good bundle copy: it is
// reported and the bundle copy opens, and the caller can see which did.
TEST_F(PacksResourcePack, DamagedDocumentsCopyFallsBackToTheBundle)
{
    const Bytes bundle = packOf("/who", textBytes("bundle"), 0);
    const Bytes documents = packOf("/who", textBytes("documents"), 0);
    Bytes checksum = documents;
    // The same damage that a bundle pack opens with is enough to refuse a documents copy, so that
    // copy's checksum is verified during open.
    checksum.back() ^= 1;
    Bytes format = documents;
    format[12] = 9;
    packtest::fixChecksum(format);
    struct Case {
        const char* what;
        Bytes bytes;
        int error;
        bool folder;
    };
    const Case cases[] = {
        {"bad checksum", checksum, ResourcePack::ErrorChecksum, false},
        {"cut to its header", Bytes(documents.begin(), documents.begin() + 20), ResourcePack::ErrorBadEntryTable, false},
        {"emptied", Bytes(), ResourcePack::ErrorTruncatedHeader, false},
        {"a folder in its place", Bytes(), ResourcePack::ErrorNotAFile, true},
        {"wrong format", format, ResourcePack::ErrorFormat, false},
    };
    std::vector<std::string> reported;
    f::AppError::instance().setObserver(
        [](int, const char* text, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(text); },
        &reported);
    m_dir.write("live.bin", bundle);
    for (const Case& c : cases) {
        // The case before may have left a file or a folder under this name. Either would get in
        // the way of creating the other kind, so both are removed first.
        std::filesystem::remove_all(m_dir.documents() + "/live.bin");
        if (c.folder) {
            std::filesystem::create_directories(m_dir.documents() + "/live.bin");
        } else {
            m_dir.write("live.bin", c.bytes, true);
        }
        // Cleared for each case, so the comparison below also proves that one refusal is reported
        // exactly once.
        reported.clear();
        ASSERT_EQ(ResourcePack::open("live.bin", 4), 0) << c.what;
        const ResourcePack& pack = *ResourcePack::getSlot(4);
        EXPECT_EQ(pack.getSource(), ResourcePack::SourceBundle) << c.what;
        EXPECT_EQ(pack.getFallbackError(), c.error) << c.what;
        ResourceStream stream = ResourcePack::openResource("/who", 4);
        EXPECT_EQ(readAll(stream), textBytes("bundle")) << c.what;
        const std::string expected = std::string("Documents copy refused, using the bundle copy:\nlive.bin: ") +
                                     ResourcePack::describeError(c.error);
        EXPECT_EQ(reported, std::vector<std::string>{expected}) << c.what;
    }

    // A whole Documents copy is used; without a bundle copy a damaged one
    // fails the open with its own reason.
    m_dir.write("live.bin", documents, true);
    ASSERT_EQ(ResourcePack::open("live.bin", 4), 0);
    EXPECT_EQ(ResourcePack::getSlot(4)->getSource(), ResourcePack::SourceDocuments);
    EXPECT_EQ(ResourcePack::getSlot(4)->getFallbackError(), ResourcePack::ErrorNone);
    // This name exists only in the documents folder, so there is nothing to fall back to and the
    // checksum error becomes the result of the open itself.
    m_dir.write("content.bin", checksum, true);
    EXPECT_EQ(ResourcePack::open("content.bin", 3), -1);
    EXPECT_EQ(ResourcePack::getSlot(3)->getError(), ResourcePack::ErrorChecksum);
    f::AppError::instance().setObserver(nullptr, nullptr);
}

// No resource larger than the ceiling is opened, whatever its kind; zlib
// entries stop at their announced size however much the stream holds.
TEST_F(PacksResourcePack, InflationCeiling)
{
    // A megabyte of zeros compresses to very little, so a limit applied to the stored size would
    // let the compressed entries through. The ceiling must be compared with the full size.
    const Bytes zeros(1u << 20, 0);
    ResourcePackWriter writer;
    writer.add("/stored", zeros.data(), static_cast<uint32_t>(zeros.size()), ResourcePackWriter::KindStored);
    writer.add("/zlib", zeros.data(), static_cast<uint32_t>(zeros.size()), ResourcePackWriter::KindZlib);
    writer.add("/chunked", zeros.data(), static_cast<uint32_t>(zeros.size()), ResourcePackWriter::KindChunked);
    openPack(writer.build());

    ASSERT_EQ(ResourcePack::getInflateCeiling(), ResourcePack::DEFAULT_INFLATE_CEILING);
    for (const char* name : {"/stored", "/zlib", "/chunked"}) {
        // One byte below the size refuses the resource, and the exact size lets it open, so the
        // limit is inclusive.
        ResourcePack::setInflateCeiling((1u << 20) - 1);
        ResourceStream refused = ResourcePack::openResource(name, 0);
        EXPECT_TRUE(refused.isEmpty()) << name;
        EXPECT_EQ(refused.getError(), ResourceStream::ErrorTooLarge) << name;
        ResourcePack::setInflateCeiling(1u << 20);
        ResourceStream stream = ResourcePack::openResource(name, 0);
        EXPECT_EQ(stream.getError(), ResourceStream::ErrorNone) << name;
        EXPECT_EQ(readAll(stream), zeros) << name;
    }
    // The ceiling is static, so leaving it lowered would make larger resources fail in tests that
    // run later in the same process.
    ResourcePack::setInflateCeiling(ResourcePack::DEFAULT_INFLATE_CEILING);
    EXPECT_EQ(ResourcePack::openResource("/none", 0).getError(), ResourceStream::ErrorNotFound);
    EXPECT_EQ(ResourcePack::openResource("/none", 9).getError(), ResourceStream::ErrorNotFound);
}

TEST(PacksResourcePackWriter, AutoKindAndPlainChunks)
{
    const Bytes text(5000, 'z');
    const Bytes noise = packtest::patternBytes(5000, 11);
    Bytes random(5000);
    uint32_t x = 12345;
    for (uint8_t& b : random) {
        // A fixed seed gives the same bytes on every run. The high byte is taken because the low
        // bits of such a generator repeat after a short period and would compress.
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 24);
    }
    // Data that shrinks is stored as zlib, data that does not is stored plain, and so is an empty
    // input. Two full chunks of pattern bytes are chunked instead.
    EXPECT_EQ(ResourcePackWriter::chooseKind(text.data(), 5000), ResourcePackWriter::KindZlib);
    EXPECT_EQ(ResourcePackWriter::chooseKind(random.data(), 5000), ResourcePackWriter::KindStored);
    EXPECT_EQ(ResourcePackWriter::chooseKind(nullptr, 0), ResourcePackWriter::KindStored);
    const Bytes big = packtest::patternBytes(2 * kChunk, 1);
    EXPECT_EQ(ResourcePackWriter::chooseKind(big.data(), 2 * kChunk), ResourcePackWriter::KindChunked);

    // Incompressible chunks are stored plain: stored length == plain length.
    Bytes wide(kChunk + 100);
    for (uint8_t& b : wide) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 24);
    }
    const Bytes pack = packOf("/w", wide, ResourcePackWriter::KindChunked);
    const uint32_t at = packtest::getU32(pack, packtest::entryField(0, 0));
    // 32868 bytes make two chunks, so the table is two words. Start 1 equals 32768, which shows
    // chunk 0 was stored at its plain length, and the whole takes 8 + 32768 + 100 = 32876 bytes.
    EXPECT_EQ(packtest::getU32(pack, at), 0u);
    EXPECT_EQ(packtest::getU32(pack, at + 4), kChunk);
    EXPECT_EQ(packtest::getU32(pack, packtest::entryField(0, 4)), 8 + kChunk + 100);
}

} // namespace

// Readers on other threads and the application's teardown of the slots.
TEST(PacksSlotUse, TheSoleUseWaitsForReadersAndTellsThemItWaits)
{
    // Held through a pointer so that the test can let go of the slots at a chosen moment, while
    // the other thread is waiting.
    auto reader = std::make_unique<f::ResourcePack::SharedUse>();
    ASSERT_TRUE(reader->held());
    EXPECT_FALSE(f::ResourcePack::soleUseWanted());
    std::atomic<bool> sole{false};
    std::thread teardown([&] {
        // The constructor blocks while a reader holds the slots, so the flag on the next line
        // cannot be set before the reader is released.
        const f::ResourcePack::SoleUse use;
        sole = true;
        // Held: no reader gets in, and one that does not wait is refused.
        EXPECT_FALSE(f::ResourcePack::SharedUse(false).held());
    });
    // Waits until the other thread has announced itself. Without this, the check that it has not
    // got in could pass merely because the thread had not started.
    while (!f::ResourcePack::soleUseWanted())
        std::this_thread::yield();
    EXPECT_FALSE(sole.load());
    reader.reset();
    // Joining comes before the last checks, so the sole use has ended by then: nobody is waiting
    // for it, and a reader that does not wait gets in again.
    teardown.join();
    EXPECT_TRUE(sole.load());
    EXPECT_FALSE(f::ResourcePack::soleUseWanted());
    EXPECT_TRUE(f::ResourcePack::SharedUse(false).held());
}
