// kv_leveltool IN.json OUT
// Writes a level, towers or prototype file from its JSON description (the
// format is listed in tools/lib/LevelFileWriter.h).
#include "tools/lib/LevelFileWriter.h"
#include "tools/lib/ToolFiles.h"

#include <cstdio>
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
    if (!kv::writeToolOutput("kv_leveltool", argv[2], bytes)) {
        return 1;
    }
    return 0;
}
