/*
 * Turns the settings record into the bytes of the save file and back, and guards that file on
 * disk. Loading decodes into a copy and adopts it only when every field of its version was there;
 * otherwise the file is set aside under another name. Saving encodes the one shared record and
 * replaces the file whole. Between the version word and the fields stands a block of login
 * credentials that the installed providers read and write themselves, so they must be set before
 * the load to get theirs back. Encoder and decoder must keep the same field order.
 */
#include "app/save/LocalSave.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/system/File.h"
#include "platform/cloud/CloudSave.h"
#include "platform/support/PlatformSupport.h"
#include "platform/sink/PlatformLog.h"

namespace kv {

// A failed skip leaves the cursor where it was, so the caller may still read the bytes that are
// left.
bool SaveReader::skip(size_t count)
{
    if (count > remaining()) {
        return false;
    }
    m_at += count;
    return true;
}

bool SaveReader::readBytes(void* out, size_t count)
{
    // Comparing with remaining() instead of adding count to m_at cannot overflow, and it keeps
    // m_at at or below m_size, on which the subtraction in remaining() depends.
    if (count > remaining()) {
        return false;
    }
    // An empty reader may have a null m_bytes, which memcpy must not be given even for zero bytes.
    if (count > 0) {
        std::memcpy(out, m_bytes + m_at, count);
    }
    m_at += count;
    return true;
}

bool SaveReader::readU32(uint32_t& out)
{
    uint8_t b[4];
    if (!readBytes(b, 4)) {
        return false;
    }
    // Lowest byte first, whatever the host's order: 29 00 00 00 in hex gives 41. The casts come
    // before the shifts because b[3] << 24 would otherwise be done in a signed int.
    out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
          (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool SaveReader::readI32(int32_t& out)
{
    uint32_t v = 0;
    if (!readU32(v)) {
        return false;
    }
    out = static_cast<int32_t>(v);
    return true;
}

bool SaveReader::readI64(int64_t& out)
{
    // Checked for all eight bytes up front, so a failure consumes nothing and neither read below
    // can fail halfway. The low word comes first: low 1 and high 1 give 4294967297.
    if (remaining() < 8) {
        return false;
    }
    uint32_t low = 0;
    uint32_t high = 0;
    readU32(low);
    readU32(high);
    out = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
    return true;
}

bool SaveReader::readF32(float& out)
{
    uint32_t v = 0;
    if (!readU32(v)) {
        return false;
    }
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, not
    // 1065353216.0.
    std::memcpy(&out, &v, 4);
    return true;
}

void SaveWriter::writeBytes(const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    m_bytes.insert(m_bytes.end(), p, p + count);
}

void SaveWriter::writeU32(uint32_t v)
{
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    writeBytes(b, 4);
}

void SaveWriter::writeI32(int32_t v) { writeU32(static_cast<uint32_t>(v)); }

void SaveWriter::writeI64(int64_t v)
{
    // The halves go out in the order readI64 expects: -5 is stored as FFFFFFFB, then FFFFFFFF.
    const uint64_t u = static_cast<uint64_t>(v);
    writeU32(static_cast<uint32_t>(u));
    writeU32(static_cast<uint32_t>(u >> 32));
}

void SaveWriter::writeF32(float v)
{
    uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    writeU32(u);
}

namespace {

LocalData g_localData;
// Indexed by the number that stands for the provider in the file.
SaveProvider* g_saveProviders[2] = {nullptr, nullptr};
// A damaged file that could not be moved aside is never written over.
bool g_damagedFileInPlace = false;

// Reads the login-provider block. The end word stops it; a file cut before
// the end word ends it at the end of the bytes.
void readSaveProviderBlock(SaveReader& in, uint32_t version, SaveProvider* const providers[2])
{
    uint32_t begin = 0;
    if (!in.readU32(begin)) {
        return;
    }
    uint32_t word = 0;
    while (in.readU32(word)) {
        if (word == SaveProvidersEnd) {
            return;
        }
        // A stored 0 or 1 announces that provider's credentials; another word, such as the -1
        // written for an absent provider, is stepped over on its own.
        if (word == 0 || word == 1) {
            SaveProvider* provider = providers[word];
            // Credentials of unknown length cannot be stepped over: without
            // their reader the block ends here.
            if (provider == nullptr || !provider->readCredentials(in, version)) {
                // Runs on to the end word and consumes it, so the settings behind the block can
                // still be read. If it is not met the reader runs dry and readSaveFields fails,
                // which leaves the decode incomplete.
                while (in.readU32(word) && word != SaveProvidersEnd) {
                }
                return;
            }
        }
    }
}

// Fields lie in the order of the versions that added them, so each check ends the read where a
// file of that age ends. A version 33 file stops after reminderState and leaves lastShopDay and
// the later fields as d already had them. On false, d may be partly filled.
bool readSaveFields(SaveReader& in, uint32_t version, LocalData& d)
{
    // The && chain fixes the reading order to that of the file and stops at the first missing
    // field.
    if (!(in.readU8(d.visualOption) && in.readF32(d.soundLevel) && in.readF32(d.musicLevel) &&
          in.readF32(d.ambienceLevel) && in.readI32(d.socialNewestTime) && in.readI32(d.socialUnseen) &&
          in.readI32(d.replaysNewestTime) && in.readI32(d.replaysUnseen) && in.readU8(d.shopVisited) &&
          in.readU8(d.socialVisited) && in.readU8(d.replaysVisited) && in.readI32(d.newsCountSeen) &&
          in.readI32(d.newsCount) && in.readI32(d.supportUnread))) {
        return false;
    }
    if (version < 32) {
        return true;
    }
    if (!in.readBytes(d.friendlyText, sizeof d.friendlyText)) {
        return false;
    }
    int32_t length = 0;
    if (!in.readI32(length)) {
        return false;
    }
    // The text takes its full 128 bytes in the file whatever its length, so a bad length costs
    // only the text: 128 is kept, while 129 or -1 becomes 0.
    d.friendlyTextLength = length >= 0 && length <= LocalData::FriendlyTextSize ? length : 0;
    if (version < 33) {
        return true;
    }
    if (!(in.readI32(d.reminderState[0]) && in.readI32(d.reminderState[1]))) {
        return false;
    }
    if (version < 34) {
        return true;
    }
    if (!in.readI64(d.lastShopDay)) {
        return false;
    }
    if (version < 35) {
        return true;
    }
    if (!in.readI32(d.newestInboxSeen)) {
        return false;
    }
    if (version < 36) {
        return true;
    }
    if (!in.readI32(d.onlineValue)) {
        return false;
    }
    if (version < 37) {
        return true;
    }
    if (!in.readU8(d.vibration)) {
        return false;
    }
    if (version < 38) {
        return true;
    }
    if (!in.readI32(d.language)) {
        return false;
    }
    if (version < 39) {
        return true;
    }
    if (!(in.readI32(d.replayFeedVersionSeen) && in.readI32(d.replayFeedVersion))) {
        return false;
    }
    if (version < 40) {
        return true;
    }
    if (!in.readU8(d.noticeAccepted)) {
        return false;
    }
    if (version < 41) {
        return true;
    }
    return in.readI32(d.pendingTutorialStep);
}

}  // namespace

LocalDecodeResult decodeLocalData(const uint8_t* bytes, size_t size, LocalData& data, SaveProvider* const providers[2])
{
    LocalDecodeResult result;
    SaveReader in(bytes, size);
    // Version 31 is the oldest layout read. A version 30 file still reports its number with
    // complete left false, which loadLocalData uses to word its reason.
    if (size > 3 && in.readU32(result.version) && result.version > 30) {
        // The block stores no length, so it must be walked before the fields behind it can be
        // found.
        readSaveProviderBlock(in, result.version, providers);
        result.complete = readSaveFields(in, result.version, data);
    }
    // The support client's unread count is the saved one until it reports.
    f::PlatformSupport::supportUnreadCount = g_localData.supportUnread;
    // Counters restart with every run, whatever the file held.
    data.socialUnseen = 0;
    data.replaysUnseen = 0;
    data.visualOption = 0;
    return result;
}

// Writes in the order readSaveFields reads. A new field goes at the end, together with a higher
// CurrentVersion and its own version check in the reader. With both providers absent the result is
// 238 bytes: 20 for the version and the block, 218 for the fields.
std::vector<uint8_t> encodeLocalData(const LocalData& d, const SaveProvider* const providers[2])
{
    SaveWriter out;
    out.writeU32(LocalData::CurrentVersion);
    out.writeU32(SaveProvidersBegin);
    for (int32_t i = 0; i < 2; ++i) {
        const SaveProvider* provider = providers[i];
        // A null provider counts as -1, so the state test below also keeps the writeCredentials
        // call off a null pointer.
        const int32_t state = provider != nullptr ? provider->saveState() : -1;
        if (state == 0 || state == 5) {
            // The index goes first: it tells readSaveProviderBlock whose credentials follow.
            out.writeI32(i);
            provider->writeCredentials(out);
        } else {
            out.writeI32(-1);
        }
    }
    out.writeU32(SaveProvidersEnd);
    out.writeU8(0);  // the visual option byte is always stored cleared
    out.writeF32(d.soundLevel);
    out.writeF32(d.musicLevel);
    out.writeF32(d.ambienceLevel);
    out.writeI32(d.socialNewestTime);
    out.writeI32(d.socialUnseen);
    out.writeI32(d.replaysNewestTime);
    out.writeI32(d.replaysUnseen);
    out.writeU8(d.shopVisited);
    out.writeU8(d.socialVisited);
    out.writeU8(d.replaysVisited);
    out.writeI32(d.newsCountSeen);
    out.writeI32(d.newsCount);
    out.writeI32(d.supportUnread);
    out.writeBytes(d.friendlyText, sizeof d.friendlyText);
    out.writeI32(d.friendlyTextLength);
    out.writeI32(d.reminderState[0]);
    out.writeI32(d.reminderState[1]);
    out.writeI64(d.lastShopDay);
    out.writeI32(d.newestInboxSeen);
    out.writeI32(d.onlineValue);
    out.writeU8(d.vibration);
    out.writeI32(d.language);
    out.writeI32(d.replayFeedVersionSeen);
    out.writeI32(d.replayFeedVersion);
    out.writeU8(d.noticeAccepted);
    out.writeI32(d.pendingTutorialStep);
    return out.bytes();
}

// Hands out the shared record itself. Changes reach the disk at the next saveLocalData, and a load
// assigns into the same object, so references to it stay valid.
LocalData& localData() { return g_localData; }

// Only the pointers are kept, so the objects must outlive their use by loads and saves.
void setSaveProviders(SaveProvider* socialNetwork, SaveProvider* gameCentre)
{
    g_saveProviders[0] = socialNetwork;
    g_saveProviders[1] = gameCentre;
}

namespace {

// A write killed before its rename leaves "kvsave.bin.tmp.XXXXXX" beside
// the file. Only old ones go: a young one may be another process's write
// in progress.
void removeStaleTemporaries(const std::string& path)
{
    // For "/docs/kvsave.bin" this gives the folder "/docs" and the prefix "kvsave.bin.tmp."; a
    // path without a slash means the current folder.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".tmp.";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Exactly six characters must follow the prefix, so the save file and its damaged copies
        // do not match.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string full = folder + "/" + name;
        struct stat info {};
        // lstat looks at the entry itself, so a symbolic link is not a regular file here and
        // stays. A file 10 seconds old is kept; at 11 it goes.
        if (::lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode) && now - info.st_mtime > 10) {
            ::unlink(full.c_str());
        }
    }
    ::closedir(dir);
}

// Moves a damaged file to the first free "<path>.damaged-<n>"; link and
// unlink never replace an earlier damaged copy. Empty when it could not.
std::string keepDamagedAside(const std::string& path, int& error)
{
    error = 0;
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".damaged-" + std::to_string(n);
        // link fails with EEXIST when the name is taken, where rename would replace that copy. The
        // old name is removed only once the new one exists, so the bytes have a name throughout.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        // Other failures, such as a file system without hard links, would repeat for each number,
        // so the search ends.
        if (errno != EEXIST) {
            break;
        }
    }
    error = errno;
    return {};
}

}  // namespace

LocalLoadReport loadLocalData()
{
    LocalLoadReport report;
    // A new load judges the file afresh, so an earlier block on saving is lifted unless this load
    // meets the same trouble.
    g_damagedFileInPlace = false;
    std::string path;
    if (!f::File::resolvePath(LocalSaveFileName, f::File::LocationDocuments, path)) {
        report.line = std::string("save: no documents folder for ") + LocalSaveFileName + ": new settings";
        f::PlatformLog::system(report.line);
        return report;
    }
    removeStaleTemporaries(path);
    f::File file;
    std::vector<uint8_t> bytes;
    bool present = false;
    if (file.open(LocalSaveFileName, f::File::ModeRead, f::File::LocationDocuments)) {
        // Set by the open alone: an empty file counts as damaged, not as a first run.
        present = true;
        if (file.getSize() > 0) {
            bytes.resize(static_cast<size_t>(file.getSize()));
            // Trimmed to what was read, so a short read reaches the decoder as a cut file and not
            // as one padded with zeros.
            bytes.resize(static_cast<size_t>(file.read(bytes.data(), file.getSize())));
        }
    }
    file.close();
    // Decoded into a copy: a file cut short must not leave half its fields.
    LocalData read = g_localData;
    // Runs without a file too: no bytes give version 0 and an incomplete result, and the copy is
    // then dropped.
    const LocalDecodeResult decoded = decodeLocalData(bytes.data(), bytes.size(), read, g_saveProviders);
    report.version = decoded.version;
    if (!present) {
        report.line = std::string("save: no ") + LocalSaveFileName + " yet: new settings";
    } else if (decoded.complete) {
        g_localData = read;
        report.outcome = LocalLoadReport::Outcome::Loaded;
        report.line = std::string("save: ") + LocalSaveFileName + " loaded (version " +
                      std::to_string(decoded.version) + ")";
    } else {
        report.outcome = LocalLoadReport::Outcome::Damaged;
        // Tested from the least readable on: no bytes, then 1 to 3 bytes, then a version up to 30.
        // What is left had a version that is read but lost some of its fields.
        report.reason = bytes.empty()                ? std::string("empty")
                        : decoded.version == 0       ? std::string("shorter than its version")
                        : decoded.version <= 30      ? "version " + std::to_string(decoded.version) + " is not read"
                                                     : "cut short or garbled at version " + std::to_string(decoded.version);
        int error = 0;
        report.keptAs = keepDamagedAside(path, error);
        // An empty keptAs means the file still has its own name; saveLocalData then refuses, since
        // its rename would replace the only copy.
        g_damagedFileInPlace = report.keptAs.empty();
        report.line = std::string("save: ") + LocalSaveFileName + " is damaged (" + report.reason + "): " +
                      (report.keptAs.empty() ? "it could not be kept aside (" + std::string(std::strerror(error)) +
                                                   ") and stays as it is, unsaved over this run"
                                             : "kept aside as " + report.keptAs) +
                      "; new settings";
    }
    // The support client's unread count is the saved one until it reports.
    f::PlatformSupport::supportUnreadCount = g_localData.supportUnread;
    // Counters restart with every run, whatever the file held.
    g_localData.socialUnseen = 0;
    g_localData.replaysUnseen = 0;
    g_localData.visualOption = 0;
    if (report.outcome == LocalLoadReport::Outcome::Damaged) {
        f::PlatformLog::warning(report.line);
    } else {
        f::PlatformLog::system(report.line);
    }
    return report;
}

int saveLocalData()
{
    // With a provider missing the encoder would store -1 for it and lose the credentials the file
    // still holds.
    if (g_saveProviders[0] == nullptr || g_saveProviders[1] == nullptr) {
        return -1;
    }
    if (g_damagedFileInPlace) {
        return EEXIST;
    }
    // The support client has the live count during a run; it is copied in before encoding, or the
    // file would keep the old number.
    g_localData.supportUnread = f::PlatformSupport::supportUnreadCount;
    const std::vector<uint8_t> bytes = encodeLocalData(g_localData, g_saveProviders);
    // Written beside the old file and renamed over it: a failed write keeps
    // the old file whole instead of leaving it truncated.
    const int error = f::File::writeWholeFile(LocalSaveFileName, f::File::LocationDocuments, bytes.data(),
                                              bytes.size(), 0600u);
    // Asked for even when the local write failed; only the write's result is returned.
    CloudSave::save();
    return error;
}

}  // namespace kv
