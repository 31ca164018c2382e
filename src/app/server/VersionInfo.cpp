/*
 * Turns two packed resources into the client's version numbers and content hash. readVersionInfo
 * loads both texts, runs them through parseVersionFile and parseContentHash, hands the result to
 * the session and keeps a copy for lastVersionInfo, which therefore holds defaults until the first
 * read. Absent or malformed input ends in zeros or the "FileNotFound" text, not in an error for
 * the caller.
 */
#include "app/server/VersionInfo.h"

#include <json/json.h>

#include <cstring>
#include <exception>
#include <memory>

#include "foundation/resources/ResourcePack.h"
#include "foundation/text/String.h"
#include "protocol/session/Session.h"

namespace kv {

namespace {

// The text needs no terminating zero, since length bounds the scan. "12a" gives 12; an empty value
// or one that starts with a sign gives 0, and a carriage return left at the line's end just stops
// the scan.
int32_t versionDigits(const char* text, size_t length)
{
    int64_t value = 0;
    for (size_t i = 0; i < length && i < 16; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        // Tested after every digit, so the 64-bit value stays at or below 21474836479 (ten times
        // the limit plus 9) and cannot overflow before it is clamped.
        if (value > 0x7FFFFFFF) {
            return 0x7FFFFFFF;
        }
    }
    return static_cast<int32_t>(value);
}

void applyVersionLine(const char* line, size_t length, ClientVersions& out)
{
    struct Key {
        const char* name;
        int32_t ClientVersions::*field;
    };
    static const Key keys[] = {
        {"version=", &ClientVersions::major},
        {"minor=", &ClientVersions::content},
        {"build=", &ClientVersions::build},
    };
    for (const Key& key : keys) {
        const size_t n = std::strlen(key.name);
        // The length is tested first because the buffer has no terminator and may be shorter than
        // the key. If a key occurs twice in the file, the later line overwrites the earlier one.
        if (length >= n && std::memcmp(line, key.name, n) == 0) {
            out.*key.field = versionDigits(line + n, length - n);
            return;
        }
    }
}

}  // namespace

ClientVersions parseVersionFile(const uint8_t* bytes, size_t size)
{
    ClientVersions out;
    if (bytes == nullptr) {
        return out;
    }
    char line[VersionLineBuffer];
    size_t length = 0;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\n') {
            applyVersionLine(line, length, out);
            length = 0;
        } else if (length < sizeof line) {
            line[length++] = c;
        }
    }
    // A last line without its newline still counts.
    if (length > 0) {
        applyVersionLine(line, length, out);
    }
    return out;
}

std::string parseContentHash(const uint8_t* bytes, size_t size)
{
    const std::string missing = "FileNotFound";
    // A file that could not be read arrives here as an empty string, so the size test catches it,
    // not the null test.
    if (bytes == nullptr || size == 0) {
        return missing;
    }
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    const char* begin = reinterpret_cast<const char*>(bytes);
    // The reader throws on input nested past its stack limit.
    try {
        // JsonCpp's find may be called only on an object or null value, so a valid document such
        // as [1] is turned away here.
        if (!reader->parse(begin, begin + size, &root, &errors) || !root.isObject()) {
            return missing;
        }
    } catch (const std::exception&) {
        return missing;
    }
    static const char kShaKey[] = "sha";
    // find takes a begin and an end pointer; the minus 1 leaves out the terminating zero, so the
    // key is three characters long.
    const Json::Value* sha = root.find(kShaKey, kShaKey + sizeof kShaKey - 1);
    if (sha == nullptr || !sha->isString()) {
        return missing;
    }
    return sha->asString();
}

// App version "2.0", build "15", major 3, build 7 and data version 42 give "2.0 (15) - 3.7.42".
// The content number does not appear.
std::string formatVersionString(const std::string& appVersion, const std::string& appBuild,
                                const ClientVersions& versions, int32_t serverDataVersion)
{
    return appVersion + " (" + appBuild + ") - " + std::to_string(versions.major) + "." +
           std::to_string(versions.build) + "." + std::to_string(serverDataVersion);
}

namespace {

ClientVersionInfo g_lastVersionInfo;

std::string readPackText(const char* name, int slot, bool& found)
{
    uint32_t length = 0;
    std::string error;
    uint8_t* bytes = f::ResourcePack::readWhole(name, slot, 0, length, error);
    found = bytes != nullptr;
    std::string text = found ? std::string(reinterpret_cast<const char*>(bytes), length) : std::string();
    // The pack's array belongs to this function once read; it is freed after the copy, and
    // deleting a null pointer does nothing.
    delete[] bytes;
    return text;
}

}  // namespace

ClientVersionInfo readVersionInfo(int32_t connectionMode)
{
    ClientVersionInfo info;
    bool found = false;
    const std::string version = readPackText("/version.number", 0, found);
    info.versions = parseVersionFile(reinterpret_cast<const uint8_t*>(version.data()), version.size());
    const std::string fingerprint = readPackText("/fingerprint.json", 4, found);
    info.contentHash = parseContentHash(reinterpret_cast<const uint8_t*>(fingerprint.data()), fingerprint.size());
    const bool local = connectionMode == 0;
    // The session takes build, major, content, which is not the struct's order. The hash goes out
    // unchanged in mode 0 too, and info keeps the real numbers for the caller.
    Zenthar::setClientVersion(local ? 0 : info.versions.build, local ? 0 : info.versions.major,
                              local ? 0 : info.versions.content, String(info.contentHash.c_str()));
    g_lastVersionInfo = info;
    return info;
}

const ClientVersionInfo& lastVersionInfo() { return g_lastVersionInfo; }

}  // namespace kv
