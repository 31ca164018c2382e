#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace f {

// Decodes the key store's text: {"format": 1, "items": {key: value, ...}}.
// False with a reason for anything else (not JSON, wrong types, another
// format); items is then left empty.
bool parseKeyStoreText(const char* bytes, size_t length, std::map<std::string, std::string>& items,
                       std::string& reason);
std::string formatKeyStoreText(const std::map<std::string, std::string>& items);

// The account key store: one owner-only file (0600, from its first byte)
// under the data home, rewritten whole and atomically on every change. A
// lock file beside it serialises read-modify-write between processes; reads
// come from the loaded copy while the file's identity and stamp stay the
// same. A damaged file holds account tokens: it is moved aside under a dated
// name and reported, never overwritten.
class KeyStoreFile {
public:
    static constexpr size_t MaxFileBytes = size_t(1) << 20;

    // Names relative to the documents location.
    explicit KeyStoreFile(std::string fileName = "keystore.json", std::string lockName = "keystore.lock");

    // 0 and the value; ENOENT when the key has no item; another errno value
    // when the store cannot be read.
    int get(const std::string& key, std::string& value);
    // 0 on success; the file keeps its old contents on any failure.
    int store(const std::string& key, const std::string& value);
    // 0 when removed, ENOENT when there was no item, else the failure.
    int remove(const std::string& key);

    // Writes every item into another owner-only file (0600) of the same
    // location, e.g. before a wipe; 0 on success.
    int backupTo(const std::string& fileName);

    // Where the last damaged file went; empty when none was moved.
    const std::string& lastMovedAside() const { return m_movedAside; }
    // Drops the loaded copy (tests).
    void forget() { m_stampValid = false; m_items.clear(); }

private:
    struct Stamp {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t seconds = 0, nanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    int refresh(bool haveLock);
    int loadLocked();
    int lockFile(int& fd);
    int writeLocked(const std::map<std::string, std::string>& items);
    bool moveAside(const std::string& path, const std::string& reason);

    std::string m_fileName;
    std::string m_lockName;
    std::map<std::string, std::string> m_items;
    Stamp m_stamp;
    bool m_stampValid = false;
    bool m_present = false;
    std::string m_movedAside;
};

}  // namespace f
