#include "tools/lib/UnitAnimTableWriter.h"

#include <json/json.h>

#include <cstring>

namespace kv {

namespace {

void putUnitAnimWord(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void putUnitAnimFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putUnitAnimWord(out, bits);
}

bool unitAnimFloats(const Json::Value& v, float* out, unsigned count)
{
    if (v.isNull()) {
        return true;
    }
    if (!v.isArray() || v.size() != count) {
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (!v[i].isNumeric()) {
            return false;
        }
        out[i] = v[i].asFloat();
    }
    return true;
}

} // namespace

std::vector<uint8_t> UnitAnimTableWriter::build() const
{
    std::vector<uint8_t> out;
    putUnitAnimWord(out, static_cast<uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        putUnitAnimWord(out, static_cast<uint32_t>(entry.tracks.size()));
        for (const std::vector<Key>& track : entry.tracks) {
            putUnitAnimFloat(out, entry.returnTime);
            putUnitAnimWord(out, static_cast<uint32_t>(track.size()));
            for (const Key& key : track) {
                for (float v : key.values) {
                    putUnitAnimFloat(out, v);
                }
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
                    v[6] = 1.0f;   // rotation A w
                    v[13] = 1.0f;  // rotation B w
                    if (!unitAnimFloats(k["pair"], v + 1, 2) || !unitAnimFloats(k["rotationA"], v + 3, 4) ||
                        !unitAnimFloats(k["positionA"], v + 7, 3) || !unitAnimFloats(k["rotationB"], v + 10, 4) ||
                        !unitAnimFloats(k["positionB"], v + 14, 3)) {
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
    out = writer.build();
    return true;
}

} // namespace kv
