#pragma once

// Shared by the pack benchmarks: text-like resource bytes, a private
// bundle folder for the pack files they write, and the sample data pack.

#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/File.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace packbench {

// The build's sample data pack and world resource catalogue, opened once;
// the catalogue goes before the process's static tables do.
inline bool openSampleDataPack()
{
    static const bool opened = [] {
        f::File::setBundleDirectory(KV_DEFAULT_DATA_DIR);
        const bool ok = f::ResourcePack::open("data.bin", 0) == 0 && kv::Resources::init(kv::Resources::DEFAULT_FILE);
        std::atexit([] { kv::Resources::shutdown(); });
        return ok;
    }();
    return opened;
}

// Compresses about as well as game data does.
inline std::vector<uint8_t> textLikeBytes(uint32_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = 2463534242u;
    for (uint32_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = (x & 7) == 0 ? static_cast<uint8_t>(x >> 24) : static_cast<uint8_t>("abcdefgh ,{}\"01"[x >> 28]);
    }
    return bytes;
}

// A temporary bundle folder with an empty Documents folder inside it, so
// packs open as bundle copies; file is removed with it.
class BundleFolder {
public:
    BundleFolder(const char* prefix, const char* file)
        : m_file(file)
    {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) {
            std::abort();
        }
        m_dir = pattern;
        const std::string user = m_dir + "/user";
        mkdir(user.c_str(), 0755);
        f::File::setBundleDirectory(m_dir.c_str());
        f::File::setUserDirectories(user.c_str(), user.c_str());
    }
    ~BundleFolder()
    {
        std::remove(path().c_str());
        rmdir((m_dir + "/user").c_str());
        rmdir(m_dir.c_str());
    }
    BundleFolder(const BundleFolder&) = delete;
    BundleFolder& operator=(const BundleFolder&) = delete;

    // The pack file's path.
    std::string path() const { return m_dir + "/" + m_file; }

private:
    std::string m_dir;
    std::string m_file;
};

} // namespace packbench
