#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The local server's accounts on disk: one folder per account under the
// server's data folder ("<high>-<low>"), holding "home.sav" and the save
// before it, "home.sav.prev". A save is written to a temporary file, synced
// and renamed over the old one, so a crash at any moment leaves the last
// whole save. A save that does not read back (wrong header, length or CRC)
// is kept aside as "<name>.damaged-<n>", never deleted, and the log says so.
class AccountStore {
public:
    struct Record {
        int32_t idHigh = 0;
        int32_t idLow = 0;
        // The pass token's hash (the token itself is never stored).
        std::vector<uint8_t> tokenHash;
        // The home and avatar as the home-data message encodes them.
        std::vector<uint8_t> home;
    };
    enum class LoadResult { Loaded, LoadedPrevious, Missing, Damaged };
    using Log = std::function<void(const std::string& line)>;

    static constexpr uint32_t MAX_SAVE_BYTES = 8u << 20;

    // folder: created when missing.
    explicit AccountStore(std::string folder, Log log = {});

    const std::string& folder() const { return m_folder; }
    // $XDG_DATA_HOME/korvane/server, else ~/.local/share/korvane/server.
    static std::string defaultFolder();

    // Writes atomically; false (with a log line) when the disk refused.
    bool save(const Record& record);
    // The account's last whole save: Loaded (home.sav), LoadedPrevious (the
    // newest was damaged, kept aside, and the one before used), Missing (no
    // account), Damaged (every copy damaged and kept aside: start anew).
    LoadResult load(int32_t idHigh, int32_t idLow, Record& record);
    // The last whole save read as it is: nothing moved aside or removed
    // (another account's, read while its owner may play). False when none.
    bool peek(int32_t idHigh, int32_t idLow, Record& record) const;
    // The accounts (high word 0) that have a folder, in no order.
    std::vector<int32_t> accountLows() const;
    // The accounts that have a folder, for a new id above them all.
    int32_t highestAccountLow() const;
    // A new account's id above `after`: its folder is made here, so two
    // servers sharing the folder never hand out the same id. -1 on failure.
    int32_t claimAccountAfter(int32_t after);

    // What a record keeps of a pass token (BLAKE2b; libsodium initialised).
    static std::vector<uint8_t> tokenHash(const std::string& token);

    // The file form (also for the fuzz target and tests).
    static std::vector<uint8_t> encode(const Record& record);
    // False with the reason when the bytes are not one whole save.
    static bool decode(const std::vector<uint8_t>& bytes, Record& record, std::string& reason);

    std::string accountFolder(int32_t idHigh, int32_t idLow) const;
    // An account's name as its folder and a login carry it, "<high>-<low>":
    // digits only on both sides and nothing else (a NUL byte included).
    static bool readAccountName(std::string_view text, int32_t& idHigh, int32_t& idLow);

    // Device link codes ("linkcodes" beside the accounts, owner-only): a
    // code moves its account to the device that enters it before it
    // expires. Lower-case letters and digits without look-alikes.
    static constexpr int32_t LINK_CODE_LENGTH = 12;
    static constexpr int64_t LINK_CODE_SECONDS = 600;
    // A new code for the account (an older one of it is replaced); empty,
    // with a log line, when the disk refused.
    std::string issueLinkCode(int32_t idHigh, int32_t idLow, int64_t nowSeconds);
    // The account of a code that has not expired.
    bool findLinkCode(const std::string& code, int64_t nowSeconds, int32_t& idHigh, int32_t& idLow);
    // A used code goes (expired ones with it).
    void removeLinkCode(const std::string& code, int64_t nowSeconds);

    // How many battles the server has started over all its runs ("battles"
    // beside the accounts): each start goes on with new seeds. A missing
    // file is 0; an unreadable one is 0 with a log line (and kept aside).
    int32_t readBattleCount();
    // Written atomically; false (with a log line) when the disk refused.
    bool saveBattleCount(int32_t count);

    // Facebook ids and the account (low word, high word 0) each is bound to
    // ("facebook" beside the accounts, a line "<id> <low>" each). A missing
    // file is none; a damaged one is none with a log line (kept aside).
    static constexpr size_t MAX_FACEBOOK_ID_BYTES = 64;
    static constexpr size_t MAX_FACEBOOK_BINDINGS = 100000;
    static bool validFacebookId(const std::string& id);
    std::map<std::string, int32_t> readFacebookBindings();
    // Written atomically; false (with a log line) when the disk refused or
    // a binding cannot be written back as it is read.
    bool saveFacebookBindings(const std::map<std::string, int32_t>& bindings);

private:
    struct LinkCode {
        std::string code;
        int32_t idHigh = 0, idLow = 0;
        int64_t expires = 0;
    };
    std::vector<LinkCode> readLinkCodes();
    bool writeLinkCodes(const std::vector<LinkCode>& codes);

    // Writes bytes to a synced temporary file beside target and returns its
    // path (empty, with a log line, when the disk refused).
    std::string writeTemporary(const std::string& target, const std::vector<uint8_t>& bytes, const std::string& what);
    // Reads and decodes one file; a damaged one is moved aside.
    bool loadFile(const std::string& path, Record& record, bool& present);
    void keepAside(const std::string& path, const std::string& reason);
    void say(const std::string& line) const;

    std::string m_folder;
    Log m_log;
};
