// kv_atlastool IN.json OUT
// Writes an atlas frame file from JSON:
//   {"frames": [{"name": "bg_00.png", "rect": [u0, v0, u1, v1],
//                "width": 64, "height": 64}, ...]}
// rect is the frame's place in the atlas texture as normalised corner
// coordinates (left, top, right, bottom), handed to the sprite drawing
// unchanged; width and height are the frame's size in pixels.
#include "foundation/resources/AtlasFrames.h"
#include "tools/lib/ToolFiles.h"
#include "foundation/util/MurmurHash2.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

void appendU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void appendFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    appendU32(out, bits);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kv_atlastool IN.json OUT\n");
        return 2;
    }
    Json::Value root;
    if (!kv::readToolJson("kv_atlastool", argv[1], root)) {
        return 1;
    }
    if (!root.isObject() || !root["frames"].isArray()) {
        std::fprintf(stderr, "%s: expected an object with a \"frames\" array\n", argv[1]);
        return 1;
    }

    const Json::Value& frames = root["frames"];
    std::vector<uint8_t> bytes;
    appendU32(bytes, frames.size());
    for (Json::ArrayIndex i = 0; i < frames.size(); ++i) {
        const Json::Value& frame = frames[i];
        const Json::Value& rect = frame["rect"];
        if (!frame.isObject() || !frame["name"].isString() || !rect.isArray() || rect.size() != 4 ||
            !frame["width"].isNumeric() || !frame["height"].isNumeric()) {
            std::fprintf(stderr, "%s: frame %u needs name, rect[4], width and height\n", argv[1], i);
            return 1;
        }
        for (Json::ArrayIndex k = 0; k < 4; ++k) {
            if (!rect[k].isNumeric()) {
                std::fprintf(stderr, "%s: frame %u: rect values must be numbers\n", argv[1], i);
                return 1;
            }
            appendFloat(bytes, rect[k].asFloat());
        }
        appendFloat(bytes, frame["width"].asFloat());
        appendFloat(bytes, frame["height"].asFloat());
        appendU32(bytes, f::murmurHash2(frame["name"].asCString()));
    }
    static_assert(f::Ui::AtlasFrames::RECORD_SIZE == 28, "frame record layout");

    if (!kv::writeToolOutput("kv_atlastool", argv[2], bytes)) {
        return 1;
    }
    return 0;
}
