// kv_roadtool IN.json OUT
// Writes the trophy road file from its JSON form (see ProgressRoadWriter).
#include "tools/lib/ProgressRoadWriter.h"
#include "tools/lib/ToolFiles.h"

#include <json/json.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Converts one JSON file to its binary form by reading it, building the bytes in memory and
// writing them out. The first step that fails ends the run with exit code 1, so no output is
// written from a refused document.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_roadtool IN.json OUT\n");
        return 2;
    }
    Json::Value root;
    if (!kv::readToolJson("kv_roadtool", argv[1], root)) {
        return 1;
    }
    std::vector<uint8_t> bytes;
    std::string errors;
    if (!kv::ProgressRoadWriter::fromJson(root, bytes, errors)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], errors.c_str());
        return 1;
    }
    if (!kv::writeToolOutput("kv_roadtool", argv[2], bytes)) {
        return 1;
    }
    return 0;
}
