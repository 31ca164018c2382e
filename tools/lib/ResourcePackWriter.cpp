/*
 * Collects blobs in memory and lays them out as one pack: header, entry table, then the data back
 * to back. Adding an entry settles its storage kind, while the packed output is made in build(),
 * which leaves the entries unchanged and can run again after more are added. The table is set
 * aside first and filled in as offsets and stored lengths become known. The checksum comes last,
 * over the finished bytes.
 */
#include "tools/lib/ResourcePackWriter.h"

#include "foundation/util/MurmurHash2.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"
#include "foundation/system/File.h"

#include <zlib.h>

#include <cstring>

namespace f {

namespace {

// Overwrites four bytes in place, low byte first. It never grows the vector, so `at + 4` must lie
// within it.
void putU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
    out[at + 2] = static_cast<uint8_t>(value >> 16);
    out[at + 3] = static_cast<uint8_t>(value >> 24);
}

} // namespace

void ResourcePackWriter::add(const char* name, const void* bytes, uint32_t length, int32_t kind)
{
    addByHash(murmurHash2(name), bytes, length, kind);
}

// Copies the bytes, so the caller's buffer may go away afterwards. Hashes are not compared: adding
// the same one twice gives two entries.
void ResourcePackWriter::addByHash(uint32_t nameHash, const void* bytes, uint32_t length, int32_t kind)
{
    Entry entry;
    entry.nameHash = nameHash;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    entry.bytes.assign(p, p + length);
    entry.kind = kind == KindAuto ? chooseKind(entry.bytes.data(), length) : kind;
    m_entries.push_back(std::move(entry));
}

std::vector<uint8_t> ResourcePackWriter::compress(const uint8_t* bytes, uint32_t length)
{
    // zlib takes the buffer's capacity in `bound` and puts the real stream length back there,
    // hence the resize below. An empty result means failure, since even empty input gives a
    // non-empty stream.
    uLongf bound = compressBound(length);
    std::vector<uint8_t> out(bound);
    if (compress2(out.data(), &bound, bytes, length, Z_BEST_COMPRESSION) != Z_OK) {
        return std::vector<uint8_t>();
    }
    out.resize(bound);
    return out;
}

int32_t ResourcePackWriter::chooseKind(const uint8_t* bytes, uint32_t length)
{
    if (length >= 2 * ResourceStream::CHUNK_SIZE) {
        return KindChunked;
    }
    if (length == 0) {
        return KindStored;
    }
    const std::vector<uint8_t> packed = compress(bytes, length);
    // At 1000 bytes the limit is 1000 - 100 = 900: 899 packed bytes choose zlib, 900 stay stored.
    return !packed.empty() && packed.size() < length - length / 10 ? KindZlib : KindStored;
}

std::vector<uint8_t> ResourcePackWriter::build() const
{
    const uint32_t count = static_cast<uint32_t>(m_entries.size());
    std::vector<uint8_t> out(ResourcePack::HEADER_SIZE + static_cast<size_t>(count) * ResourcePack::ENTRY_SIZE, 0);
    std::memcpy(out.data(), "KVPACK\r\n", 8);
    out[12] = static_cast<uint8_t>(ResourcePack::FORMAT);
    out[13] = static_cast<uint8_t>(ResourcePack::FORMAT >> 8);
    out[14] = static_cast<uint8_t>(count);
    out[15] = static_cast<uint8_t>(count >> 8);

    for (uint32_t i = 0; i < count; ++i) {
        const Entry& entry = m_entries[i];
        const uint32_t size = static_cast<uint32_t>(entry.bytes.size());
        const uint32_t offset = static_cast<uint32_t>(out.size());
        int32_t kind = entry.kind;
        switch (kind) {
        case KindZlib: {
            const std::vector<uint8_t> packed = compress(entry.bytes.data(), size);
            out.insert(out.end(), packed.begin(), packed.end());
            break;
        }
        case KindChunked: {
            // Rounds up, so two full chunks plus one byte make n = 3 with a last chunk of 1 byte.
            // Size 0 gives no table and no data.
            const uint32_t n = (size + ResourceStream::CHUNK_SIZE - 1) / ResourceStream::CHUNK_SIZE;
            const size_t table = out.size();
            out.resize(out.size() + 4u * n, 0);
            const size_t dataStart = out.size();
            for (uint32_t c = 0; c < n; ++c) {
                // Offsets count from the end of this chunk table, so the first is 0. A chunk's
                // stored length is the distance to the next offset, or to the end of the entry for
                // the last one.
                putU32(out, table + 4u * c, static_cast<uint32_t>(out.size() - dataStart));
                const uint8_t* chunk = entry.bytes.data() + static_cast<size_t>(c) * ResourceStream::CHUNK_SIZE;
                const uint32_t length = c + 1 < n ? ResourceStream::CHUNK_SIZE : size - ResourceStream::CHUNK_SIZE * c;
                const std::vector<uint8_t> packed = compress(chunk, length);
                // A stored length equal to the plain length means plain bytes.
                if (packed.empty() || packed.size() >= length) {
                    out.insert(out.end(), chunk, chunk + length);
                } else {
                    out.insert(out.end(), packed.begin(), packed.end());
                }
            }
            break;
        }
        default:
            // Unknown kinds are written plain, and the table must then say stored as well.
            kind = KindStored;
            out.insert(out.end(), entry.bytes.begin(), entry.bytes.end());
            break;
        }
        const size_t at = ResourcePack::HEADER_SIZE + static_cast<size_t>(i) * ResourcePack::ENTRY_SIZE;
        putU32(out, at, offset);
        // The stored length includes the chunk table, while the next field holds the plain size.
        putU32(out, at + 4, static_cast<uint32_t>(out.size()) - offset);
        putU32(out, at + 8, size);
        putU32(out, at + 12, entry.nameHash);
        out[at + 16] = static_cast<uint8_t>(kind);
    }

    // Has to follow every table write. It starts at 12 to leave out the checksum's own field at
    // 8..11.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + 12, static_cast<uInt>(out.size() - 12));
    putU32(out, 8, static_cast<uint32_t>(crc));
    return out;
}

// Runs a full build() on each call; true only when the file write reports 0.
bool ResourcePackWriter::writeFile(const std::string& path) const
{
    const std::vector<uint8_t> bytes = build();
    return File::writeWholeFile(path.c_str(), -1, bytes.data(), bytes.size()) == 0;
}

} // namespace f
