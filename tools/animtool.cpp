// kv_animtool IN.json OUT
// Writes an animation set file (a figure's skeletal clips) from JSON:
//   {"version": 2, "bones": ["Root", ...],        16 bone names (version 2)
//    "clips": [{"name": "idle", "duration": 1.0,
//      "tracks": [[{"time": 0.0, "rotation": [x, y, z, w], "translation": [x, y, z], "easing": 0}, ...]]}]}
// or, given "entries", the unit animation table (the units' keyframed actions):
//   {"entries": [{"returnTime": 0.4, "tracks": [[{"time": 0.2, "pair": [x, y], "rotationA": [x, y, z, w],
//                  "positionA": [x, y, z], "rotationB": [...], "positionB": [...]}, ...]]}]}
#include "tools/lib/AnimationSetWriter.h"
#include "tools/lib/ToolFiles.h"
#include "tools/lib/UnitAnimTableWriter.h"

#include <json/json.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_animtool IN.json OUT\n");
        return 2;
    }
    Json::Value root;
    if (!kv::readToolJson("kv_animtool", argv[1], root)) {
        return 1;
    }
    std::vector<uint8_t> bytes;
    std::string errors;
    const bool made = root.isMember("entries") ? kv::UnitAnimTableWriter::fromJson(root, bytes, errors)
                                               : kv::AnimationSetWriter::fromJson(root, bytes, errors);
    if (!made) {
        std::fprintf(stderr, "%s: %s\n", argv[1], errors.c_str());
        return 1;
    }
    if (!kv::writeToolOutput("kv_animtool", argv[2], bytes)) {
        return 1;
    }
    return 0;
}
