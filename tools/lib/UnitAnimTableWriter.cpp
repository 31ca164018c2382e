/*
 * Turns keyframed unit actions into a little-endian binary table, either from entries filled in
 * directly or from JSON. The JSON path fills a writer of its own and then uses the same build
 * step, so both give the same layout.
 */
#include "tools/lib/UnitAnimTableWriter.h"

#include "tools/lib/ToolBytes.h"

#include <json/json.h>

namespace kv {

std::vector<uint8_t> UnitAnimTableWriter::build() const
{
    std::vector<uint8_t> out;
    appendLittleU32(out, static_cast<uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        appendLittleU32(out, static_cast<uint32_t>(entry.tracks.size()));
        for (const std::vector<Key>& track : entry.tracks) {
            // The return time is kept once per entry but written at the head of each of its
            // tracks.
            appendLittleF32(out, entry.returnTime);
            appendLittleU32(out, static_cast<uint32_t>(track.size()));
            for (const Key& key : track) {
                for (float v : key.values) {
                    appendLittleF32(out, v);
                }
                // Zero padding brings each key from 68 to 80 bytes. A table with one entry and one
                // track of two keys takes 16 + 2 * 80 = 176 bytes.
                out.insert(out.end(), 12, 0);
            }
        }
    }
    return out;
}

bool UnitAnimTableWriter::fromJson(const Json::Value& root, std::vector<uint8_t>& out, std::string& errors)
{
    UnitAnimTableWriter writer;
    try {
        for (const Json::Value& e : root["entries"]) {
            Entry entry;
            entry.returnTime = e.get("returnTime", 0.4).asFloat();
            for (const Json::Value& t : e["tracks"]) {
                std::vector<Key> track;
                for (const Json::Value& k : t) {
                    Key key;
                    float* v = key.values;
                    v[0] = k["time"].asFloat();
                    // Set before the lists are read, because an absent list leaves its values
                    // alone and would otherwise give an all-zero rotation.
                    v[6] = 1.0f;   // rotation A w
                    v[13] = 1.0f;  // rotation B w
                    if (!readOptionalFloats(k["pair"], v + 1, 2) || !readOptionalFloats(k["rotationA"], v + 3, 4) ||
                        !readOptionalFloats(k["positionA"], v + 7, 3) || !readOptionalFloats(k["rotationB"], v + 10, 4) ||
                        !readOptionalFloats(k["positionB"], v + 14, 3)) {
                        errors = "a key takes 2 numbers for its pair, 4 for a rotation and 3 for a position";
                        return false;
                    }
                    track.push_back(key);
                }
                entry.tracks.push_back(track);
            }
            writer.entries.push_back(entry);
        }
    } catch (const Json::Exception& e) {
        errors = e.what();
        return false;
    }
    // Reached only when the whole input was accepted, so out is untouched on failure.
    out = writer.build();
    return true;
}

} // namespace kv
