#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// Device-local settings and "already seen" markers, kept in "kvsave.bin" in
// the documents folder. Read once at start-up, rewritten whole on every
// change and when the application enters the background.
struct LocalData {
    static constexpr uint32_t CurrentVersion = 41;
    static constexpr int32_t FriendlyTextSize = 128;

    uint8_t visualOption = 0;       // reset to 0 after loading
    float soundLevel = 1.0f;
    float musicLevel = 1.0f;
    float ambienceLevel = 1.0f;
    int32_t socialNewestTime = 0;
    int32_t socialUnseen = 0;       // reset to 0 after loading
    int32_t replaysNewestTime = 0;
    int32_t replaysUnseen = 0;      // reset to 0 after loading
    uint8_t shopVisited = 0;
    uint8_t socialVisited = 0;
    uint8_t replaysVisited = 0;
    int32_t newsCountSeen = -1;
    int32_t newsCount = -1;
    int32_t supportUnread = 0;
    // from version 32
    uint8_t friendlyText[FriendlyTextSize] = {};
    int32_t friendlyTextLength = 0;  // outside 0..128 reads as 0
    // 33
    int32_t reminderState[2] = {0, 0};
    // 34
    int64_t lastShopDay = 0;
    // 35
    int32_t newestInboxSeen = 0;
    // 36
    int32_t onlineValue = 0;
    // 37
    uint8_t vibration = 1;
    // 38
    int32_t language = -1;
    // 39
    int32_t replayFeedVersionSeen = 0;
    int32_t replayFeedVersion = 0;
    // 40
    uint8_t noticeAccepted = 0;
    // 41
    int32_t pendingTutorialStep = 0;
};

// Bounded little-endian cursor over the file's bytes: a read past the end
// fails and leaves the destination as it was.
class SaveReader {
public:
    SaveReader(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(bytes ? size : 0) {}
    bool readBytes(void* out, size_t count);
    bool readU8(uint8_t& out) { return readBytes(&out, 1); }
    bool readI32(int32_t& out);
    bool readU32(uint32_t& out);
    bool readI64(int64_t& out);
    bool readF32(float& out);
    size_t remaining() const { return m_size - m_at; }
    // The unread bytes, and stepping over some of them (false: fewer left).
    const uint8_t* unread() const { return m_bytes != nullptr ? m_bytes + m_at : nullptr; }
    bool skip(size_t count);
    bool atEnd() const { return m_at >= m_size; }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = 0;
};

class SaveWriter {
public:
    void writeBytes(const void* bytes, size_t count);
    void writeU8(uint8_t v) { writeBytes(&v, 1); }
    void writeI32(int32_t v);
    void writeU32(uint32_t v);
    void writeI64(int64_t v);
    void writeF32(float v);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// What a login provider (0 social network, 1 game centre) keeps in the file.
class SaveProvider {
public:
    virtual ~SaveProvider() = default;
    // 0 idle and 5 connected are saved; any other state is written as -1.
    virtual int32_t saveState() const = 0;
    virtual void writeCredentials(SaveWriter& out) const = 0;
    // False when the bytes are not the provider's: the rest of the block is
    // then unreadable.
    virtual bool readCredentials(SaveReader& in, uint32_t version) = 0;
};

// Stands in until the login providers land: never idle or connected, so it
// is written as -1; whatever it is handed it refuses.
class NullSaveProvider : public SaveProvider {
public:
    int32_t saveState() const override { return -1; }
    void writeCredentials(SaveWriter&) const override {}
    bool readCredentials(SaveReader&, uint32_t) override { return false; }
};

constexpr uint32_t SaveProvidersBegin = 0xBAD10A7Eu;
constexpr uint32_t SaveProvidersEnd = 0xBAD2D05Eu;
constexpr const char* LocalSaveFileName = "kvsave.bin";

// The file's version, or 0 when the bytes are too short to hold one.
struct LocalDecodeResult {
    uint32_t version = 0;
    bool complete = false;  // every field of that version was present
};

// providers: two entries (either may be null: its block entry is skipped
// unread, which ends the block since its length is unknown).
LocalDecodeResult decodeLocalData(const uint8_t* bytes, size_t size, LocalData& data, SaveProvider* const providers[2]);
std::vector<uint8_t> encodeLocalData(const LocalData& data, const SaveProvider* const providers[2]);

// The process-wide record and its providers.
LocalData& localData();
void setSaveProviders(SaveProvider* socialNetwork, SaveProvider* gameCentre);

// What the start-up read of the file found, as the log line says it.
struct LocalLoadReport {
    enum class Outcome { Loaded, New, Damaged };
    Outcome outcome = Outcome::New;
    uint32_t version = 0;
    // Damaged: why, and where the file was kept (empty when it could not be
    // moved: it then stays in place and this run saves nothing over it).
    std::string reason;
    std::string keptAs;
    std::string line;
};

// Reads the file into localData() and logs which save it is: the whole
// file, or new settings (none yet, or a damaged file kept aside as
// "kvsave.bin.damaged-<n>", never deleted). A damaged file leaves the
// initial values whole. Temporaries a killed write left behind are removed.
LocalLoadReport loadLocalData();
// Writes the whole file atomically, owner-only from its first byte (it
// holds the providers' tokens), then asks the cloud save to synchronise.
// Nothing is written unless both providers are set. Returns the errno-style
// result (0 on success, -1 when nothing was written for want of providers).
int saveLocalData();

}  // namespace kv
