/*
 * Fetches the content pack, puts it in place and loads what depends on it. checkForUpdate either
 * loads the pack already open or requests a new one, and the reply returns through onDataReceived
 * or onError, where info.tag 0 means the pack and 1 a file forwarded to another listener. A pack
 * is verified on disk, renamed over the old one and opened. That leaves StateCheckRequested, and
 * the next checkForUpdate loads settings and asset table. Progress and outcome are kept in
 * m_state.
 */
#include "online/web/DataDownloader.h"

#include "battle/objects/PrototypeCatalogue.h"
#include "battle/world/CatalogueResources.h"
#include "foundation/battleconfig/BattleConfig.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/StaticData.h"
#include "foundation/system/AppError.h"
#include "foundation/system/File.h"
#include "online/web/OnlineController.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace kv {

namespace {

ContentReloader g_defaultContentReloader;

// Builds the value lowest byte first, so it does not depend on the host's byte order or on p's
// alignment: 78 56 34 12 gives 0x12345678.
uint32_t downloaderReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

// Returned by reference so that it can be set from outside. While it is empty, checkForUpdate
// requests nothing.
std::string& contentBaseUrl() {
    static std::string url;
    return url;
}

void ContentReloader::reloadSettings() {
    uint32_t length = 0;
    std::string error;
    uint8_t* bytes = f::ResourcePack::readWhole("/logic/settings.json", DataDownloader::kPackSlot, 1, length, error);
    // The array is this function's to free, with delete[], once the settings are loaded. A null
    // result without error text passes silently.
    if (bytes != nullptr) {
        BattleConfig::load(reinterpret_cast<const char*>(bytes), static_cast<int32_t>(length));
        delete[] bytes;
    } else if (!error.empty()) {
        f::reportErrorDetail("content settings unreadable", error.c_str());
    }
}

void ContentReloader::loadAssetTable() {
    prototypeCatalogue().loadFromPack(&catalogueResources());
}

void ContentReloader::reloadLanguage() {
    StaticData::loadLanguageAndFonts();
}

DataDownloader::DataDownloader() = default;

DataDownloader::~DataDownloader() = default;

// An engine set on the object wins over the shared one. The result can be null, so both download
// paths test it.
f::NetworkEngine* DataDownloader::engine() const {
    return m_engine != nullptr ? m_engine : Online::networkEngine();
}

ContentReloader& DataDownloader::reloader() const {
    return m_reloader != nullptr ? *m_reloader : g_defaultContentReloader;
}

void DataDownloader::checkForUpdate() {
    if (m_forceDownload == 0 && f::ResourcePack::isValid(kPackSlot, true)) {
        const auto checksum = static_cast<int32_t>(f::ResourcePack::getChecksum(kPackSlot));
        // Loading is tied to a change of checksum. A pack with a new checksum is loaded and gives
        // StateReady; the same checksum at the next check gives StateFailed and resets the memory
        // to 0, so a third check loads the pack again.
        if (checksum == m_lastChecksum) {
            m_state = StateFailed;
            m_lastChecksum = 0;
        } else {
            m_lastChecksum = checksum;
            reloadSettings();
            reloader().loadAssetTable();
            m_state = StateReady;
        }
        return;
    }
    // A forced download keeps a good pack in use until the new one is in place.
    if (!f::ResourcePack::isValid(kPackSlot, true)) {
        f::ResourcePack::close(kPackSlot);
    }
    // Cleared before the request goes out, so one setting forces one attempt and a later check
    // takes the normal path.
    m_forceDownload = 0;
    f::NetworkEngine* network = engine();
    // With nowhere to fetch from, the state becomes ready rather than failed, though nothing has
    // been loaded.
    if (contentBaseUrl().empty() || network == nullptr) {
        m_state = StateReady;
        return;
    }
    m_state = StateDownloading;
    const std::string url = contentBaseUrl() + "/content/" + kPackName;
    f::NetworkRequest* request = network->request(this, url.c_str(), 0, 0, 0);
    request->maxBodyBytes = m_bodyCeiling;
    // Emptied first so that a path from an earlier download cannot be taken for this one's;
    // storeDownload refuses when it is empty.
    m_downloadPath.clear();
    if (f::File::resolvePath(kDownloadName, f::File::LocationDocuments, m_downloadPath)) {
        // A directory that cannot be made is not reported here. Opening the body file then fails
        // in the transport and comes back through onError.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(m_downloadPath).parent_path(), ignored);
        request->bodyFile = m_downloadPath;
    }
}

void DataDownloader::downloadContent(const char* name, int32_t tag, f::NetworkDataListener* listener,
                                     uint64_t ceiling) {
    // The pointer is kept without ownership, so the listener must outlive the request, and a
    // second call replaces it. Without an engine the listener is not called, and m_state alone
    // shows the failure.
    m_forwardListener = listener;
    m_state = StateDownloading;
    f::NetworkEngine* network = engine();
    if (network == nullptr) {
        m_state = StateFailed;
        return;
    }
    const std::string url = contentBaseUrl() + "/content/" + (name != nullptr ? name : "");
    f::NetworkRequest* request = network->request(this, url.c_str(), 1, tag, 0);
    request->maxBodyBytes = ceiling;
}

void DataDownloader::reloadSettings() {
    reloader().reloadSettings();
}

namespace {

// The checks of a whole pack over any source of its bytes: read(offset,
// length, out) gives length bytes from offset, false past the end.
template <class Read>
bool verifyPackFrom(uint64_t size, Read&& read, std::string& why) {
    // Each check leans on the one before: the table is read once it is known to fit, entries are
    // judged from that table, and the checksum, which reads nearly the whole pack, comes last. The
    // first failure sets why and ends the run.
    const size_t headerSize = f::ResourcePack::HEADER_SIZE;
    uint8_t header[f::ResourcePack::HEADER_SIZE];
    if (size < headerSize || !read(0, headerSize, header)) {
        why = "shorter than a pack header";
        return false;
    }
    const uint32_t checksum = downloaderReadU32(header + 8);
    const uint32_t format = static_cast<uint32_t>(header[12]) | (static_cast<uint32_t>(header[13]) << 8);
    const uint32_t count = static_cast<uint32_t>(header[14]) | (static_cast<uint32_t>(header[15]) << 8);
    if (format != f::ResourcePack::FORMAT) {
        why = "not a pack of the known format";
        return false;
    }
    if (count == 0) {
        why = "no entries";
        return false;
    }
    // count has 16 bits, so the table holds at most 65535 entries, and memory for it is taken only
    // after it is known to lie inside the pack.
    const uint64_t tableEnd = headerSize + static_cast<uint64_t>(count) * f::ResourcePack::ENTRY_SIZE;
    if (tableEnd > size) {
        why = "entry table runs past the end";
        return false;
    }
    std::vector<uint8_t> table(static_cast<size_t>(tableEnd - headerSize));
    if (!read(headerSize, table.size(), table.data())) {
        why = "entry table unreadable";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = table.data() + static_cast<size_t>(i) * f::ResourcePack::ENTRY_SIZE;
        // Held in 64 bits so that the sum cannot wrap: offset 0xfffffff0 with 0x20 stored bytes
        // gives 0x100000010, where 32 bits would give 0x10 and pass.
        const uint64_t offset = downloaderReadU32(entry);
        const uint64_t stored = downloaderReadU32(entry + 4);
        if (offset + stored > size) {
            why = "an entry's data runs past the end";
            return false;
        }
    }
    // CRC-32 of bytes 12..end, in slices.
    constexpr size_t kSlice = 1u << 20;
    // Slices keep memory at 1 MiB or less for a pack of whatever length. A pack of 3000000 bytes
    // is read from byte 12 in pieces of 1048576, 1048576 and 902836.
    std::vector<uint8_t> slice(static_cast<size_t>(std::min<uint64_t>(size, kSlice)));
    uLong crc = crc32(0L, Z_NULL, 0);
    // The stored checksum sits in bytes 8 to 11, so counting starts just after it; format and
    // entry count are covered.
    uint64_t at = 12;
    while (at < size) {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(size - at, kSlice));
        if (!read(at, length, slice.data())) {
            why = "unreadable";
            return false;
        }
        crc = crc32(crc, slice.data(), static_cast<uInt>(length));
        at += length;
    }
    if (static_cast<uint32_t>(crc) != checksum) {
        why = "bad checksum";
        return false;
    }
    why.clear();
    return true;
}

} // namespace

bool DataDownloader::verifyPack(const uint8_t* bytes, size_t size, std::string& why) {
    // Null is treated like an empty pack, whatever size says, and gives the same reason.
    if (bytes == nullptr) {
        why = "shorter than a pack header";
        return false;
    }
    return verifyPackFrom(
        size,
        [bytes, size](uint64_t offset, size_t length, uint8_t* out) {
            if (offset + length > size) {
                return false;
            }
            std::memcpy(out, bytes + offset, length);
            return true;
        },
        why);
}

bool DataDownloader::verifyPackFile(const std::string& path, std::string& why) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        why = std::string("cannot read the download: ") + std::strerror(errno);
        return false;
    }
    std::error_code sizeError;
    // The error_code form does not throw, so the file is still closed when its size cannot be
    // read.
    const uint64_t size = std::filesystem::file_size(path, sizeError);
    const bool ok = !sizeError && verifyPackFrom(
                                      size,
                                      [file](uint64_t offset, size_t length, uint8_t* out) {
                                          return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
                                                 std::fread(out, 1, length, file) == length;
                                      },
                                      why);
    std::fclose(file);
    // In this case verifyPackFrom never ran, so why has to be set here.
    if (sizeError) {
        why = "cannot size the download";
    }
    return ok;
}

// Set m_lastError before calling, as it is the detail reported. The pack in use is not touched;
// only the downloaded file goes.
void DataDownloader::refuseDownload(const char* what) {
    if (!m_downloadPath.empty()) {
        std::remove(m_downloadPath.c_str());
    }
    f::reportErrorDetail(what, m_lastError.c_str());
    m_state = StateFailed;
}

// The verified download replaces live.bin in one step; until the new pack is
// open the old one stays open and in use, so a failure keeps it.
void DataDownloader::storeDownload(const f::NetworkResult& result) {
    if (m_downloadPath.empty()) {
        m_lastError = "no place for the download";
        refuseDownload("downloaded content not stored");
        return;
    }
    if (!result.data.empty()) {
        // A transport that kept the body in memory: it goes to the file first.
        const size_t size = result.size > 0 ? static_cast<size_t>(result.size) : 0;
        const int error = f::File::writeWholeFile(kDownloadName, f::File::LocationDocuments, result.data.data(),
                                                  std::min(size, result.data.size()));
        if (error != 0) {
            m_lastError = std::string("cannot write the content pack: ") + std::strerror(error);
            refuseDownload("downloaded content not stored");
            return;
        }
    }
    // Verified from the file even when the body came in memory, so the bytes checked are the ones
    // that get renamed.
    if (!verifyPackFile(m_downloadPath, m_lastError)) {
        refuseDownload("downloaded content refused");
        return;
    }
    std::string packPath;
    // Runs only after verification, since the rename overwrites the previous pack on disk.
    if (!f::File::resolvePath(kPackName, f::File::LocationDocuments, packPath) ||
        std::rename(m_downloadPath.c_str(), packPath.c_str()) != 0) {
        m_lastError = std::string("cannot replace the content pack: ") + std::strerror(errno);
        refuseDownload("downloaded content not stored");
        return;
    }
    f::ResourcePack::close(kPackSlot);
    if (f::ResourcePack::open(kPackName, kPackSlot) == 0 && f::ResourcePack::isValid(kPackSlot, false)) {
        // Only the language is reloaded at once; settings and asset table wait for the next
        // checkForUpdate.
        m_state = StateCheckRequested;
        reloader().reloadLanguage();
    } else {
        // The download has already been renamed, so there is no temporary file left for
        // refuseDownload to delete.
        m_lastError = "stored content pack does not open";
        m_state = StateFailed;
    }
}

void DataDownloader::onDataReceived(const f::NetworkResult& result) {
    if (result.info.tag == 1) {
        // Set before forwarding, so a listener that calls downloadContent from its callback does
        // not have the new StateDownloading overwritten.
        m_state = StateReady;
        if (m_forwardListener != nullptr) {
            m_forwardListener->onDataReceived(result);
        }
        return;
    }
    if (result.info.tag != 0) {
        return;
    }
    storeDownload(result);
}

void DataDownloader::onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) {
    if (info.tag == 1) {
        m_state = StateFailed;
        if (m_forwardListener != nullptr) {
            m_forwardListener->onError(info, error);
        }
    } else if (info.tag == 0) {
        // CurlNetworkCore sets a code but no text for an HTTP failure, so a 404 reads "HTTP status
        // 404" here.
        m_lastError = error.text.empty() ? "HTTP status " + std::to_string(error.code) : error.text;
        refuseDownload("content download failed");
    }
}

void DataDownloader::onProgress(const f::NetworkRequestInfo& info, uint32_t received, uint32_t expected) {
    // Unlike the other callbacks this one does not look at the tag, so a listener set by
    // downloadContent hears of the pack's progress too.
    if (m_forwardListener != nullptr) {
        m_forwardListener->onProgress(info, received, expected);
    }
}

} // namespace kv
