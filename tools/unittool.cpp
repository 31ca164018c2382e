// kv_unittool IN.json OUT
// Writes the prototype file from the compact unit table (the format is
// listed in tools/lib/UnitTableWriter.h).
#include "tools/lib/LevelFileWriter.h"
#include "tools/lib/ToolFiles.h"
#include "tools/lib/UnitTableWriter.h"

#include <json/json.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_unittool IN.json OUT\n");
        return 2;
    }
    Json::Value table;
    if (!kv::readToolJson("kv_unittool", argv[1], table)) {
        return 1;
    }
    kv::LevelSource source;
    std::string error;
    std::vector<uint8_t> bytes;
    if (!kv::UnitTableWriter::toLevelSource(table, source, error) || !kv::LevelFileWriter::write(source, bytes, error)) {
        std::fprintf(stderr, "kv_unittool: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return kv::writeToolOutput("kv_unittool", argv[2], bytes) ? 0 : 1;
}
