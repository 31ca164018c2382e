// kv_leveltool IN.json OUT
// Writes a level, towers or prototype file from its JSON description (the
// format is listed in tools/lib/LevelFileWriter.h).
#include "foundation/system/File.h"
#include "tools/lib/LevelFileWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_leveltool IN.json OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "kv_leveltool: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    kv::LevelSource source;
    std::string error;
    std::vector<uint8_t> bytes;
    if (!kv::LevelFileWriter::parse(text.str(), source, error) || !kv::LevelFileWriter::write(source, bytes, error)) {
        std::fprintf(stderr, "kv_leveltool: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::error_code ignored;
    const std::filesystem::path parent = std::filesystem::path(argv[2]).parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ignored);
    }
    // Written aside and renamed over the output: a failed run leaves no half file to pack.
    const int written = f::File::writeWholeFile(argv[2], -1, bytes.data(), bytes.size());
    if (written != 0) {
        std::fprintf(stderr, "kv_leveltool: cannot write %s: %s\n", argv[2], std::strerror(written));
        return 1;
    }
    return 0;
}
