#pragma once

#include "online/web/NetworkEngine.h"

#include <cstdint>
#include <string>

namespace kv {

// The content server's base URL, from the game server's login reply (or its
// refusal asking for a content update); empty until then.
std::string& contentBaseUrl();

// What a freshly loaded content pack sets going. The default reloads the
// battle settings, the asset table and the language packs.
class ContentReloader {
public:
    virtual ~ContentReloader() = default;
    // "/logic/settings.json" of the content pack into the battle settings.
    virtual void reloadSettings();
    virtual void loadAssetTable();
    virtual void reloadLanguage();
};

// Keeps the downloaded content pack "live.bin" (pack slot 4) current and
// fetches single content files.
class DataDownloader : public f::NetworkDataListener {
public:
    enum State { StateIdle = 0, StateReady = 1, StateDownloading = 3, StateFailed = 4, StateCheckRequested = 5 };
    static constexpr const char* kPackName = "live.bin";
    // The download streams here, beside the pack, until it is verified.
    static constexpr const char* kDownloadName = "live.bin.download";
    static constexpr int32_t kPackSlot = 4;

    DataDownloader();
    ~DataDownloader() override;

    // Null: the process-wide engine, the default reloader.
    void setEngine(f::NetworkEngine* engine) { m_engine = engine; }
    void setReloader(ContentReloader* reloader) { m_reloader = reloader; }
    // The largest pack body taken (the request's ceiling).
    void setBodyCeiling(uint64_t bytes) { m_bodyCeiling = bytes; }

    void checkForUpdate();
    // One content file; its body is refused above the ceiling.
    void downloadContent(const char* name, int32_t tag, f::NetworkDataListener* listener,
                         uint64_t ceiling = f::NetworkRequest::kPackBodyCeiling);
    void reloadSettings();

    void onDataReceived(const f::NetworkResult& result) override;
    void onError(const f::NetworkRequestInfo& info, const f::NetworkError& error) override;
    void onProgress(const f::NetworkRequestInfo& info, uint32_t received, uint32_t expected) override;

    int32_t getState() const { return m_state; }
    void setState(int32_t value) { m_state = value; }
    void resetState() { m_state = StateIdle; }
    void forceNextDownload() { m_forceDownload = 1; }
    bool isForced() const { return m_forceDownload != 0; }
    void resetChecksum() { m_lastChecksum = 0; }
    int32_t lastChecksum() const { return m_lastChecksum; }
    // Why the last download was refused ("" after a good one).
    const std::string& lastError() const { return m_lastError; }

    // Whether bytes form a whole pack: header, format, at least one entry,
    // entry table and every entry's data inside, and the CRC-32 matching.
    static bool verifyPack(const uint8_t* bytes, size_t size, std::string& why);
    // The same of a file, read in slices (memory stays small whatever its size).
    static bool verifyPackFile(const std::string& path, std::string& why);

private:
    f::NetworkEngine* engine() const;
    ContentReloader& reloader() const;
    void storeDownload(const f::NetworkResult& result);
    void refuseDownload(const char* what);

    f::NetworkDataListener* m_forwardListener = nullptr;
    int32_t m_state = StateIdle;
    uint8_t m_forceDownload = 0;
    int32_t m_lastChecksum = 0;
    f::NetworkEngine* m_engine = nullptr;
    ContentReloader* m_reloader = nullptr;
    std::string m_lastError;
    std::string m_downloadPath;
    uint64_t m_bodyCeiling = f::NetworkRequest::kPackBodyCeiling;
};

} // namespace kv
