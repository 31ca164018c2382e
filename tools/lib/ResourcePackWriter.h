#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace f {

// Builds pack files (format 3) for the data tools, tests and benchmarks.
// Entries are written in the order added; the checksum covers bytes 12..end.
class ResourcePackWriter {
public:
    // Auto: chunked from 64 KB up, zlib when it saves a tenth, else stored.
    enum Kind { KindAuto = -1, KindStored = 0, KindZlib = 1, KindChunked = 2 };

    struct Entry {
        uint32_t nameHash;
        int32_t kind;
        std::vector<uint8_t> bytes;
    };

    void add(const char* name, const void* bytes, uint32_t length, int32_t kind);
    void addByHash(uint32_t nameHash, const void* bytes, uint32_t length, int32_t kind);

    // The whole file. Chunks (and zlib entries) that do not shrink are kept
    // plain; a compressed chunk never has its plain length as stored length.
    std::vector<uint8_t> build() const;
    // Replaces the file at path in one step (temporary file, then rename).
    bool writeFile(const std::string& path) const;

    // The kind Auto picks for these bytes.
    static int32_t chooseKind(const uint8_t* bytes, uint32_t length);
    // zlib stream of bytes at the best level.
    static std::vector<uint8_t> compress(const uint8_t* bytes, uint32_t length);

    int32_t getEntryCount() const { return static_cast<int32_t>(m_entries.size()); }

private:
    std::vector<Entry> m_entries;
};

} // namespace f
