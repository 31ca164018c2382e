/*
 * Keeps accounts on disk as one folder per id, and beside them small text files for the battle
 * count, the Facebook bindings and the link codes. A save carries a magic, a length and a CRC, so
 * decode can tell a whole file from a cut or altered one. Writers fill and sync a temporary
 * through writeTemporary, then rename it over the target, so a reader meets either the old content
 * or the new. load tries home.sav, then home.sav.prev, and moves what does not decode aside, while
 * peek reads the same two files and changes nothing on disk. No content is held in memory between
 * calls.
 */
#include "server/AccountStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sodium.h>
#include <unistd.h>
#include <zlib.h>

#include "foundation/text/StringFunctions.h"

namespace {

namespace fs = std::filesystem;

constexpr char kSaveMagic[8] = {'K', 'V', 'S', 'A', 'V', 'E', '0', '1'};
// 16 bytes: the magic at 0, the body length at 8, the body's CRC at 12. decode uses the offsets 8
// and 12 literally, so a change of layout has to be made there too.
constexpr size_t kSaveHeaderBytes = sizeof(kSaveMagic) + 4 + 4;
constexpr uint32_t kMaxTokenHashBytes = 64;

void putSaveWord(std::vector<uint8_t>& out, uint32_t value)
{
    // Lowest byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint32_t saveWordAt(const uint8_t* bytes)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

uint32_t saveCrcOf(const uint8_t* bytes, size_t count)
{
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(count)));
}

// Writes every byte or fails (short writes and interruptions retried).
bool writeAllSaveBytes(int descriptor, const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        // An interrupted call wrote nothing, so the same range is tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as failure as well, or the loop could spin without progress.
        if (written <= 0)
            return false;
        // After a short write the rest follows: with 600 of 1000 bytes taken, the next call starts
        // at byte 600 with 400 left.
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// A rename lives in the folder, not in the file, so the folder needs its own fsync to outlast a
// power cut. Failure is ignored: by then the new file already stands under its name.
void syncSaveFolder(const std::string& folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        (void)::fsync(descriptor);
        ::close(descriptor);
    }
}

// One save file read and decoded whole; false with the reason (present
// false when there is no file).
bool readSaveFile(const std::string& path, AccountStore::Record& record, bool& present, std::string& reason)
{
    struct stat info;
    present = ::stat(path.c_str(), &info) == 0;
    if (!present)
        return false;
    // Checked before reading, so an oversized file is never pulled into memory. The limit covers
    // the body; the header is added on top.
    if (!S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > AccountStore::MAX_SAVE_BYTES + kSaveHeaderBytes) {
        reason = "not a regular file of at most " + std::to_string(AccountStore::MAX_SAVE_BYTES) + " bytes";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators leave the stream's flags alone, so this catches a file that could not
    // be opened. A short read shows up in decode as a wrong length.
    if (!in.good() && !in.eof()) {
        reason = "unreadable";
        return false;
    }
    return AccountStore::decode(bytes, record, reason);
}

} // namespace

AccountStore::AccountStore(std::string folder, Log log)
    : m_folder(std::move(folder))
    , m_log(std::move(log))
{
    // An error is not reported here. The save methods create their folder again and writeTemporary
    // logs the failure, but claimAccountAfter makes one level only and needs this root to exist.
    std::error_code ignored;
    fs::create_directories(m_folder, ignored);
}

std::string AccountStore::defaultFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over, as the XDG rules ask; otherwise the store would move with
    // the working directory.
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/korvane/server";
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && home[0] != '\0' ? home : "/tmp") + "/.local/share/korvane/server";
}

std::string AccountStore::accountFolder(int32_t idHigh, int32_t idLow) const
{
    return m_folder + "/" + std::to_string(idHigh) + "-" + std::to_string(idLow);
}

// Reverses accountFolder's naming: "0-42" gives high 0 and low 42. The outputs are set only when
// both halves parse.
bool AccountStore::readAccountName(std::string_view text, int32_t& idHigh, int32_t& idLow)
{
    const size_t dash = text.find('-');
    int64_t high = 0, low = 0;
    if (dash == std::string_view::npos || !parseWholeDecimal(text.substr(0, dash), 0, 0x7fffffff, high) ||
        !parseWholeDecimal(text.substr(dash + 1), 0, 0x7fffffff, low))
        return false;
    idHigh = static_cast<int32_t>(high);
    idLow = static_cast<int32_t>(low);
    return true;
}

void AccountStore::say(const std::string& line) const
{
    if (m_log)
        m_log(line);
}

std::vector<uint8_t> AccountStore::tokenHash(const std::string& token)
{
    std::vector<uint8_t> hash(crypto_generichash_BYTES);
    // No key is passed, so the same token gives the same hash in every run and a stored hash stays
    // comparable.
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                       nullptr, 0);
    return hash;
}

// The body is id high, id low, hash length, hash, home length, home. With a 32-byte hash and a
// 100-byte home it takes 4+4+4+32+4+100 = 148 bytes, and the file 164.
std::vector<uint8_t> AccountStore::encode(const Record& record)
{
    std::vector<uint8_t> body;
    putSaveWord(body, static_cast<uint32_t>(record.idHigh));
    putSaveWord(body, static_cast<uint32_t>(record.idLow));
    putSaveWord(body, static_cast<uint32_t>(record.tokenHash.size()));
    body.insert(body.end(), record.tokenHash.begin(), record.tokenHash.end());
    putSaveWord(body, static_cast<uint32_t>(record.home.size()));
    body.insert(body.end(), record.home.begin(), record.home.end());
    std::vector<uint8_t> out(kSaveMagic, kSaveMagic + sizeof(kSaveMagic));
    putSaveWord(out, static_cast<uint32_t>(body.size()));
    putSaveWord(out, saveCrcOf(body.data(), body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// On failure the record keeps its old content and the reason says why; the fields are collected in
// a local record and moved out at the very end.
bool AccountStore::decode(const std::vector<uint8_t>& bytes, Record& record, std::string& reason)
{
    // The size test comes first because the comparison and the two header words read the first 16
    // bytes.
    if (bytes.size() < kSaveHeaderBytes || std::memcmp(bytes.data(), kSaveMagic, sizeof(kSaveMagic)) != 0) {
        reason = bytes.empty() ? "empty file" : "not a save (header)";
        return false;
    }
    const uint32_t length = saveWordAt(bytes.data() + 8);
    // Must match exactly, so trailing bytes are refused like missing ones. It also bounds the
    // checksum below, which reads as many bytes as the length claims.
    if (length != bytes.size() - kSaveHeaderBytes) {
        reason = "length " + std::to_string(length) + " but " + std::to_string(bytes.size() - kSaveHeaderBytes) +
                 " bytes follow";
        return false;
    }
    const uint8_t* body = bytes.data() + kSaveHeaderBytes;
    if (saveCrcOf(body, length) != saveWordAt(bytes.data() + 12)) {
        reason = "checksum mismatch";
        return false;
    }
    size_t at = 0;
    auto word = [&](uint32_t& value) {
        // The position never passes the length, so this unsigned subtraction cannot wrap.
        if (length - at < 4)
            return false;
        value = saveWordAt(body + at);
        at += 4;
        return true;
    };
    uint32_t high = 0, low = 0, tokenLength = 0, homeLength = 0;
    // The hash length is held against the bytes left before anything is copied, since a matching
    // checksum does not prove the lengths inside the body.
    if (!word(high) || !word(low) || !word(tokenLength) || tokenLength > kMaxTokenHashBytes ||
        tokenLength > length - at) {
        reason = "truncated account header";
        return false;
    }
    Record out;
    out.idHigh = static_cast<int32_t>(high);
    out.idLow = static_cast<int32_t>(low);
    out.tokenHash.assign(body + at, body + at + tokenLength);
    at += tokenLength;
    // The home has to fill the rest exactly. In a 148-byte body with a 32-byte hash, the position
    // is 48 after this word, so only 100 passes.
    if (!word(homeLength) || homeLength != length - at) {
        reason = "home length does not match the file";
        return false;
    }
    out.home.assign(body + at, body + at + homeLength);
    record = std::move(out);
    return true;
}

// Returns the temporary's path, or an empty string after logging and cleaning up. On success the
// caller owns the file and must rename or unlink it.
std::string AccountStore::writeTemporary(const std::string& target, const std::vector<uint8_t>& bytes,
                                         const std::string& what)
{
    // It sits beside the target because rename cannot cross file systems. The process id keeps two
    // processes apart, and load finds leftovers by the ".tmp-" part.
    const std::string temporary = target + ".tmp-" + std::to_string(::getpid());
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        say(what + ": cannot write " + temporary + ": " + std::strerror(errno));
        return {};
    }
    // The data must reach the disk before the caller's rename; otherwise a crash could leave the
    // final name on an empty or partial file.
    const bool written = writeAllSaveBytes(descriptor, bytes.data(), bytes.size()) && ::fsync(descriptor) == 0;
    ::close(descriptor);
    if (!written) {
        say(what + ": cannot write " + temporary + ": " + std::strerror(errno));
        ::unlink(temporary.c_str());
        return {};
    }
    return temporary;
}

bool AccountStore::save(const Record& record)
{
    const std::string folder = accountFolder(record.idHigh, record.idLow);
    std::error_code failure;
    // The error is not looked at: without the folder, writeTemporary fails to open its file and
    // reports that.
    fs::create_directories(folder, failure);
    const std::string target = folder + "/home.sav";
    const std::string what = "account " + std::to_string(record.idHigh) + "-" + std::to_string(record.idLow);
    const std::string temporary = writeTemporary(target, encode(record), what);
    if (temporary.empty())
        return false;
    // The save before becomes the previous one by a link and a rename: at
    // every moment home.sav is one whole save, old or new.
    const std::string previous = target + ".prev";
    // link refuses an existing name, so a leftover from an earlier try with the same process id
    // has to go first.
    const std::string previousTemporary = previous + ".tmp-" + std::to_string(::getpid());
    ::unlink(previousTemporary.c_str());
    // Fails harmlessly on a first save, when there is no home.sav yet. After saves A, B and C,
    // home.sav holds C and the previous one B.
    if (::link(target.c_str(), previousTemporary.c_str()) == 0)
        (void)::rename(previousTemporary.c_str(), previous.c_str());
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        say(what + ": cannot replace " + target + ": " + std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    // One sync after both renames covers the two names, as they share the folder.
    syncSaveFolder(folder);
    return true;
}

// Returns 0 for a missing file and for a damaged one. The damaged one is moved away, so the next
// call finds no file.
int32_t AccountStore::readBattleCount()
{
    const std::string path = m_folder + "/battles";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    // A count and a line end: a few bytes, never more (a full buffer is
    // damage). Every byte of the file must belong to them.
    char text[16] = {};
    in.read(text, sizeof text);
    std::string_view line(text, static_cast<size_t>(in.gcount()));
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    int64_t count = 0;
    // The top value is one below the int32_t maximum, so the count can still be raised by one
    // without overflow. It has ten digits, which with the line end makes 11 of the 16 bytes.
    if (in.gcount() == sizeof text || !parseWholeDecimal(line, 0, 0x7ffffffe, count)) {
        in.close();
        keepAside(path, "not a battle count");
        return 0;
    }
    return static_cast<int32_t>(count);
}

// The count has to lie within 0 to 0x7ffffffe, the range readBattleCount accepts; another value
// would be written, then put aside as damage on the next read.
bool AccountStore::saveBattleCount(int32_t count)
{
    std::error_code failure;
    fs::create_directories(m_folder, failure);
    const std::string target = m_folder + "/battles";
    const std::string text = std::to_string(count) + "\n";
    const std::string temporary = writeTemporary(target, std::vector<uint8_t>(text.begin(), text.end()), "battle count");
    if (temporary.empty())
        return false;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        say("battle count: cannot replace " + target + ": " + std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    syncSaveFolder(m_folder);
    return true;
}

// The allowed characters leave out the space and the line end, which separate fields and lines in
// the bindings file, so a valid id cannot break its format.
bool AccountStore::validFacebookId(const std::string& id)
{
    if (id.empty() || id.size() > MAX_FACEBOOK_ID_BYTES)
        return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
               c == '.';
    });
}

// All or nothing: a single bad line puts the whole file aside and gives an empty map. If an id
// appears twice, the later line wins.
std::map<std::string, int32_t> AccountStore::readFacebookBindings()
{
    std::map<std::string, int32_t> bindings;
    const std::string path = m_folder + "/facebook";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return bindings;
    std::string line;
    while (std::getline(in, line)) {
        // "<id> <account low>": the whole line, NUL bytes included.
        const size_t space = line.find(' ');
        const std::string id = line.substr(0, space);
        int64_t low = 0;
        // The missing space is tested first, as the substr after it relies on a real position. The
        // size is tested before the insert, so exactly MAX_FACEBOOK_BINDINGS entries still load.
        if (space == std::string::npos || !validFacebookId(id) ||
            !parseWholeDecimal(std::string_view(line).substr(space + 1), 1, 0x7fffffff, low) ||
            bindings.size() >= MAX_FACEBOOK_BINDINGS) {
            in.close();
            keepAside(path, "not a list of Facebook bindings");
            return {};
        }
        bindings[id] = static_cast<int32_t>(low);
    }
    return bindings;
}

bool AccountStore::saveFacebookBindings(const std::map<std::string, int32_t>& bindings)
{
    std::string text;
    for (const auto& [id, low] : bindings) {
        // One bad entry refuses the whole save and leaves the file as it was, because the reader
        // would reject the entire list over that line.
        if (!validFacebookId(id) || low <= 0) {
            say("Facebook bindings: '" + id.substr(0, MAX_FACEBOOK_ID_BYTES) + "' is not kept (not an id of ours)");
            return false;
        }
        text += id + " " + std::to_string(low) + "\n";
    }
    std::error_code failure;
    fs::create_directories(m_folder, failure);
    const std::string target = m_folder + "/facebook";
    const std::string temporary =
        writeTemporary(target, std::vector<uint8_t>(text.begin(), text.end()), "Facebook bindings");
    if (temporary.empty())
        return false;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        say("Facebook bindings: cannot replace " + target + ": " + std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    syncSaveFolder(m_folder);
    return true;
}

// Bad lines are skipped without putting the file aside. issueLinkCode and removeLinkCode write
// back what this returns, so skipped lines disappear with their next write.
std::vector<AccountStore::LinkCode> AccountStore::readLinkCodes()
{
    std::vector<LinkCode> codes;
    std::ifstream in(m_folder + "/linkcodes");
    std::string line;
    while (std::getline(in, line)) {
        // "<code> <high> <low> <expiry>", nothing else; another line is skipped.
        if (std::count(line.begin(), line.end(), ' ') != 3)
            continue;
        std::string_view rest(line);
        std::string_view fields[4];
        // Cuts one field per round: "abc 0 7 99" gives "abc" and leaves "0 7 99". The last field
        // has no space after it, so it takes everything and empties the rest.
        for (std::string_view& field : fields) {
            const size_t space = rest.find(' ');
            field = rest.substr(0, space);
            rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
        }
        int64_t high = 0, low = 0, expires = 0;
        if (fields[0].size() != static_cast<size_t>(LINK_CODE_LENGTH) ||
            fields[0].find('\0') != std::string_view::npos ||
            !parseWholeDecimal(fields[1], INT32_MIN, INT32_MAX, high) ||
            !parseWholeDecimal(fields[2], INT32_MIN, INT32_MAX, low) ||
            !parseWholeDecimal(fields[3], INT64_MIN, INT64_MAX, expires))
            continue;
        LinkCode entry;
        entry.code = std::string(fields[0]);
        entry.idHigh = static_cast<int32_t>(high);
        entry.idLow = static_cast<int32_t>(low);
        entry.expires = expires;
        codes.push_back(entry);
    }
    return codes;
}

// Replaces the whole list; an empty one leaves an empty file. Codes must hold no space or line
// end, which issueLinkCode's alphabet ensures.
bool AccountStore::writeLinkCodes(const std::vector<LinkCode>& codes)
{
    std::error_code failure;
    fs::create_directories(m_folder, failure);
    std::string text;
    for (const LinkCode& entry : codes)
        text += entry.code + " " + std::to_string(entry.idHigh) + " " + std::to_string(entry.idLow) + " " +
                std::to_string(entry.expires) + "\n";
    const std::string target = m_folder + "/linkcodes";
    const std::string temporary = writeTemporary(target, std::vector<uint8_t>(text.begin(), text.end()), "link codes");
    if (temporary.empty())
        return false;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        say("link codes: cannot replace " + target + ": " + std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::string AccountStore::issueLinkCode(int32_t idHigh, int32_t idLow, int64_t nowSeconds)
{
    // Leaves out i, l, o, 0 and 1, which are easily mistaken for one another when a code is copied
    // by hand.
    static const char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    constexpr uint32_t kLetters = sizeof(kAlphabet) - 1;
    std::string code;
    // 31 characters do not divide a random word evenly, so a plain remainder would favour some of
    // them; randombytes_uniform does not.
    for (int32_t i = 0; i < LINK_CODE_LENGTH; ++i)
        code.push_back(kAlphabet[randombytes_uniform(kLetters)]);
    std::vector<LinkCode> codes;
    for (LinkCode& entry : readLinkCodes()) {
        // Drops expired codes and the account's earlier one, so an account has one code at a time
        // and the file does not grow with old entries.
        if (entry.expires > nowSeconds && !(entry.idHigh == idHigh && entry.idLow == idLow))
            codes.push_back(entry);
    }
    codes.push_back(LinkCode{code, idHigh, idLow, nowSeconds + LINK_CODE_SECONDS});
    // An empty string means the list could not be written, so a code that is not on disk is not
    // handed out.
    return writeLinkCodes(codes) ? code : std::string();
}

bool AccountStore::findLinkCode(const std::string& code, int64_t nowSeconds, int32_t& idHigh, int32_t& idLow)
{
    for (const LinkCode& entry : readLinkCodes()) {
        // The expiry second itself is too late: a code expiring at 1000 is found at 999 but not at
        // 1000. Finding a code does not use it up; removeLinkCode does that.
        if (entry.code == code && entry.expires > nowSeconds) {
            idHigh = entry.idHigh;
            idLow = entry.idLow;
            return true;
        }
    }
    return false;
}

void AccountStore::removeLinkCode(const std::string& code, int64_t nowSeconds)
{
    std::vector<LinkCode> codes;
    for (LinkCode& entry : readLinkCodes()) {
        // Expired entries go along with the named code, whoever they belong to.
        if (entry.code != code && entry.expires > nowSeconds)
            codes.push_back(entry);
    }
    writeLinkCodes(codes);
}

void AccountStore::keepAside(const std::string& path, const std::string& reason)
{
    std::string aside;
    // Takes the first free number, because rename would replace an earlier damaged copy. With
    // .damaged-1 present, the file becomes .damaged-2.
    for (int n = 1;; ++n) {
        aside = path + ".damaged-" + std::to_string(n);
        struct stat info;
        if (::stat(aside.c_str(), &info) != 0)
            break;
    }
    if (::rename(path.c_str(), aside.c_str()) == 0)
        say("save " + path + " is damaged (" + reason + "): kept aside as " + aside);
    else
        say("save " + path + " is damaged (" + reason + ") and could not be moved aside: " + std::strerror(errno));
}

// Unlike peek, this moves a file that exists but does not decode, so a second call on the same
// path normally reports it as not present.
bool AccountStore::loadFile(const std::string& path, Record& record, bool& present)
{
    std::string reason;
    if (readSaveFile(path, record, present, reason))
        return true;
    if (present)
        keepAside(path, reason);
    return false;
}

// The record is meaningful only with Loaded or LoadedPrevious; a save of another id decodes into
// it before the id check turns it down.
AccountStore::LoadResult AccountStore::load(int32_t idHigh, int32_t idLow, Record& record)
{
    const std::string folder = accountFolder(idHigh, idLow);
    std::error_code failure;
    if (!fs::is_directory(folder, failure))
        return LoadResult::Missing;
    // Writes a crash cut short: never the only copy of anything.
    for (const auto& entry : fs::directory_iterator(folder, failure)) {
        const std::string name = entry.path().filename().string();
        // Matches the temporaries of home.sav and of home.sav.prev alike. One still being written
        // would go too, so load must not overlap a save of the same account.
        if (name.find(".tmp-") != std::string::npos) {
            say("account " + std::to_string(idHigh) + "-" + std::to_string(idLow) + ": removed the unfinished write " +
                name);
            fs::remove(entry.path(), failure);
        }
    }
    bool present = false;
    bool previousPresent = false;
    // A whole save with the wrong id stays where it is but is not used; it still counts as present
    // for the result below.
    if (loadFile(folder + "/home.sav", record, present) && record.idHigh == idHigh && record.idLow == idLow)
        return LoadResult::Loaded;
    // Once a damaged home.sav has been moved away, the next save finds nothing to link, so this
    // good previous save is kept instead of being replaced.
    if (loadFile(folder + "/home.sav.prev", record, previousPresent) && record.idHigh == idHigh &&
        record.idLow == idLow) {
        say("account " + std::to_string(idHigh) + "-" + std::to_string(idLow) + ": using the save before the last");
        return LoadResult::LoadedPrevious;
    }
    // Damaged means some file was there but none could be used. A folder just claimed and never
    // saved gives Missing.
    return present || previousPresent ? LoadResult::Damaged : LoadResult::Missing;
}

int32_t AccountStore::claimAccountAfter(int32_t after)
{
    // Starts above both bounds: after 5 with a highest folder of 9, the first try is 10.
    for (int32_t low = std::max(after, highestAccountLow()) + 1; low > 0 && low < 0x7fff0000; ++low) {
        const std::string folder = accountFolder(0, low);
        // mkdir makes and claims in one step: of two processes trying the same number, one
        // succeeds and the other gets EEXIST and moves on to the next.
        if (::mkdir(folder.c_str(), 0700) == 0)
            return low;
        if (errno != EEXIST) {
            say("cannot make the account folder " + folder + ": " + std::strerror(errno));
            return -1;
        }
    }
    return -1;
}

// Logs nothing, moves nothing and removes no temporaries, so it can run beside a save. When it
// returns false, the record may hold a save of another id.
bool AccountStore::peek(int32_t idHigh, int32_t idLow, Record& record) const
{
    const std::string folder = accountFolder(idHigh, idLow);
    for (const char* name : {"/home.sav", "/home.sav.prev"}) {
        bool present = false;
        std::string reason;
        if (readSaveFile(folder + name, record, present, reason) && record.idHigh == idHigh && record.idLow == idLow)
            return true;
    }
    return false;
}

std::vector<int32_t> AccountStore::accountLows() const
{
    std::vector<int32_t> lows;
    std::error_code failure;
    for (const auto& entry : fs::directory_iterator(m_folder, failure)) {
        const std::string name = entry.path().filename().string();
        int32_t high = 0, low = 0;
        // Names without a dash, such as "battles", fall out here. Only high 0 counts, the one
        // claimAccountAfter hands out, and the result keeps the directory's order, unsorted.
        if (readAccountName(name, high, low) && high == 0 && low > 0)
            lows.push_back(low);
    }
    return lows;
}

int32_t AccountStore::highestAccountLow() const
{
    const std::vector<int32_t> lows = accountLows();
    // 0 when there are no accounts, so a first claim after 0 gets 1.
    return lows.empty() ? 0 : *std::max_element(lows.begin(), lows.end());
}
