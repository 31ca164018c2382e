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

#include <cstring>

namespace kv {

namespace {

ContentReloader g_defaultContentReloader;

uint32_t downloaderReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

std::string& contentBaseUrl() {
    static std::string url;
    return url;
}

void ContentReloader::reloadSettings() {
    uint32_t length = 0;
    std::string error;
    uint8_t* bytes = f::ResourcePack::readWhole("/logic/settings.json", DataDownloader::kPackSlot, 1, length, error);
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

f::NetworkEngine* DataDownloader::engine() const {
    return m_engine != nullptr ? m_engine : Online::networkEngine();
}

ContentReloader& DataDownloader::reloader() const {
    return m_reloader != nullptr ? *m_reloader : g_defaultContentReloader;
}

void DataDownloader::checkForUpdate() {
    if (m_forceDownload == 0 && f::ResourcePack::isValid(kPackSlot, true)) {
        const auto checksum = static_cast<int32_t>(f::ResourcePack::getChecksum(kPackSlot));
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
    f::ResourcePack::close(kPackSlot);
    m_forceDownload = 0;
    f::NetworkEngine* network = engine();
    if (contentBaseUrl().empty() || network == nullptr) {
        m_state = StateReady;
        return;
    }
    m_state = StateDownloading;
    const std::string url = contentBaseUrl() + "/content/" + kPackName;
    f::NetworkRequest* request = network->request(this, url.c_str(), 0, 0, 0);
    request->maxBodyBytes = f::NetworkRequest::kPackBodyCeiling;
}

void DataDownloader::downloadContent(const char* name, int32_t tag, f::NetworkDataListener* listener) {
    m_forwardListener = listener;
    m_state = StateDownloading;
    f::NetworkEngine* network = engine();
    if (network == nullptr) {
        m_state = StateFailed;
        return;
    }
    const std::string url = contentBaseUrl() + "/content/" + (name != nullptr ? name : "");
    f::NetworkRequest* request = network->request(this, url.c_str(), 1, tag, 0);
    request->maxBodyBytes = f::NetworkRequest::kPackBodyCeiling;
}

void DataDownloader::reloadSettings() {
    reloader().reloadSettings();
}

bool DataDownloader::verifyPack(const uint8_t* bytes, size_t size, std::string& why) {
    const size_t headerSize = f::ResourcePack::HEADER_SIZE;
    if (bytes == nullptr || size < headerSize) {
        why = "shorter than a pack header";
        return false;
    }
    const uint32_t checksum = downloaderReadU32(bytes + 8);
    const uint32_t format = static_cast<uint32_t>(bytes[12]) | (static_cast<uint32_t>(bytes[13]) << 8);
    const uint32_t count = static_cast<uint32_t>(bytes[14]) | (static_cast<uint32_t>(bytes[15]) << 8);
    if (format != f::ResourcePack::FORMAT) {
        why = "not a pack of the known format";
        return false;
    }
    if (count == 0) {
        why = "no entries";
        return false;
    }
    const uint64_t tableEnd = headerSize + static_cast<uint64_t>(count) * f::ResourcePack::ENTRY_SIZE;
    if (tableEnd > size) {
        why = "entry table runs past the end";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + headerSize + static_cast<size_t>(i) * f::ResourcePack::ENTRY_SIZE;
        const uint64_t offset = downloaderReadU32(entry);
        const uint64_t stored = downloaderReadU32(entry + 4);
        if (offset + stored > size) {
            why = "an entry's data runs past the end";
            return false;
        }
    }
    // CRC-32 of bytes 12..end, fed in slices that fit zlib's length type.
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t at = 12;
    while (at < size) {
        const size_t slice = std::min<size_t>(size - at, 1u << 30);
        crc = crc32(crc, bytes + at, static_cast<uInt>(slice));
        at += slice;
    }
    if (static_cast<uint32_t>(crc) != checksum) {
        why = "bad checksum";
        return false;
    }
    why.clear();
    return true;
}

void DataDownloader::onDataReceived(const f::NetworkResult& result) {
    if (result.info.tag == 1) {
        m_state = StateReady;
        if (m_forwardListener != nullptr) {
            m_forwardListener->onDataReceived(result);
        }
        return;
    }
    if (result.info.tag != 0) {
        return;
    }
    // The download replaces live.bin only when it is a whole pack, and then in
    // one step; otherwise the old file stays as it was.
    const size_t size = result.size > 0 ? static_cast<size_t>(result.size) : 0;
    if (!verifyPack(result.data.data(), size, m_lastError)) {
        f::reportErrorDetail("downloaded content refused", m_lastError.c_str());
        m_state = StateFailed;
        return;
    }
    f::ResourcePack::close(kPackSlot);
    const int error = f::File::writeWholeFile(kPackName, f::File::LocationDocuments, result.data.data(), size);
    if (error != 0) {
        m_lastError = std::string("cannot write the content pack: ") + std::strerror(error);
        f::reportErrorDetail("downloaded content not stored", m_lastError.c_str());
        m_state = StateFailed;
        return;
    }
    if (f::ResourcePack::open(kPackName, kPackSlot) == 0 && f::ResourcePack::isValid(kPackSlot, false)) {
        m_state = StateCheckRequested;
        reloader().reloadLanguage();
    } else {
        m_lastError = "stored content pack does not open";
        m_state = StateFailed;
    }
}

void DataDownloader::onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) {
    if (info.tag == 1) {
        m_state = StateFailed;
        if (m_forwardListener != nullptr) {
            m_forwardListener->onError(info, error);
        }
    } else if (info.tag == 0) {
        m_lastError = error.text.empty() ? "HTTP status " + std::to_string(error.code) : error.text;
        m_state = StateFailed;
    }
}

void DataDownloader::onProgress(const f::NetworkRequestInfo& info, uint32_t received, uint32_t expected) {
    if (m_forwardListener != nullptr) {
        m_forwardListener->onProgress(info, received, expected);
    }
}

} // namespace kv
