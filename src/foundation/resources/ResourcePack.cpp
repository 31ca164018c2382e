/*
 * Opens pack files, looks resources up by name hash and hands them out as streams. open tries the
 * Documents copy and then the bundle copy, and adopt checks a file before installing its entries,
 * index and handle in the pack. A lookup goes through the index to an entry, which
 * openResourceByHash either reads whole into memory or prepares for reading chunk by chunk. The
 * static slot forms forward to the process-wide packs, which callers guard with SharedUse and
 * SoleUse. Reads of resource data take the pack's file lock; opening, closing and checksumming do
 * not.
 */
#include "foundation/resources/ResourcePack.h"

#include "foundation/system/AppError.h"
#include "foundation/system/File.h"
#include "foundation/util/MurmurHash2.h"

#include <json/json.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <shared_mutex>
#include <string>

namespace f {

namespace {

// Builds "name in file: reason". A null name or reason counts as empty, and an empty file name
// drops the " in " part.
void reportRefusedResource(const char* name, const char* file, const char* reason)
{
    std::string detail = name != nullptr ? name : "";
    if (file != nullptr && file[0] != '\0') {
        detail += std::string(" in ") + file;
    }
    detail += std::string(": ") + (reason != nullptr ? reason : "");
    reportErrorDetail("Resource refused:", detail.c_str());
}

// Deflate cannot expand one stored byte to more than 1032 bytes; a size
// beyond that is a lie and is refused before allocating.
constexpr uint64_t kMaxDeflateRatio = 1032;
// Added to the ratio limit so that very small blocks are not refused on the bare product: 10
// stored bytes may claim up to 10 * 1032 + 64 = 10384 bytes.
constexpr uint64_t kDeflateSlack = 64;

// Puts the value together by shifts, so it does not depend on the host's byte order and p needs no
// alignment: bytes 01 02 00 00 give 513.
uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// One ceiling for the whole process: it applies to private packs as well as to the slots.
uint32_t g_inflateCeiling = ResourcePack::DEFAULT_INFLATE_CEILING;

// Turns the errno value of a failed open into a pack error. ENOTDIR counts as missing, since
// nothing can exist below a path part that is not a directory. The choice matters to open, which
// takes some of these errors as proof that a Documents copy is there.
int errorOfFile(const File& file)
{
    switch (file.getOpenError()) {
    case ENOENT:
    case ENOTDIR:
        return ResourcePack::ErrorMissing;
    case EACCES:
    case EPERM:
        return ResourcePack::ErrorPermission;
    case EISDIR:
        return ResourcePack::ErrorNotAFile;
    case EFBIG:
    case EOVERFLOW:
        return ResourcePack::ErrorTooLarge;
    default:
        return ResourcePack::ErrorUnreadable;
    }
}

// CRC-32 of the file from offset 12 to its end, read in 1024-byte blocks.
uint32_t checksumOf(File& file)
{
    // With a null buffer crc32 returns its starting value, which is also the result for a file
    // that is not open.
    uLong crc = crc32(0L, Z_NULL, 0);
    if (!file.isOpen()) {
        return static_cast<uint32_t>(crc);
    }
    // The first 12 bytes are the signature and the checksum itself, which cannot cover its own
    // value. A file shorter than that gives a negative total and the loop does not run.
    const int total = file.getSize() - 12;
    file.seek(12);
    uint8_t block[1024];
    int covered = 0;
    while (covered < total) {
        // The last block may be shorter: 2500 bytes are read as 1024, 1024 and 452.
        const int want = total - covered < 1024 ? total - covered : 1024;
        const int got = file.read(block, want);
        // When no more bytes come, the CRC of those read so far is returned, without a separate
        // error.
        if (got <= 0) {
            break;
        }
        crc = crc32(crc, block, static_cast<uInt>(got));
        covered += got;
    }
    return static_cast<uint32_t>(crc);
}

// Inflates storedLength bytes from the file's position into out, which takes
// exactly length bytes. The stored bytes pass through one small block, so
// memory stays at the output however long the input; output can never pass
// length, and a stream that would produce more (or less) fails.
bool inflateFrom(File& file, uint32_t storedLength, uint8_t* out, uint32_t length)
{
    // The zeroed fields select zlib's default allocator and say that there is no input yet;
    // inflateInit reads them.
    z_stream z {};
    if (inflateInit(&z) != Z_OK) {
        return false;
    }
    uint8_t block[16384];
    // zlib gets the whole output buffer once, so avail_out is the hard limit on what it can write.
    z.next_out = out;
    z.avail_out = length;
    uint32_t left = storedLength;
    int status = Z_OK;
    // Input is refilled only when zlib has used up the block: 40000 stored bytes go in as 16384,
    // 16384 and 7232. If the output is full and the stream still goes on, inflate makes no
    // progress and returns Z_BUF_ERROR, which ends the loop.
    while (status == Z_OK) {
        if (z.avail_in == 0) {
            if (left == 0) {
                break;
            }
            const int want = static_cast<int>(left < sizeof(block) ? left : sizeof(block));
            if (file.read(block, want) != want) {
                break;
            }
            left -= static_cast<uint32_t>(want);
            z.next_in = block;
            z.avail_in = static_cast<uInt>(want);
        }
        status = inflate(&z, Z_NO_FLUSH);
    }
    // Both tests are needed: the end status shows that the stream is complete and its own check
    // value matched, the total that it filled out exactly.
    const bool whole = status == Z_STREAM_END && z.total_out == length;
    inflateEnd(&z);
    return whole;
}

// Built on first use, released at exit from slot 4 down to slot 0.
ResourcePack* slots()
{
    static ResourcePack packs[ResourcePack::SLOT_COUNT];
    return packs;
}

} // namespace

// The File object exists from the start, though not open, so the other methods can ask
// m_file->isOpen() without a null test.
ResourcePack::ResourcePack()
    : m_entries(nullptr)
    , m_file(new File())
    , m_generation(0)
    , m_error(ErrorNone)
    , m_source(SourceNone)
    , m_fallbackError(ErrorNone)
{
    resetHeader(m_header);
}

// close frees the entry table but only closes the File, so the object itself is deleted here.
ResourcePack::~ResourcePack()
{
    close();
    delete m_file;
}

// Gives a pack that was never opened a defined header. The entry count of 0 is what makes lookups
// find nothing.
void ResourcePack::resetHeader(Header& header)
{
    static const uint8_t emptySignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::memcpy(header.signature, emptySignature, sizeof(header.signature));
    header.checksum = 0;
    header.format = FORMAT;
    header.entryCount = 0;
}

bool ResourcePack::isOpen() const
{
    return m_file->isOpen();
}

// The texts are string literals, so callers do not free them.
const char* ResourcePack::describeError(int error)
{
    switch (error) {
    case ErrorNone:
        return "no error";
    case ErrorMissing:
        return "missing";
    case ErrorPermission:
        return "permission denied";
    case ErrorNotAFile:
        return "not a file";
    case ErrorUnreadable:
        return "cannot be read";
    case ErrorTruncatedHeader:
        return "truncated header";
    case ErrorFormat:
        return "wrong format";
    case ErrorBadEntryTable:
        return "bad entry table (it runs past the end of the file)";
    case ErrorChecksum:
        return "bad checksum";
    case ErrorTooLarge:
        return "larger than the 1 GiB pack ceiling";
    default:
        return "unknown error";
    }
}

// Owns opened on every path: it is deleted on a refusal and becomes the pack's on success. The new
// table and index are built in locals and installed at the end, but a refusal closes the pack too,
// so a file that was open before does not survive a failed adopt.
int ResourcePack::adopt(File* opened, bool verifyChecksum)
{
    std::unique_ptr<File> file(opened);
    // Beyond the cost of reading, a size of at most 2^30 keeps offsets within the file inside the
    // int that seek and read take.
    if (file->getSize() > MAX_PACK_BYTES) {
        close();
        return ErrorTooLarge;
    }
    uint8_t raw[HEADER_SIZE];
    // The lambda below is not used yet, as there is no complete header to keep.
    if (file->read(raw, static_cast<int>(HEADER_SIZE)) != static_cast<int>(HEADER_SIZE)) {
        close();
        return ErrorTruncatedHeader;
    }
    Header header;
    std::memcpy(header.signature, raw, 8);
    header.checksum = readU32(raw + 8);
    header.format = readU16(raw + 12);
    header.entryCount = readU16(raw + 14);
    // A refused file closes the pack, keeping the header bytes as read.
    const auto refuse = [&](int error) {
        // close must come first, since it changes m_header. The count is then zeroed because the
        // kept header has no table behind it, and lookups rely on the count.
        close();
        m_header = header;
        m_header.entryCount = 0;
        return error;
    };
    if (header.format != FORMAT) {
        return refuse(ErrorFormat);
    }

    const uint32_t count = header.entryCount;
    // For 10 entries this is 240, so the file must have at least 16 + 240 = 256 bytes. The largest
    // count, 65535, gives 1572840, which fits the int passed to read.
    const uint64_t tableBytes = static_cast<uint64_t>(count) * ENTRY_SIZE;
    // A table running past the end of the file is a truncated pack.
    if (HEADER_SIZE + tableBytes > static_cast<uint64_t>(file->getSize())) {
        return refuse(ErrorBadEntryTable);
    }
    std::unique_ptr<Entry[]> entries;
    std::map<uint32_t, uint32_t> index;
    if (count > 0) {
        std::unique_ptr<uint8_t[]> table(new uint8_t[tableBytes]);
        // Continues at offset 16, where the header read stopped, so nothing may move the file
        // position in between.
        if (file->read(table.get(), static_cast<int>(tableBytes)) != static_cast<int>(tableBytes)) {
            return refuse(ErrorBadEntryTable);
        }
        entries.reset(new Entry[count]());
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = table.get() + i * ENTRY_SIZE;
            Entry& entry = entries[i];
            entry.dataOffset = readU32(p);
            entry.storedSize = readU32(p + 4);
            entry.size = readU32(p + 8);
            entry.nameHash = readU32(p + 12);
            entry.kind = p[16];
            std::memcpy(entry.unused, p + 17, sizeof(entry.unused));
            // A later entry with the same hash wins.
            index[entry.nameHash] = i;
        }
    }
    // Comes after the table is read because checksumOf moves the file position, and because the
    // cheaper tests can then refuse a file without reading all of it.
    if (verifyChecksum && checksumOf(*file) != header.checksum) {
        return refuse(ErrorChecksum);
    }

    // Nothing is refused from here on. close advances the generation only if a file was open, and
    // the increment below covers a pack that was closed; either way, streams opened earlier carry
    // an older number.
    close();
    delete m_file;
    m_file = file.release();
    ++m_generation;
    m_header = header;
    m_entries = entries.release();
    m_index.swap(index);
    return ErrorNone;
}

int ResourcePack::open(const char* fileName)
{
    // A null name only sets the error; a pack that is open stays open.
    if (fileName == nullptr) {
        m_error = ErrorMissing;
        return -1;
    }
    m_fileName = fileName;
    // A Documents copy (downloaded content) must be whole, checksum included;
    // a damaged one must not hide the good bundle copy.
    int documentsError = ErrorNone;
    std::unique_ptr<File> file(new File());
    if (file->open(fileName, File::ModeRead, File::LocationDocuments)) {
        documentsError = adopt(file.release(), true);
        if (documentsError == ErrorNone) {
            m_error = ErrorNone;
            m_source = SourceDocuments;
            m_fallbackError = ErrorNone;
            return 0;
        }
    } else {
        // Only a copy that is there and cannot be read counts as refused.
        const int error = errorOfFile(*file);
        // ErrorMissing is the ordinary case of having no downloaded copy. It leaves documentsError
        // clear, so the bundle copy then opens without a report.
        if (error == ErrorPermission || error == ErrorNotAFile || error == ErrorTooLarge) {
            documentsError = error;
        }
    }

    file.reset(new File());
    if (!file->open(fileName, File::ModeRead, File::LocationResource)) {
        // Neither copy opens: the pack stays as it was, unless a refused
        // Documents copy already closed it.
        m_error = documentsError != ErrorNone ? documentsError : errorOfFile(*file);
        if (documentsError != ErrorNone) {
            m_source = SourceNone;
            m_fallbackError = documentsError;
        }
        return -1;
    }
    // The checksum of the bundle copy is not tested here, so opening it does not read the whole
    // file; isValid(true) tests it on request.
    m_error = adopt(file.release(), false);
    m_fallbackError = documentsError;
    if (m_error != ErrorNone) {
        m_source = SourceNone;
        return -1;
    }
    // Must follow adopt, whose call to close sets the source back to SourceNone.
    m_source = SourceBundle;
    if (documentsError != ErrorNone) {
        const std::string detail = std::string(fileName) + ": " + describeError(documentsError);
        reportErrorDetail("Documents copy refused, using the bundle copy:", detail.c_str());
    }
    return 0;
}

// May be called on a closed pack, where the generation then stays as it is. The errors, the file
// name and the rest of the header are kept, so getError can still tell why an open failed.
void ResourcePack::close()
{
    m_index.clear();
    if (m_file->isOpen()) {
        m_file->close();
        ++m_generation;
    }
    delete[] m_entries;
    m_entries = nullptr;
    m_header.entryCount = 0;
    m_source = SourceNone;
}

// Adds in 64 bits so that the sum cannot wrap: offset 4294967295 with length 2 would come out as 1
// in 32 bits and pass. A negative file size fails.
bool ResourcePack::spans(uint32_t offset, uint64_t length) const
{
    const int size = m_file->getSize();
    return size >= 0 && static_cast<uint64_t>(offset) + length <= static_cast<uint64_t>(size);
}

bool ResourcePack::isValid(bool verifyChecksum)
{
    // The count is also 0 for a pack that is closed or was refused, so this covers those as well
    // as an empty one.
    if (m_header.entryCount == 0) {
        return false;
    }
    if (verifyChecksum && m_header.checksum != computeChecksum()) {
        m_error = ErrorChecksum;
        return false;
    }
    return true;
}

// Reads the file through and moves its position without taking m_fileLock, so it must not run
// while another thread reads resources from this pack.
uint32_t ResourcePack::computeChecksum()
{
    return checksumOf(*m_file);
}

// The ceiling is compared in openResourceByHash, so a new value counts from the next open of a
// resource.
void ResourcePack::setInflateCeiling(uint32_t bytes)
{
    g_inflateCeiling = bytes;
}

uint32_t ResourcePack::getInflateCeiling()
{
    return g_inflateCeiling;
}

// The result points into m_entries and is invalid once the pack is closed or reopened.
const ResourcePack::Entry* ResourcePack::findEntry(uint32_t hash) const
{
    if (m_header.entryCount == 0 || m_entries == nullptr) {
        return nullptr;
    }
    auto it = m_index.find(hash);
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

// Reaches entries that findEntry cannot: of several with the same hash, the index knows only the
// last.
const ResourcePack::Entry* ResourcePack::getEntry(int32_t i) const
{
    return m_entries != nullptr && i >= 0 && i < m_header.entryCount ? &m_entries[i] : nullptr;
}

// Looks only at the index, so a resource that openResource would refuse still counts as contained.
bool ResourcePack::contains(const char* name) const
{
    return findEntry(murmurHash2(name)) != nullptr;
}

// Adds the report that the hash form cannot make, having no name. A missing resource stays silent,
// and so does an entry of size 0, whose empty stream carries no error.
ResourceStream ResourcePack::openResource(const char* name)
{
    ResourceStream stream = openResourceByHash(murmurHash2(name));
    if (stream.isEmpty() && stream.getError() != ResourceStream::ErrorNone &&
        stream.getError() != ResourceStream::ErrorNotFound) {
        reportRefusedResource(name, m_fileName.c_str(), ResourceStream::describeError(stream.getError()));
    }
    return stream;
}

ResourceStream ResourcePack::openResourceByHash(uint32_t hash)
{
    const auto refused = [](int error) {
        ResourceStream empty;
        empty.m_error = error;
        return empty;
    };
    const Entry* found = findEntry(hash);
    if (found == nullptr || !m_file->isOpen()) {
        return refused(ResourceStream::ErrorNotFound);
    }
    const Entry entry = *found;
    // An empty resource is an empty stream, not a damaged one.
    if (entry.size == 0) {
        return ResourceStream();
    }
    // The ceiling holds before anything is allocated or inflated.
    if (entry.size > g_inflateCeiling) {
        return refused(ResourceStream::ErrorTooLarge);
    }
    ResourceStream stream;
    stream.m_pack = this;
    stream.m_packGeneration = m_generation;
    // Marks a stream opened on the pack directly; the slot forms replace it with their number.
    stream.m_slot = -1;

    switch (entry.kind) {
    case KindStored:
    case KindZlib: {
        // A stored entry is measured by its size alone; its storedSize is not looked at.
        const uint32_t stored = entry.kind == KindStored ? entry.size : entry.storedSize;
        // Tested before the allocation, so a false size or offset costs no memory.
        if (entry.size == 0 || !spans(entry.dataOffset, stored) ||
            (entry.kind == KindZlib &&
             entry.size > static_cast<uint64_t>(entry.storedSize) * kMaxDeflateRatio + kDeflateSlack)) {
            return refused(ResourceStream::ErrorDamaged);
        }
        uint8_t* data = new (std::nothrow) uint8_t[entry.size];
        if (data == nullptr) {
            return refused(ResourceStream::ErrorNoMemory);
        }
        // The stream takes the buffer before the read, so the refusal below does not free it
        // itself.
        stream.m_data = data;
        stream.m_size = entry.size;
        bool whole = false;
        if (entry.kind == KindStored) {
            // Equal lengths make readBlock copy plainly. It takes m_fileLock itself, and a
            // std::mutex cannot be locked twice by one thread, so the lock must not be held here.
            whole = readBlock(entry.dataOffset, entry.size, data, entry.size, this);
        } else {
            // A whole zlib entry is always inflated, even when its stored
            // length equals its size (readBlock would copy it plain). The
            // span check above keeps the offset within 31 bits.
            const std::lock_guard<std::mutex> held(m_fileLock);
            m_file->seek(static_cast<int>(entry.dataOffset));
            whole = inflateFrom(*m_file, entry.storedSize, data, entry.size);
        }
        if (!whole) {
            return refused(ResourceStream::ErrorDamaged);
        }
        return stream;
    }
    // The data is a table of n 32-bit chunk starts, counted from the end of that table, followed
    // by the chunks. Only the table is read here; the chunks are left for the stream to fetch.
    case KindChunked: {
        if (entry.size == 0 || !spans(entry.dataOffset, entry.storedSize)) {
            return refused(ResourceStream::ErrorDamaged);
        }
        // Rounds up: a size of exactly CHUNK_SIZE gives 1 chunk, one byte more gives 2. The sum is
        // in 64 bits so that it cannot wrap.
        const uint32_t n = static_cast<uint32_t>((static_cast<uint64_t>(entry.size) + ResourceStream::CHUNK_SIZE - 1) /
                                                 ResourceStream::CHUNK_SIZE);
        const uint64_t tableBytes = static_cast<uint64_t>(n) * 4;
        // Also keeps the subtraction for dataEnd from wrapping below zero.
        if (tableBytes > entry.storedSize) {
            return refused(ResourceStream::ErrorDamaged);
        }
        std::unique_ptr<uint8_t[]> raw(new uint8_t[tableBytes]);
        if (!readBlock(entry.dataOffset, static_cast<uint32_t>(tableBytes), raw.get(), static_cast<uint32_t>(tableBytes),
                       this)) {
            return refused(ResourceStream::ErrorDamaged);
        }
        std::unique_ptr<uint32_t[]> table(new uint32_t[n]);
        // Chunk starts must not run backwards nor past the end of the data.
        const uint32_t dataEnd = entry.storedSize - static_cast<uint32_t>(tableBytes);
        for (uint32_t i = 0; i < n; ++i) {
            table[i] = readU32(raw.get() + i * 4);
            // With dataEnd 500, starts 0, 200, 450 pass, while 0, 200, 150 and 0, 200, 501 are
            // refused. Equal neighbours pass here, but the next loop refuses the chunk without
            // bytes that they make.
            if (table[i] > dataEnd || (i > 0 && table[i] < table[i - 1])) {
                return refused(ResourceStream::ErrorDamaged);
            }
        }
        // Every chunk must be able to yield its bytes, so that the size
        // claimed stays within what the stored bytes can inflate to.
        for (uint32_t i = 0; i < n; ++i) {
            // A chunk ends where the next one starts, the last at dataEnd: starts 0, 200, 450 with
            // dataEnd 500 give 200, 250 and 50 bytes.
            const uint32_t stored = (i + 1 < n ? table[i + 1] : dataEnd) - table[i];
            // The last chunk holds the remainder, from 1 to CHUNK_SIZE bytes; the others hold a
            // full CHUNK_SIZE.
            const uint32_t plain = i + 1 < n ? ResourceStream::CHUNK_SIZE : entry.size - ResourceStream::CHUNK_SIZE * (n - 1);
            // Equal lengths mean an uncompressed chunk, as in readBlock, so the ratio does not
            // apply to it.
            if (stored != plain && (stored == 0 || plain > static_cast<uint64_t>(stored) * kMaxDeflateRatio + kDeflateSlack)) {
                return refused(ResourceStream::ErrorDamaged);
            }
        }
        stream.m_chunkTable = table.release();
        // Room for one chunk only, unlike the other kinds, where m_data holds the whole resource.
        stream.m_data = new uint8_t[ResourceStream::CHUNK_SIZE]();
        stream.m_size = entry.size;
        stream.m_chunkCount = static_cast<int32_t>(n);
        stream.m_dataOffset = entry.dataOffset;
        stream.m_storedSize = entry.storedSize;
        return stream;
    }
    default:
        return refused(ResourceStream::ErrorDamaged);
    }
}

bool ResourcePack::readBlock(uint32_t offset, uint32_t storedLength, uint8_t* buffer, uint32_t length,
                             ResourcePack* pack)
{
    // The offset limit is there because seek takes an int.
    if (pack == nullptr || !pack->m_file->isOpen() || !pack->spans(offset, storedLength) ||
        offset > static_cast<uint32_t>(INT32_MAX)) {
        return false;
    }
    // Covers the seek and the read together; a seek from another thread in between would make this
    // read start at the wrong place.
    const std::lock_guard<std::mutex> held(pack->m_fileLock);
    File& file = *pack->m_file;
    file.seek(static_cast<int>(offset));
    // Equal lengths are the only mark of an uncompressed block. A block of length 0 succeeds
    // without a read.
    if (storedLength == length) {
        return length == 0 || file.read(buffer, static_cast<int>(length)) == static_cast<int>(length);
    }
    if (storedLength == 0 || length > static_cast<uint64_t>(storedLength) * kMaxDeflateRatio + kDeflateSlack) {
        return false;
    }
    return inflateFrom(file, storedLength, buffer, length);
}

ResourcePack* ResourcePack::getSlot(int slot)
{
    return slot >= 0 && slot < SLOT_COUNT ? &slots()[slot] : nullptr;
}

void ResourcePack::reportRefused(const char* name, int slot, const char* reason)
{
    // A slot number out of range gives an empty file name, and the report then names only the
    // resource.
    const ResourcePack* pack = getSlot(slot);
    reportRefusedResource(name, pack != nullptr ? pack->getFileName().c_str() : "", reason);
}

int ResourcePack::open(const char* fileName, int slot)
{
    ResourcePack* pack = getSlot(slot);
    return pack != nullptr ? pack->open(fileName) : -1;
}

namespace {
// Readers of the slots hold this shared, whoever opens or closes them holds it alone. The slot
// functions do not lock it themselves, so that is up to their callers.
std::shared_mutex g_slotsInUse;
// A count rather than a flag, so that one SoleUse ending does not hide another still waiting.
std::atomic<int32_t> g_soleWanted{0};
}  // namespace

// Without wait the caller must ask held() before touching the slots. A thread must not nest these
// uses, since a shared_mutex is not recursive.
ResourcePack::SharedUse::SharedUse(bool wait)
{
    if (wait) {
        g_slotsInUse.lock_shared();
        m_held = true;
    } else {
        m_held = g_slotsInUse.try_lock_shared();
    }
}

ResourcePack::SharedUse::~SharedUse()
{
    // Unlocking a mutex that this object did not lock would be undefined behaviour.
    if (m_held)
        g_slotsInUse.unlock_shared();
}

ResourcePack::SoleUse::SoleUse()
{
    // Counted before lock blocks, so that a reader polling soleUseWanted sees the request while it
    // still holds its shared use and can give it up.
    g_soleWanted.fetch_add(1);
    g_slotsInUse.lock();
}

ResourcePack::SoleUse::~SoleUse()
{
    // The count drops after the unlock, so soleUseWanted stays true for as long as the lock is
    // held.
    g_slotsInUse.unlock();
    g_soleWanted.fetch_sub(1);
}

bool ResourcePack::soleUseWanted() { return g_soleWanted.load() > 0; }

void ResourcePack::close(int slot)
{
    if (ResourcePack* pack = getSlot(slot)) {
        pack->close();
    }
}

bool ResourcePack::isValid(int slot, bool verifyChecksum)
{
    ResourcePack* pack = getSlot(slot);
    return pack != nullptr && pack->isValid(verifyChecksum);
}

uint32_t ResourcePack::getChecksum(int slot)
{
    ResourcePack* pack = getSlot(slot);
    // 0 stands for a slot number out of range, but a pack never opened gives 0 too. A closed pack
    // still returns the checksum of the last header it kept.
    return pack != nullptr ? pack->getChecksum() : 0;
}

bool ResourcePack::contains(const char* name, int slot)
{
    ResourcePack* pack = getSlot(slot);
    return pack != nullptr && pack->contains(name);
}

ResourceStream ResourcePack::openResource(const char* name, int slot)
{
    ResourcePack* pack = getSlot(slot);
    if (pack == nullptr) {
        ResourceStream empty;
        empty.m_error = ResourceStream::ErrorNotFound;
        return empty;
    }
    ResourceStream stream = pack->openResource(name);
    // An empty or refused stream keeps its error and gets no slot number.
    if (!stream.isEmpty()) {
        stream.m_slot = slot;
    }
    return stream;
}

ResourceStream ResourcePack::openResourceByHash(uint32_t hash, int slot)
{
    ResourcePack* pack = getSlot(slot);
    if (pack == nullptr) {
        ResourceStream empty;
        empty.m_error = ResourceStream::ErrorNotFound;
        return empty;
    }
    // Unlike openResource, this reports nothing; the caller has to look at the stream's error.
    ResourceStream stream = pack->openResourceByHash(hash);
    if (!stream.isEmpty()) {
        stream.m_slot = slot;
    }
    return stream;
}

uint8_t* ResourcePack::readWhole(const char* name, int slot, uint32_t padding, uint32_t& length, std::string& error)
{
    length = 0;
    error.clear();
    // The caller reports a refusal with the reason given back (no second
    // report from here).
    ResourcePack* pack = getSlot(slot);
    if (pack == nullptr) {
        return nullptr;
    }
    ResourceStream stream = pack->openResourceByHash(murmurHash2(name != nullptr ? name : ""));
    const uint32_t size = stream.getSize();
    // Size 0 stands for missing, empty and refused alike; the stream's error tells them apart, and
    // only a refusal fills error.
    if (size == 0) {
        if (stream.getError() != ResourceStream::ErrorNone && stream.getError() != ResourceStream::ErrorNotFound) {
            error = ResourceStream::describeError(stream.getError());
        }
        return nullptr;
    }
    // The 64-bit sum keeps size plus padding from wrapping into a buffer that is too small.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[static_cast<uint64_t>(size) + padding]);
    if (!buffer) {
        error = ResourceStream::describeError(ResourceStream::ErrorNoMemory);
        return nullptr;
    }
    // A chunked resource stops early at a damaged chunk; part of a file is
    // never handed on as the file.
    const uint32_t read = stream.read(buffer.get(), size);
    if (read != size) {
        error = "cut short, read " + std::to_string(read) + " of " + std::to_string(size) + " bytes (" +
                ResourceStream::describeError(stream.getError()) + ")";
        return nullptr;
    }
    // The padding is not counted in length: size 10 with padding 1 gives 11 bytes, the last one
    // zero, and length 10.
    std::memset(buffer.get() + size, 0, padding);
    length = size;
    return buffer.release();
}

int ResourcePack::loadJson(const char* name, Json::Value& value)
{
    uint32_t length = 0;
    std::string reason;
    // No padding is asked for, because the parser takes begin and end pointers and needs no
    // terminating zero.
    const std::unique_ptr<uint8_t[]> bytes(readWhole(name, SlotData, 0, length, reason));
    if (!bytes) {
        std::string message = std::string("Cannot open: ") + (name ? name : "");
        // The reason is empty for a missing or empty resource, so the message then ends with the
        // name.
        if (!reason.empty()) {
            message += ": " + reason;
        }
        AppError::instance().addMessage(AppError::KindError, message.c_str());
        return 0;
    }
    const char* text = reinterpret_cast<const char*>(bytes.get());

    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::string errors;
    bool parsed = false;
    // jsoncpp throws on nesting past its stack limit; the catch makes that an ordinary parse
    // failure.
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        parsed = reader->parse(text, text + length, &value, &errors);
    } catch (const std::exception& e) {
        errors = e.what();
        parsed = false;
    }
    // value is not reset on this path, so callers must go by the result and not by what value
    // holds.
    if (!parsed) {
        AppError::instance().addMessage(AppError::KindError, (std::string(name) + " " + errors).c_str());
        return 0;
    }
    return 1;
}

} // namespace f
