// The main job run on damaged copies of the built packs: every fault is
// named (file and reason), the run exits non-zero and never says "done", and
// no entry inflates past the ceiling.
#include "support/PackFixture.h"

#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"
#include "foundation/util/MurmurHash2.h"
#include "tools/lib/LanguagePackWriter.h"
#include "tools/lib/ResourcePackWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using packtest::Bytes;

const char* const kPackFiles[] = {"data.bin", "tex_SD/RAW.bin", "tex_SD/PVRTC.bin", "audio.bin", "live.bin"};

Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A zlib stream of mebibytes MiB of zeros, built from one flushed 1 MiB
// piece repeated: after a full flush every further piece compresses alike.
Bytes zlibBomb(uint32_t mebibytes)
{
    z_stream z {};
    EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
    const Bytes zeros(1u << 20, 0);
    auto pump = [&](int flush) {
        Bytes produced;
        uint8_t block[65536];
        z.next_in = const_cast<Bytes::value_type*>(zeros.data());
        z.avail_in = flush == Z_FINISH ? 0 : static_cast<uInt>(zeros.size());
        do {
            z.next_out = block;
            z.avail_out = sizeof(block);
            deflate(&z, flush);
            produced.insert(produced.end(), block, block + (sizeof(block) - z.avail_out));
        } while (z.avail_out == 0);
        return produced;
    };
    Bytes stream = pump(Z_FULL_FLUSH);
    const Bytes piece = pump(Z_FULL_FLUSH);
    const Bytes tail = pump(Z_FINISH);
    deflateEnd(&z);
    for (uint32_t i = 1; i < mebibytes; ++i) {
        stream.insert(stream.end(), piece.begin(), piece.end());
    }
    stream.insert(stream.end(), tail.begin(), tail.end());
    // Adler-32 of n zeros: a stays 1, b counts the bytes.
    const uint32_t adler = ((static_cast<uint32_t>((uint64_t {mebibytes} << 20) % 65521)) << 16) | 1u;
    for (int i = 0; i < 4; ++i) {
        stream[stream.size() - 4 + static_cast<size_t>(i)] = static_cast<uint8_t>(adler >> (24 - 8 * i));
    }
    return stream;
}

// Bytes a zlib stream really inflates to, or -1 when it is not one.
int64_t inflatedLength(const Bytes& stream)
{
    z_stream z {};
    inflateInit(&z);
    std::vector<uint8_t> out(1u << 20);
    z.next_in = const_cast<uint8_t*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        status = inflate(&z, Z_NO_FLUSH);
    }
    const int64_t total = status == Z_STREAM_END ? static_cast<int64_t>(z.total_out) : -1;
    inflateEnd(&z);
    return total;
}

struct RunResult {
    int exitCode = -1;
    std::string output;
    long maxRssKiB = 0;
};

// One case: a fresh copy of the built packs in a private bundle folder,
// with a private Documents folder.
class Sandbox {
public:
    Sandbox()
    {
        std::string pattern = (fs::temp_directory_path() / "kv_headless_XXXXXX").string();
        EXPECT_NE(mkdtemp(&pattern[0]), nullptr);
        m_root = pattern;
        fs::permissions(m_root, fs::perms(0755));
        for (const char* file : kPackFiles) {
            fs::create_directories((bundle() / file).parent_path());
            fs::copy_file(fs::path(KV_BUILD_DATA_DIR) / file, bundle() / file);
        }
        fs::create_directories(documents());
        fs::permissions(m_root / "home", fs::perms::all);
        fs::permissions(documents(), fs::perms::all);
    }
    ~Sandbox()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    fs::path bundle() const { return m_root / "bundle"; }
    // What the client takes as its Documents folder under this home.
    fs::path documents() const { return m_root / "home" / "korvane"; }

    // Rebuilds pack file from its own entries, each passed through edit
    // (bytes and kind can change); returns the entry position of each hash.
    std::map<uint32_t, int> repack(const char* file,
                                   const std::function<void(uint32_t hash, Bytes& bytes, int32_t& kind)>& edit) const
    {
        f::File::setBundleDirectory(bundle().c_str());
        f::File::setUserDirectories((m_root / "none").c_str(), (m_root / "none").c_str());
        f::ResourcePack pack;
        EXPECT_EQ(pack.open(file), 0) << file;
        f::ResourcePackWriter writer;
        std::map<uint32_t, int> positions;
        for (int32_t i = 0; i < pack.getEntryCount(); ++i) {
            const f::ResourcePack::Entry& entry = *pack.getEntry(i);
            f::ResourceStream stream = pack.openResourceByHash(entry.nameHash);
            Bytes bytes(stream.getSize());
            EXPECT_EQ(stream.read(bytes.data(), stream.getSize()), stream.getSize());
            int32_t kind = entry.kind;
            edit(entry.nameHash, bytes, kind);
            positions[entry.nameHash] = i;
            writer.addByHash(entry.nameHash, bytes.data(), static_cast<uint32_t>(bytes.size()), kind);
        }
        pack.close();
        EXPECT_TRUE(writer.writeFile((bundle() / file).string()));
        f::File::setBundleDirectory(nullptr);
        f::File::setUserDirectories(nullptr, nullptr);
        return positions;
    }

    // Replaces resource name of pack file by a zlib bomb of bombMiB MiB that
    // announces announcedBytes.
    void plantBomb(const char* file, const char* name, uint32_t bombMiB, uint32_t announcedBytes) const
    {
        const Bytes bomb = zlibBomb(bombMiB);
        ASSERT_LT(bomb.size(), 2u << 20);
        ASSERT_EQ(inflatedLength(bomb), int64_t {bombMiB} << 20);
        const uint32_t hash = f::murmurHash2(name);
        // Stored as it stands first, then marked as a zlib entry of the size
        // it announces.
        const std::map<uint32_t, int> positions = repack(file, [&](uint32_t h, Bytes& bytes, int32_t& kind) {
            if (h == hash) {
                bytes = bomb;
                kind = f::ResourcePackWriter::KindStored;
            }
        });
        Bytes pack = readFile(bundle() / file);
        const int at = positions.at(hash);
        pack[packtest::entryField(at, 16)] = f::ResourcePack::KindZlib;
        packtest::putU32(pack, packtest::entryField(at, 4), static_cast<uint32_t>(bomb.size()));
        packtest::putU32(pack, packtest::entryField(at, 8), announcedBytes);
        packtest::fixChecksum(pack);
        writeFile(bundle() / file, pack);
    }

    // Runs kv_headless on the bundle; asNobody drops root rights first so
    // that file permissions apply.
    RunResult run(bool asNobody = false) const
    {
        const std::string log = (m_root / "run.log").string();
        const std::string rss = (m_root / "peak.kib").string();
        const std::string bundlePath = bundle().string();
        const std::string home = (m_root / "home").string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            // The probe writes here, with or without root rights.
            const int peakFile = ::open(rss.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            fchmod(peakFile, 0666);
            ::close(peakFile);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", home.c_str(), 1);
            setenv("XDG_CACHE_HOME", home.c_str(), 1);
            if (asNobody) {
                setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
                    _exit(126);
                }
                prctl(PR_SET_DUMPABLE, 1);
            }
            // The battles are not what these runs check: a short one keeps the
            // sanitizer build quick.
            // Through the probe: this child's own peak would count the whole
            // test process it was forked from.
            execl(KV_RSS_PROBE_PATH, "kv_rss_probe", rss.c_str(), KV_HEADLESS_PATH, "--data", bundlePath.c_str(),
                  "--max-ticks", "600", static_cast<char*>(nullptr));
            _exit(127);
        }
        RunResult result;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid) {
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        const Bytes peak = readFile(rss);
        result.maxRssKiB = std::atol(std::string(peak.begin(), peak.end()).c_str());
        const Bytes text = readFile(log);
        result.output.assign(text.begin(), text.end());
        return result;
    }

private:
    fs::path m_root;
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class HeadlessDamagedData : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(fs::path(KV_BUILD_DATA_DIR) / "live.bin")) {
            GTEST_SKIP() << "the packs are not built";
        }
    }
};

// Far below a whole inflated bomb, far above what a refused one costs (the
// sanitizer build included).
constexpr long kRssLimitKiB = 512 * 1024;

TEST_F(HeadlessDamagedData, IntactPacksRunToDone)
{
    Sandbox box;
    const RunResult run = box.run();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "\ndone\n")) << run.output;
    EXPECT_FALSE(contains(run.output, "reported:")) << run.output;
}

TEST_F(HeadlessDamagedData, EachFaultIsNamedAndFailsTheRun)
{
    struct Case {
        const char* what;
        std::function<void(const Sandbox&)> damage;
        std::vector<const char*> named; // each must appear in the output
        bool asNobody;
    };
    const uint32_t langHash = f::murmurHash2("/gen/lang/en.bin");
    const uint32_t settingsHash = f::murmurHash2("/logic/settings.json");
    const std::vector<Case> cases = {
        {"cut",
         [](const Sandbox& box) {
             const Bytes pack = readFile(box.bundle() / "live.bin");
             writeFile(box.bundle() / "live.bin", Bytes(pack.begin(), pack.begin() + static_cast<long>(pack.size() / 2)));
         },
         {"live.bin: bad checksum"}, false},
        {"emptied", [](const Sandbox& box) { writeFile(box.bundle() / "data.bin", Bytes()); },
         {"data.bin: truncated header"}, false},
        {"directory",
         [](const Sandbox& box) {
             fs::remove(box.bundle() / "audio.bin");
             fs::create_directories(box.bundle() / "audio.bin");
         },
         {"audio.bin: not a file"}, false},
        {"unreadable", [](const Sandbox& box) { fs::permissions(box.bundle() / "live.bin", fs::perms::none); },
         {"live.bin: permission denied"}, geteuid() == 0},
        {"bad checksum",
         [](const Sandbox& box) {
             Bytes pack = readFile(box.bundle() / "data.bin");
             pack.back() ^= 0x20;
             writeFile(box.bundle() / "data.bin", pack);
         },
         {"data.bin: bad checksum"}, false},
        {"language pack with bad counts and fixed checksum",
         [langHash](const Sandbox& box) {
             box.repack("data.bin", [langHash](uint32_t hash, Bytes& bytes, int32_t&) {
                 if (hash == langHash) {
                     packtest::putU32(bytes, 4, packtest::getU32(bytes, 4) + 1);
                 }
             });
         },
         {"Language pack refused:", "/gen/lang/en.bin in pack 0", "runs past the end"}, false},
        {"language overlay with bad counts",
         [langHash](const Sandbox& box) {
             box.repack("live.bin", [langHash](uint32_t hash, Bytes& bytes, int32_t&) {
                 if (hash == langHash) {
                     packtest::putU32(bytes, 4, 0x7fffffff);
                 }
             });
         },
         {"Language overlay ignored:", "/gen/lang/en.bin in pack 4", "record count 2147483647 does not fit"}, false},
        {"broken settings JSON",
         [settingsHash](const Sandbox& box) {
             box.repack("live.bin", [settingsHash](uint32_t hash, Bytes& bytes, int32_t&) {
                 if (hash == settingsHash) {
                     bytes.resize(bytes.size() / 2);
                 }
             });
         },
         {"/logic/settings.json: not valid JSON"}, false},
        {"inflation bomb", [](const Sandbox& box) { box.plantBomb("live.bin", "/logic/settings.json", 1024, 1u << 30); },
         {"/logic/settings.json: larger than the inflation ceiling"}, false},
        {"inflation bomb announcing less than the ceiling",
         [](const Sandbox& box) { box.plantBomb("live.bin", "/logic/settings.json", 1024, 48u << 20); },
         {"/logic/settings.json: damaged"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        c.damage(box);
        const RunResult run = box.run(c.asNobody);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        for (const char* part : c.named) {
            EXPECT_TRUE(contains(run.output, part)) << "missing \"" << part << "\" in:\n" << run.output;
        }
        EXPECT_TRUE(contains(run.output, "reported:")) << run.output;
        EXPECT_FALSE(contains(run.output, "done")) << run.output;
        EXPECT_GT(run.maxRssKiB, 0) << "the probe measured the run";
        EXPECT_LT(run.maxRssKiB, kRssLimitKiB);
    }
}

// A damaged Documents copy is reported, and the run goes on whole with the
// bundle copy.
TEST_F(HeadlessDamagedData, DamagedDocumentsCopyFallsBackToTheBundle)
{
    Sandbox box;
    Bytes pack = readFile(box.bundle() / "live.bin");
    pack[pack.size() / 2] ^= 0x55;
    writeFile(box.documents() / "live.bin", pack);
    const RunResult run = box.run();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "Documents copy refused, using the bundle copy: live.bin: bad checksum"))
        << run.output;
    EXPECT_TRUE(contains(run.output, "\ndone\n")) << run.output;
}

} // namespace
