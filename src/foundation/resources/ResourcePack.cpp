#include "foundation/resources/ResourcePack.h"

#include "foundation/system/AppError.h"
#include "foundation/system/File.h"
#include "foundation/util/MurmurHash2.h"

#include <json/json.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace f {

namespace {

// Deflate cannot expand one stored byte to more than 1032 bytes; a size
// beyond that is a lie and is refused before allocating.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kDeflateSlack = 64;

uint32_t readU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t readU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Built on first use, released at exit from slot 4 down to slot 0.
ResourcePack* slots()
{
    static ResourcePack packs[ResourcePack::SLOT_COUNT];
    return packs;
}

} // namespace

ResourcePack::ResourcePack()
    : m_entries(nullptr)
    , m_file(new File())
    , m_generation(0)
{
    resetHeader(m_header);
}

ResourcePack::~ResourcePack()
{
    close();
    delete m_file;
}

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

int ResourcePack::open(const char* fileName)
{
    if (fileName == nullptr) {
        return -1;
    }
    std::unique_ptr<File> file(new File());
    if (!file->open(fileName, File::ModeRead, File::LocationDocuments) &&
        !file->open(fileName, File::ModeRead, File::LocationResource)) {
        return -1;
    }

    close();
    delete m_file;
    m_file = file.release();
    ++m_generation;

    uint8_t raw[HEADER_SIZE];
    if (m_file->read(raw, static_cast<int>(HEADER_SIZE)) != static_cast<int>(HEADER_SIZE)) {
        close();
        return -1;
    }
    std::memcpy(m_header.signature, raw, 8);
    m_header.checksum = readU32(raw + 8);
    m_header.format = readU16(raw + 12);
    m_header.entryCount = readU16(raw + 14);
    if (m_header.format != FORMAT) {
        close();
        return -1;
    }

    const uint32_t count = m_header.entryCount;
    const uint64_t tableBytes = static_cast<uint64_t>(count) * ENTRY_SIZE;
    // A table running past the end of the file is a truncated pack.
    if (!spans(HEADER_SIZE, tableBytes)) {
        close();
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    std::unique_ptr<uint8_t[]> table(new uint8_t[tableBytes]);
    if (m_file->read(table.get(), static_cast<int>(tableBytes)) != static_cast<int>(tableBytes)) {
        close();
        return -1;
    }
    m_entries = new Entry[count]();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = table.get() + i * ENTRY_SIZE;
        Entry& entry = m_entries[i];
        entry.dataOffset = readU32(p);
        entry.storedSize = readU32(p + 4);
        entry.size = readU32(p + 8);
        entry.nameHash = readU32(p + 12);
        entry.kind = p[16];
        std::memcpy(entry.unused, p + 17, sizeof(entry.unused));
        // A later entry with the same hash wins.
        m_index[entry.nameHash] = i;
    }
    return 0;
}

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
}

bool ResourcePack::spans(uint32_t offset, uint64_t length) const
{
    const int size = m_file->getSize();
    return size >= 0 && static_cast<uint64_t>(offset) + length <= static_cast<uint64_t>(size);
}

bool ResourcePack::isValid(bool verifyChecksum)
{
    if (m_header.entryCount == 0) {
        return false;
    }
    return !verifyChecksum || m_header.checksum == computeChecksum();
}

uint32_t ResourcePack::computeChecksum()
{
    uLong crc = crc32(0L, Z_NULL, 0);
    if (!m_file->isOpen()) {
        return static_cast<uint32_t>(crc);
    }
    const int total = m_file->getSize() - 12;
    m_file->seek(12);
    uint8_t block[1024];
    int covered = 0;
    while (covered < total) {
        const int want = total - covered < 1024 ? total - covered : 1024;
        const int got = m_file->read(block, want);
        if (got <= 0) {
            break;
        }
        crc = crc32(crc, block, static_cast<uInt>(got));
        covered += got;
    }
    return static_cast<uint32_t>(crc);
}

const ResourcePack::Entry* ResourcePack::findEntry(uint32_t hash) const
{
    if (m_header.entryCount == 0 || m_entries == nullptr) {
        return nullptr;
    }
    auto it = m_index.find(hash);
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

const ResourcePack::Entry* ResourcePack::getEntry(int32_t i) const
{
    return m_entries != nullptr && i >= 0 && i < m_header.entryCount ? &m_entries[i] : nullptr;
}

bool ResourcePack::contains(const char* name) const
{
    return findEntry(murmurHash2(name)) != nullptr;
}

ResourceStream ResourcePack::openResource(const char* name)
{
    return openResourceByHash(murmurHash2(name));
}

ResourceStream ResourcePack::openResourceByHash(uint32_t hash)
{
    ResourceStream stream;
    const Entry* found = findEntry(hash);
    if (found == nullptr || !m_file->isOpen()) {
        return stream;
    }
    const Entry entry = *found;
    stream.m_pack = this;
    stream.m_packGeneration = m_generation;
    stream.m_slot = -1;

    switch (entry.kind) {
    case KindStored: {
        if (entry.size == 0 || !spans(entry.dataOffset, entry.size)) {
            return ResourceStream();
        }
        uint8_t* data = new (std::nothrow) uint8_t[entry.size];
        if (data == nullptr) {
            return ResourceStream();
        }
        stream.m_data = data;
        stream.m_size = entry.size;
        if (!readBlock(entry.dataOffset, entry.size, data, entry.size, this)) {
            return ResourceStream();
        }
        return stream;
    }
    case KindZlib: {
        if (entry.size == 0 || !spans(entry.dataOffset, entry.storedSize) ||
            entry.size > static_cast<uint64_t>(entry.storedSize) * kMaxDeflateRatio + kDeflateSlack) {
            return ResourceStream();
        }
        uint8_t* data = new (std::nothrow) uint8_t[entry.size];
        if (data == nullptr) {
            return ResourceStream();
        }
        stream.m_data = data;
        stream.m_size = entry.size;
        // A block whose stored length equals its size would be read as plain
        // bytes; a whole zlib entry is always inflated.
        if (entry.storedSize == entry.size) {
            std::unique_ptr<uint8_t[]> packed(new uint8_t[entry.storedSize]);
            if (!readBlock(entry.dataOffset, entry.storedSize, packed.get(), entry.storedSize, this)) {
                return ResourceStream();
            }
            uLongf produced = entry.size;
            if (uncompress(data, &produced, packed.get(), entry.storedSize) != Z_OK || produced != entry.size) {
                return ResourceStream();
            }
            return stream;
        }
        if (!readBlock(entry.dataOffset, entry.storedSize, data, entry.size, this)) {
            return ResourceStream();
        }
        return stream;
    }
    case KindChunked: {
        if (entry.size == 0 || !spans(entry.dataOffset, entry.storedSize)) {
            return ResourceStream();
        }
        const uint32_t n = static_cast<uint32_t>((static_cast<uint64_t>(entry.size) + ResourceStream::CHUNK_SIZE - 1) /
                                                 ResourceStream::CHUNK_SIZE);
        const uint64_t tableBytes = static_cast<uint64_t>(n) * 4;
        if (tableBytes > entry.storedSize) {
            return ResourceStream();
        }
        std::unique_ptr<uint8_t[]> raw(new uint8_t[tableBytes]);
        if (!readBlock(entry.dataOffset, static_cast<uint32_t>(tableBytes), raw.get(), static_cast<uint32_t>(tableBytes),
                       this)) {
            return ResourceStream();
        }
        uint32_t* table = new uint32_t[n];
        stream.m_chunkTable = table;
        // Chunk starts must not run backwards nor past the end of the data.
        const uint32_t dataEnd = entry.storedSize - static_cast<uint32_t>(tableBytes);
        for (uint32_t i = 0; i < n; ++i) {
            table[i] = readU32(raw.get() + i * 4);
            if (table[i] > dataEnd || (i > 0 && table[i] < table[i - 1])) {
                return ResourceStream();
            }
        }
        // Every chunk must be able to yield its bytes, so that the size
        // claimed stays within what the stored bytes can inflate to.
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t stored = (i + 1 < n ? table[i + 1] : dataEnd) - table[i];
            const uint32_t plain = i + 1 < n ? ResourceStream::CHUNK_SIZE : entry.size - ResourceStream::CHUNK_SIZE * (n - 1);
            if (stored != plain && (stored == 0 || plain > static_cast<uint64_t>(stored) * kMaxDeflateRatio + kDeflateSlack)) {
                return ResourceStream();
            }
        }
        stream.m_data = new uint8_t[ResourceStream::CHUNK_SIZE]();
        stream.m_size = entry.size;
        stream.m_chunkCount = static_cast<int32_t>(n);
        stream.m_dataOffset = entry.dataOffset;
        stream.m_storedSize = entry.storedSize;
        return stream;
    }
    default:
        return ResourceStream();
    }
}

bool ResourcePack::readBlock(uint32_t offset, uint32_t storedLength, uint8_t* buffer, uint32_t length,
                             ResourcePack* pack)
{
    if (pack == nullptr || !pack->m_file->isOpen() || !pack->spans(offset, storedLength) ||
        offset > static_cast<uint32_t>(INT32_MAX)) {
        return false;
    }
    File& file = *pack->m_file;
    file.seek(static_cast<int>(offset));
    if (storedLength == length) {
        return length == 0 || file.read(buffer, static_cast<int>(length)) == static_cast<int>(length);
    }
    if (storedLength == 0 || length > static_cast<uint64_t>(storedLength) * kMaxDeflateRatio + kDeflateSlack) {
        return false;
    }
    std::unique_ptr<uint8_t[]> packed(new (std::nothrow) uint8_t[storedLength]);
    if (!packed || file.read(packed.get(), static_cast<int>(storedLength)) != static_cast<int>(storedLength)) {
        return false;
    }
    uLongf produced = length;
    return uncompress(buffer, &produced, packed.get(), storedLength) == Z_OK && produced == length;
}

ResourcePack* ResourcePack::getSlot(int slot)
{
    return slot >= 0 && slot < SLOT_COUNT ? &slots()[slot] : nullptr;
}

int ResourcePack::open(const char* fileName, int slot)
{
    ResourcePack* pack = getSlot(slot);
    return pack != nullptr ? pack->open(fileName) : -1;
}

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
    return pack != nullptr ? pack->getChecksum() : 0;
}

bool ResourcePack::contains(const char* name, int slot)
{
    ResourcePack* pack = getSlot(slot);
    return pack != nullptr && pack->contains(name);
}

ResourceStream ResourcePack::openResource(const char* name, int slot)
{
    return openResourceByHash(murmurHash2(name), slot);
}

ResourceStream ResourcePack::openResourceByHash(uint32_t hash, int slot)
{
    ResourcePack* pack = getSlot(slot);
    if (pack == nullptr) {
        return ResourceStream();
    }
    ResourceStream stream = pack->openResourceByHash(hash);
    if (!stream.isEmpty()) {
        stream.m_slot = slot;
    }
    return stream;
}

int ResourcePack::loadJson(const char* name, Json::Value& value)
{
    ResourceStream stream = openResource(name, SlotData);
    if (stream.isEmpty()) {
        AppError::instance().addMessage(AppError::KindError, (std::string("Cannot open: ") + (name ? name : "")).c_str());
        return 0;
    }
    std::unique_ptr<char[]> text(new char[stream.getSize()]);
    const uint32_t length = stream.read(text.get(), stream.getSize());

    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::string errors;
    bool parsed = false;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        parsed = reader->parse(text.get(), text.get() + length, &value, &errors);
    } catch (const std::exception& e) {
        errors = e.what();
        parsed = false;
    }
    if (!parsed || length != stream.getSize()) {
        AppError::instance().addMessage(AppError::KindError, (std::string(name) + " " + errors).c_str());
        return 0;
    }
    return 1;
}

} // namespace f
