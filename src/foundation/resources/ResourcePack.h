#pragma once

#include "foundation/resources/ResourceStream.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Json {
class Value;
}

namespace f {

class File;

// One pack file of named resources (stored, zlib or chunked), found by the
// MurmurHash2 of their names. Five packs live in numbered global slots; a
// pack can also be opened into a private object.
//
// File layout (little-endian): a 16-byte header {signature[8], CRC-32 of
// bytes 12..end, format 3 (u16), entry count (u16)}, then 24-byte entries
// {data offset, stored size, size, name hash, kind (u8), 7 free bytes}.
class ResourcePack {
public:
    static constexpr int SLOT_COUNT = 5;
    static constexpr uint16_t FORMAT = 3;
    static constexpr uint32_t HEADER_SIZE = 16;
    static constexpr uint32_t ENTRY_SIZE = 24;

    enum Slot { SlotData = 0, SlotRaw = 1, SlotCompressed = 2, SlotAudio = 3, SlotLive = 4 };
    // Why an open or a checksum test failed.
    enum Error {
        ErrorNone = 0,
        ErrorMissing,
        ErrorPermission,
        ErrorNotAFile,
        ErrorUnreadable,
        ErrorTruncatedHeader,
        ErrorFormat,
        ErrorBadEntryTable,
        ErrorChecksum,
        ErrorTooLarge,
    };
    // Which copy of the file is open.
    enum Source { SourceNone = -1, SourceBundle = 0, SourceDocuments = 1 };
    // A pack file larger than this is refused before its table is read or
    // its checksum computed (the shipped ones are far smaller): a huge or
    // sparse file never costs a read of it whole.
    static constexpr int64_t MAX_PACK_BYTES = int64_t {1} << 30;
    // Default ceiling on the size of one resource: well above any real one.
    static constexpr uint32_t DEFAULT_INFLATE_CEILING = 64u * 1024 * 1024;
    enum StorageKind { KindStored = 0, KindZlib = 1, KindChunked = 2 };

    struct Header {
        uint8_t signature[8];
        uint32_t checksum;
        uint16_t format;
        uint16_t entryCount;
    };

    struct Entry {
        uint32_t dataOffset;
        uint32_t storedSize;
        uint32_t size;
        uint32_t nameHash;
        uint8_t kind;
        uint8_t unused[7];
    };

    ResourcePack();
    ~ResourcePack();
    ResourcePack(const ResourcePack&) = delete;
    ResourcePack& operator=(const ResourcePack&) = delete;

    // 0 on success, -1 when the file is missing, unreadable, too short, not
    // format 3 or its entry table runs past its end (getError() says which).
    // Looks in Documents first, then among the bundle resources. A Documents
    // copy that does not open, does not read or fails its checksum is
    // reported and the bundle copy is opened instead; getSource() tells which
    // copy is open and getFallbackError() why the Documents one was refused.
    int open(const char* fileName);
    void close();
    // At least one entry and, when asked, a matching checksum (a mismatch
    // sets getError() to ErrorChecksum; the pack stays open).
    bool isValid(bool verifyChecksum);
    int getError() const { return m_error; }
    int getSource() const { return m_source; }
    int getFallbackError() const { return m_fallbackError; }
    // The file name the pack was last opened from ("data.bin").
    const std::string& getFileName() const { return m_fileName; }
    // A short text for an error ("missing", "bad checksum", ...).
    static const char* describeError(int error);
    uint32_t getChecksum() const { return m_header.checksum; }
    bool contains(const char* name) const;
    // A resource found but refused (damaged: it does not inflate or its
    // table is wrong; above the ceiling; no memory) is reported to the error
    // record by name and pack file with the reason ("Resource refused:
    // /gen/font/default_efigs.fm in data.bin: damaged").
    ResourceStream openResource(const char* name);
    ResourceStream openResourceByHash(uint32_t hash);
    // CRC-32 of the file from offset 12 to its end.
    uint32_t computeChecksum();

    const Header& getHeader() const { return m_header; }
    int32_t getEntryCount() const { return m_header.entryCount; }
    // The entry that a lookup of hash finds, or null.
    const Entry* findEntry(uint32_t hash) const;
    // Entry i in table order, or null.
    const Entry* getEntry(int32_t i) const;
    bool isOpen() const;
    // Counts opens; streams refuse to read chunks from a pack reopened since.
    uint32_t getGeneration() const { return m_generation; }

    // Slot forms (slot 0-4; others fail or find nothing).
    static ResourcePack* getSlot(int slot);
    static int open(const char* fileName, int slot);
    static void close(int slot);
    // The slots and the resource catalogue are the process's: a thread other
    // than the application's (the in-process server recording battles) holds
    // a shared use while it reads them, and the application holds the sole
    // use while it opens or tears them down, so nothing goes under a reader.
    // Without waiting, a use that cannot be had at once is not held.
    class SharedUse {
    public:
        explicit SharedUse(bool wait = true);
        ~SharedUse();
        bool held() const { return m_held; }
        SharedUse(const SharedUse&) = delete;
        SharedUse& operator=(const SharedUse&) = delete;

    private:
        bool m_held = false;
    };
    class SoleUse {
    public:
        SoleUse();
        ~SoleUse();
        SoleUse(const SoleUse&) = delete;
        SoleUse& operator=(const SoleUse&) = delete;
    };
    // True while someone waits for or holds the sole use: a long reader
    // stops early instead of holding the application up.
    static bool soleUseWanted();
    static bool isValid(int slot, bool verifyChecksum);
    static uint32_t getChecksum(int slot);
    static bool contains(const char* name, int slot);
    static ResourceStream openResource(const char* name, int slot);
    static ResourceStream openResourceByHash(uint32_t hash, int slot);

    // Resources whose size passes the ceiling are refused when opened, before
    // any memory is committed or any byte inflated.
    static void setInflateCeiling(uint32_t bytes);
    static uint32_t getInflateCeiling();

    // The whole resource name of slot in a new buffer (delete[]) followed by
    // padding zero bytes, its size in length. Null and length 0 when it is
    // missing or empty (error left empty), refused when opened, or a read
    // stops short (error holds the reason, e.g. "cut short, read 0 of 9
    // bytes (damaged)"), which the caller reports (reportRefused says how).
    static uint8_t* readWhole(const char* name, int slot, uint32_t padding, uint32_t& length, std::string& error);

    // Reports resource name of slot as refused for reason, as openResource
    // does: a reader whose decoding of the bytes fails says so the same way.
    static void reportRefused(const char* name, int slot, const char* reason);

    // Parses a resource of slot 0 as JSON into value: 1 on success, 0 with a
    // report to the error record otherwise.
    static int loadJson(const char* name, Json::Value& value);

    // Reads storedLength bytes at offset of the pack's file into buffer:
    // straight when storedLength equals length, else inflated to exactly
    // length bytes, streaming the stored bytes through a small block. False
    // on a short read, a block outside the file or an inflation that fails
    // or yields another length.
    static bool readBlock(uint32_t offset, uint32_t storedLength, uint8_t* buffer, uint32_t length, ResourcePack* pack);

private:
    static void resetHeader(Header& header);
    // Reads and checks the header and entry table of file into this pack
    // (the file is then the pack's); ErrorNone or why it was refused, the
    // pack then closed.
    int adopt(File* file, bool verifyChecksum);
    // Whether [offset, offset + length) lies inside the file.
    bool spans(uint32_t offset, uint64_t length) const;

    Header m_header;
    Entry* m_entries;
    File* m_file;
    // One seek-and-read of the file at a time: battles on several threads
    // read their levels from the same pack.
    std::mutex m_fileLock;
    std::map<uint32_t, uint32_t> m_index;
    uint32_t m_generation;
    int m_error;
    int m_source;
    int m_fallbackError;
    std::string m_fileName;
};

} // namespace f
