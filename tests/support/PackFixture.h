#pragma once

// Test helpers for packs: a private bundle and Documents directory, pack and
// language pack bytes, and byte patching.

#include "foundation/system/File.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace packtest {

using Bytes = std::vector<uint8_t>;

inline void putU32(Bytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline uint32_t getU32(const Bytes& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<uint32_t>(bytes[at + static_cast<size_t>(i)]) << (8 * i);
    }
    return value;
}

inline void appendU32(Bytes& bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    putU32(bytes, bytes.size() - 4, value);
}

// Rewrites the header checksum after a patch.
inline void fixChecksum(Bytes& pack)
{
    putU32(pack, 8, static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), pack.data() + 12, static_cast<uInt>(pack.size() - 12))));
}

// Offset of field (0 data offset, 4 stored size, 8 size, 12 hash, 16 kind) of entry i.
inline size_t entryField(int i, size_t field)
{
    return f::ResourcePack::HEADER_SIZE + static_cast<size_t>(i) * f::ResourcePack::ENTRY_SIZE + field;
}

inline Bytes patternBytes(size_t length, uint32_t seed)
{
    Bytes bytes(length);
    uint32_t x = seed * 2654435761u + 1u;
    for (size_t i = 0; i < length; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Mostly compressible with some noise, so chunks really inflate.
        bytes[i] = (i % 7 == 0) ? static_cast<uint8_t>(x) : static_cast<uint8_t>('a' + i % 23);
    }
    return bytes;
}

// A private bundle and Documents directory for one test; every pack slot
// and the language table are emptied again afterwards.
class PackDir {
public:
    PackDir()
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kv_packs_") + (info ? info->test_suite_name() : "x") + "_" +
                           (info ? info->name() : "y") + "_" + std::to_string(::getpid());
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        m_root = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "bundle");
        std::filesystem::create_directories(m_root / "documents");
        std::filesystem::create_directories(m_root / "caches");
        f::File::setBundleDirectory(bundle().c_str());
        f::File::setUserDirectories(documents().c_str(), (m_root / "caches").string().c_str());
    }

    ~PackDir()
    {
        for (int slot = 0; slot < f::ResourcePack::SLOT_COUNT; ++slot) {
            f::ResourcePack::close(slot);
        }
        kv::Localization::clear();
        f::File::setBundleDirectory(nullptr);
        f::File::setUserDirectories(nullptr, nullptr);
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }

    std::string bundle() const { return (m_root / "bundle").string(); }
    std::string documents() const { return (m_root / "documents").string(); }

    // Writes bytes as name under the bundle (or Documents) directory.
    void write(const std::string& name, const Bytes& bytes, bool inDocuments = false) const
    {
        const std::filesystem::path path = m_root / (inDocuments ? "documents" : "bundle") / name;
        std::filesystem::create_directories(path.parent_path());
        std::FILE* file = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        if (!bytes.empty()) {
            ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        }
        std::fclose(file);
    }

private:
    std::filesystem::path m_root;
};

} // namespace packtest
