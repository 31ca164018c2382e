/*
 * Keeps string pairs in a JSON file that several processes may share, with a loaded copy that
 * spares rereading it. Reads and changes alike go through refresh, which compares the file's stamp
 * with the copy's and calls loadLocked when they differ. A change takes the lock first, then
 * refreshes, edits a copy of the map and writes it whole; in any other order a change made
 * meanwhile by another process could be lost. Results are errno values with 0 for success, and a
 * damaged file counts as an empty store once moveAside has renamed it.
 */
#include "platform/identity/KeyStoreFile.h"
#include "foundation/resources/JsonDocument.h"

#include "foundation/system/File.h"
#include "platform/sink/PlatformLog.h"

#include <json/json.h>

#include <exception>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace f {

namespace {

constexpr int kKeyStoreFormat = 1;

// Closes the lock file (releasing the lock) when the scope ends.
struct KeyStoreLockGuard {
    // -1 means no descriptor is owned, so a guard whose lockFile call failed closes nothing.
    int fd = -1;
    ~KeyStoreLockGuard() {
        if (fd >= 0)
            ::close(fd);
    }
};

bool keyStorePath(const std::string& name, std::string& path) {
    return File::resolvePath(name.c_str(), File::LocationDocuments, path);
}

// The result is 16 characters, eight for the date, T, six for the time and Z, so it fits the
// buffer and names that differ only in it sort by time.
std::string keyStoreUtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

}  // namespace

bool parseKeyStoreText(const char* bytes, size_t length, std::map<std::string, std::string>& items,
                       std::string& reason) {
    items.clear();
    if (length > KeyStoreFile::MaxFileBytes) {
        reason = "larger than 1 MiB";
        return false;
    }
    f::JsonReadOptions options;
    options.stackLimit = 32;
    options.failIfExtra = true;
    options.rejectDupKeys = true;
    Json::Value root;
    if (!f::readJsonDocument(bytes, length, root, options)) {
        reason = "not JSON";
        return false;
    }
    // The object test has to come first, because looking up a member by name in an array or number
    // is an error in jsoncpp.
    if (!root.isObject() || !root["format"].isInt() || root["format"].asInt() != kKeyStoreFormat ||
        !root["items"].isObject()) {
        reason = "not a key store of format 1";
        return false;
    }
    const Json::Value& stored = root["items"];
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (!it->isString()) {
            // Items read before the bad one are dropped too, so a caller never sees half a store.
            items.clear();
            reason = "an item that is not text";
            return false;
        }
        items[it.name()] = it->asString();
    }
    return true;
}

std::string formatKeyStoreText(const std::map<std::string, std::string>& items) {
    Json::Value root(Json::objectValue);
    root["format"] = kKeyStoreFormat;
    // The explicit empty object matters for an empty map: it writes "items":{} where an untouched
    // member would be null, which parseKeyStoreText refuses. One pair a, b gives
    // {"format":1,"items":{"a":"b"}} and a newline.
    Json::Value& stored = root["items"] = Json::Value(Json::objectValue);
    for (const auto& [key, value] : items)
        stored[key] = value;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    // Bytes pass through as they are, so no value is changed on the way.
    builder["emitUTF8"] = true;
    return Json::writeString(builder, root) + "\n";
}

KeyStoreFile::KeyStoreFile(std::string fileName, std::string lockName)
    : m_fileName(std::move(fileName)), m_lockName(std::move(lockName)) {}

// Blocks until the lock is free. On success the caller owns fd and holds the lock until it is
// closed. The lock has a file of its own because moveAside takes the store's name away while the
// lock is held.
int KeyStoreFile::lockFile(int& fd) {
    std::string path;
    if (!keyStorePath(m_lockName, path))
        return EINVAL;
    // A failure here needs no report of its own, since the open below then fails and gives the
    // errno.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            // Saved before close, which may change errno. Setting fd back to -1 afterwards keeps
            // the caller's guard from closing the same number twice.
            const int error = errno;
            ::close(fd);
            fd = -1;
            return error;
        }
    }
    return 0;
}

bool KeyStoreFile::moveAside(const std::string& path, const std::string& reason) {
    // link + unlink never replaces an earlier damaged copy.
    const std::string base = path + ".damaged-" + keyStoreUtcStamp();
    std::string target = base;
    // The plain name is tried first, then the endings -2 to -99 while each is taken. Any error
    // other than EEXIST ends the search at once.
    for (int attempt = 2; ::link(path.c_str(), target.c_str()) != 0; ++attempt) {
        if (errno != EEXIST || attempt > 99) {
            PlatformLog::warning("Key store " + path + " is damaged (" + reason +
                                 ") and could not be moved aside; it is left as it is");
            m_movedAside.clear();
            return false;
        }
        target = base + "-" + std::to_string(attempt);
    }
    ::unlink(path.c_str());
    m_movedAside = target;
    PlatformLog::warning("Key store " + path + " is damaged (" + reason + "); moved aside to " + target);
    return true;
}

// Needs the lock held. A missing file is a valid empty store and returns 0, while other open
// errors leave the loaded copy as it was. O_NOFOLLOW makes a symbolic link in the file's place an
// error.
int KeyStoreFile::loadLocked() {
    std::string path;
    if (!keyStorePath(m_fileName, path))
        return EINVAL;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT)
            return errno;
        m_items.clear();
        m_present = false;
        m_stampValid = true;
        m_stamp = Stamp{};
        return 0;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    std::string bytes;
    bool damaged = !S_ISREG(info.st_mode) || uint64_t(info.st_size) > MaxFileBytes;
    std::string reason = damaged ? "not a regular file or larger than 1 MiB" : "";
    if (!damaged) {
        bytes.resize(size_t(info.st_size));
        size_t got = 0;
        // read may deliver less than asked or be interrupted by a signal, so it repeats until the
        // size from fstat is reached or no more comes.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, &bytes[got], bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        bytes.resize(got);
    }
    ::close(fd);
    std::map<std::string, std::string> items;
    if (!damaged && !parseKeyStoreText(bytes.data(), bytes.size(), items, reason))
        damaged = true;
    if (damaged) {
        m_items.clear();
        m_present = false;
        // With no valid stamp the next refresh goes back to the file, even after a successful
        // move.
        m_stampValid = false;
        // A damaged file that stays in place must not be written over: it
        // may still hold the account tokens.
        return moveAside(path, reason) ? 0 : EIO;
    }
    m_items = std::move(items);
    m_present = true;
    // The stamp comes from fstat on the open descriptor, so it belongs to the file the bytes were
    // read from even if the path now names another.
    m_stamp = Stamp{uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size),
                    int64_t(info.st_mtim.tv_sec), int64_t(info.st_mtim.tv_nsec)};
    m_stampValid = true;
    return 0;
}

// Pass true when the caller already holds the lock. flock treats a second open of the lock file as
// a rival even within one process, so locking again here would wait forever.
int KeyStoreFile::refresh(bool haveLock) {
    std::string path;
    if (!keyStorePath(m_fileName, path))
        return EINVAL;
    if (m_stampValid) {
        struct stat info {};
        const bool exists = ::stat(path.c_str(), &info) == 0;
        // Absent before and absent now also counts as unchanged, so an empty store needs neither
        // lock nor read.
        if (!exists && errno == ENOENT && !m_present)
            return 0;
        if (exists && m_present &&
            Stamp{uint64_t(info.st_dev), uint64_t(info.st_ino), uint64_t(info.st_size), int64_t(info.st_mtim.tv_sec),
                  int64_t(info.st_mtim.tv_nsec)} == m_stamp)
            return 0;
    }
    if (haveLock)
        return loadLocked();
    KeyStoreLockGuard lock;
    if (const int error = lockFile(lock.fd))
        return error;
    return loadLocked();
}

int KeyStoreFile::get(const std::string& key, std::string& value) {
    value.clear();
    if (const int error = refresh(false))
        return error;
    const auto it = m_items.find(key);
    if (it == m_items.end())
        return ENOENT;
    value = it->second;
    return 0;
}

// Needs the lock held. m_items changes only after the write succeeded, so a failed write leaves
// the loaded copy as it was.
int KeyStoreFile::writeLocked(const std::map<std::string, std::string>& items) {
    const std::string text = formatKeyStoreText(items);
    if (const int error = File::writeWholeFile(m_fileName.c_str(), File::LocationDocuments, text.data(), text.size(),
                                               0600, false))
        return error;
    // The next read takes the new stamp from the file itself.
    m_items = items;
    m_stampValid = false;
    return 0;
}

int KeyStoreFile::backupTo(const std::string& fileName) {
    KeyStoreLockGuard lock;
    if (const int error = lockFile(lock.fd))
        return error;
    if (const int error = refresh(true))
        return error;
    // A store without a file still yields a backup, one with no items.
    const std::string text = formatKeyStoreText(m_items);
    return File::writeWholeFile(fileName.c_str(), File::LocationDocuments, text.data(), text.size(), 0600, false);
}

int KeyStoreFile::store(const std::string& key, const std::string& value) {
    KeyStoreLockGuard lock;
    if (const int error = lockFile(lock.fd))
        return error;
    if (const int error = refresh(true))
        return error;
    std::map<std::string, std::string> items = m_items;
    items[key] = value;
    return writeLocked(items);
}

int KeyStoreFile::remove(const std::string& key) {
    KeyStoreLockGuard lock;
    if (const int error = lockFile(lock.fd))
        return error;
    if (const int error = refresh(true))
        return error;
    // Returning before the write leaves the file and its stamp untouched when there is nothing to
    // remove.
    if (m_items.find(key) == m_items.end())
        return ENOENT;
    std::map<std::string, std::string> items = m_items;
    items.erase(key);
    return writeLocked(items);
}

}  // namespace f
