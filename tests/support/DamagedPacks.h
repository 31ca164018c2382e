#pragma once

// Damaged copies of the built packs, made on the fly (never stored): a
// private bundle with a copy of every pack and a private home (Documents
// folder, save and server accounts), the damage a case asks for, and a run
// of a program on it with its exit status, output and peak memory.
#include "support/PackFixture.h"

#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"
#include "foundation/util/MurmurHash2.h"
#include "tools/lib/ResourcePackWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace damaged {

namespace fs = std::filesystem;
using packtest::Bytes;

inline const char* const kPackFiles[] = {"data.bin", "tex_SD/RAW.bin", "tex_SD/PVRTC.bin", "audio.bin", "live.bin"};

inline Bytes readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A zlib stream of mebibytes MiB of zeros, built from one flushed 1 MiB
// piece repeated: after a full flush every further piece compresses alike.
inline Bytes zlibBomb(uint32_t mebibytes)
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
inline int64_t inflatedLength(const Bytes& stream)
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
        // Made and checked (inflated whole once) per size, then reused.
        static std::map<uint32_t, Bytes> made;
        if (made.find(bombMiB) == made.end()) {
            Bytes fresh = zlibBomb(bombMiB);
            ASSERT_LT(fresh.size(), 2u << 20);
            ASSERT_EQ(inflatedLength(fresh), int64_t {bombMiB} << 20);
            made[bombMiB] = std::move(fresh);
        }
        const Bytes& bomb = made[bombMiB];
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

    // Runs program with arguments (the bundle's path for "@bundle") through
    // the memory probe, HOME and XDG_DATA_HOME the private home; asNobody
    // drops root rights first so that file permissions apply. extraEnv:
    // NAME=VALUE texts set for the run.
    RunResult runProgram(const std::string& program, const std::vector<std::string>& arguments, bool asNobody = false,
                         const std::vector<std::string>& extraEnv = {}) const
    {
        const std::string log = (m_root / "run.log").string();
        const std::string rss = (m_root / "peak.kib").string();
        const std::string home = (m_root / "home").string();
        std::vector<std::string> all = {"kv_rss_probe", rss, program};
        for (const std::string& argument : arguments)
            all.push_back(argument == "@bundle" ? bundle().string() : argument);
        std::vector<char*> argv;
        for (std::string& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = extraEnv;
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
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            for (std::string& variable : env)
                putenv(variable.data());
            if (asNobody) {
                setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
                    _exit(126);
                }
                prctl(PR_SET_DUMPABLE, 1);
            }
            // Through the probe: this child's own peak would count the whole
            // test process it was forked from.
            execv(KV_RSS_PROBE_PATH, argv.data());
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

    // kv_headless on the bundle with a short battle (the battles are not
    // what these runs check; a short one keeps the sanitizer build quick).
    RunResult run(bool asNobody = false) const
    {
        return runProgram(KV_HEADLESS_PATH, {"--data", "@bundle", "--max-ticks", "600"}, asNobody);
    }

    // Every file the run left in the Documents folder (save, key store,
    // server accounts), by its path relative to it.
    std::vector<std::string> documentsFiles() const
    {
        std::vector<std::string> files;
        std::error_code error;
        for (fs::recursive_directory_iterator it(documents(), error), end; !error && it != end; it.increment(error)) {
            if (it->is_regular_file())
                files.push_back(fs::relative(it->path(), documents()).string());
        }
        return files;
    }

    fs::path root() const { return m_root; }

    // Edits resource name of pack file in place (its bytes and storage
    // kind), the pack rebuilt with its checksum right.
    void editResource(const char* file, const char* name, const std::function<void(Bytes& bytes, int32_t& kind)>& edit) const
    {
        const uint32_t hash = f::murmurHash2(name);
        repack(file, [&](uint32_t h, Bytes& bytes, int32_t& kind) {
            if (h == hash)
                edit(bytes, kind);
        });
    }

    // The stored bytes of resource name in pack file (as the pack holds
    // them: compressed for zlib and chunked entries), to damage in place;
    // the pack's checksum is made right again afterwards.
    void editStoredBytes(const char* file, const char* name, const std::function<void(uint8_t* bytes, uint32_t length)>& edit) const
    {
        f::File::setBundleDirectory(bundle().c_str());
        f::File::setUserDirectories((m_root / "none").c_str(), (m_root / "none").c_str());
        f::ResourcePack pack;
        EXPECT_EQ(pack.open(file), 0) << file;
        const f::ResourcePack::Entry* entry = pack.findEntry(f::murmurHash2(name));
        ASSERT_NE(entry, nullptr) << name;
        const uint32_t offset = entry->dataOffset;
        const uint32_t length = entry->kind == f::ResourcePack::KindStored ? entry->size : entry->storedSize;
        pack.close();
        f::File::setBundleDirectory(nullptr);
        f::File::setUserDirectories(nullptr, nullptr);
        Bytes bytes = readFile(bundle() / file);
        ASSERT_LE(uint64_t {offset} + length, bytes.size());
        edit(bytes.data() + offset, length);
        packtest::fixChecksum(bytes);
        writeFile(bundle() / file, bytes);
    }

    // Replaces pack file by a sparse file of size bytes that starts with
    // the real pack (a valid header and table).
    void makeSparse(const char* file, uint64_t size) const
    {
        const fs::path path = bundle() / file;
        fs::resize_file(path, size);
    }

private:
    fs::path m_root;
};

} // namespace damaged
