// kv_packtool OUT MANIFEST
// Writes a pack file (format 3) from a manifest of tab-separated lines
// "kind<TAB>/resource/name<TAB>source path", kind one of auto, stored, zlib,
// chunked, or fingerprint: that resource is then written by the tool, the
// content fingerprint of every other resource of the pack (its path is
// ignored). Blank lines and lines starting with '#' are skipped.
#include "tools/lib/ContentFingerprint.h"
#include "tools/lib/ResourcePackWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Builds one pack file from a manifest in a single pass. Each usable line is split at its tabs,
// its kind word is mapped to a writer kind, and the source file's bytes go both to the writer and
// into a map kept for the fingerprint. The fingerprint entry can only be made after the loop, when
// the other contents are known. Any bad line or unreadable source ends the run with exit code 1
// before the output is written.
int kindFromWord(const std::string& word)
{
    if (word == "auto") {
        return f::ResourcePackWriter::KindAuto;
    }
    if (word == "stored") {
        return f::ResourcePackWriter::KindStored;
    }
    if (word == "zlib") {
        return f::ResourcePackWriter::KindZlib;
    }
    if (word == "chunked") {
        return f::ResourcePackWriter::KindChunked;
    }
    // The refusal value main tests for; "fingerprint" also ends here, so main has to recognise
    // that word before calling.
    return -2;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // An empty file gives an empty vector and true, so it is packed as a resource of length 0 and
    // not refused.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_packtool OUT MANIFEST\n");
        return 2;
    }
    const std::string outPath = argv[1];
    std::ifstream manifest(argv[2]);
    if (!manifest) {
        std::fprintf(stderr, "kv_packtool: cannot read %s\n", argv[2]);
        return 1;
    }

    f::ResourcePackWriter writer;
    std::set<std::string> names;
    std::map<std::string, std::vector<uint8_t>> contents;
    std::string fingerprintName;
    std::string line;
    int lineNumber = 0;
    while (std::getline(manifest, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const size_t tab1 = line.find('\t');
        // For "zlib<TAB>/a<TAB>b.txt" the tabs are at 4 and 7, giving the name "/a" and the path
        // "b.txt". Further tabs stay in the path.
        const size_t tab2 = tab1 == std::string::npos ? std::string::npos : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) {
            std::fprintf(stderr, "%s:%d: expected kind<TAB>name<TAB>path\n", argv[2], lineNumber);
            return 1;
        }
        const bool isFingerprint = line.substr(0, tab1) == "fingerprint";
        const int kind = isFingerprint ? f::ResourcePackWriter::KindStored : kindFromWord(line.substr(0, tab1));
        const std::string name = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string path = line.substr(tab2 + 1);
        if (kind == -2 || name.empty()) {
            std::fprintf(stderr, "%s:%d: bad kind or empty name\n", argv[2], lineNumber);
            return 1;
        }
        // The fingerprint's own name goes through this check too, so it cannot collide with an
        // ordinary resource.
        if (!names.insert(name).second) {
            std::fprintf(stderr, "%s:%d: %s listed twice\n", argv[2], lineNumber, name.c_str());
            return 1;
        }
        if (isFingerprint) {
            if (!fingerprintName.empty()) {
                std::fprintf(stderr, "%s:%d: a second fingerprint\n", argv[2], lineNumber);
                return 1;
            }
            fingerprintName = name;
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!readFile(path, bytes)) {
            std::fprintf(stderr, "kv_packtool: cannot read %s\n", path.c_str());
            return 1;
        }
        // Tested while the size is still a size_t, since the cast to 32 bits below would cut a
        // larger value. Exactly 0x40000000 bytes still passes.
        if (bytes.size() > 0x40000000u) {
            std::fprintf(stderr, "kv_packtool: %s is too large for a pack\n", path.c_str());
            return 1;
        }
        // The add has to come before the move, which leaves bytes without its content.
        writer.add(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()), kind);
        contents.emplace(name, std::move(bytes));
    }
    // Added last wherever its line stood in the manifest. Its own content is not in the map, so it
    // does not count itself.
    if (!fingerprintName.empty()) {
        const std::string json = kv::contentFingerprintJson(kv::contentFingerprint(contents));
        writer.add(fingerprintName.c_str(), reinterpret_cast<const uint8_t*>(json.data()),
                   static_cast<uint32_t>(json.size()), f::ResourcePackWriter::KindStored);
    }
    if (writer.getEntryCount() > 65535) {
        std::fprintf(stderr, "kv_packtool: more than 65535 entries\n");
        return 1;
    }

    // The error code keeps a failed directory creation from throwing; the result of writeFile
    // decides whether the run fails.
    std::error_code error;
    const std::filesystem::path parent = std::filesystem::path(outPath).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, error);
    }
    if (!writer.writeFile(outPath)) {
        std::fprintf(stderr, "kv_packtool: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
