/*
 * Turns a JSON road description into the bytes of a road file. Both lists are parsed into records
 * first, and writing starts only once every record has passed, so a failed parse leaves the output
 * bytes untouched. The writing half does no checks and can be called alone with records built in
 * code.
 */
#include "tools/lib/ProgressRoadWriter.h"

#include <json/json.h>

#include "foundation/util/MurmurHash2.h"
#include "tools/lib/ToolBytes.h"

namespace kv {

namespace {

// The order of the calls is the file layout: 3 + 3 + 4 + 3 = 13 values of 4 bytes, the 52 that
// write() reserves per record.
void appendRecord(std::vector<uint8_t>& out, const ProgressRoadWriter::Record& r)
{
    appendLittleU32(out, static_cast<uint32_t>(r.parent));
    appendLittleU32(out, static_cast<uint32_t>(r.kind));
    // A record with no model stores 0 without hashing.
    appendLittleU32(out, r.model.empty() ? 0u : f::murmurHash2(r.model.c_str()));
    appendLittleF32(out, r.position[0]);
    appendLittleF32(out, r.position[1]);
    appendLittleF32(out, r.position[2] + 1.0f);
    for (float v : r.rotation) appendLittleF32(out, v);
    for (float v : r.scale) appendLittleF32(out, v);
}

// Stops at the first bad record and names it, as in "first[2]: needs an integer kind"; records
// before it are already in `out`.
bool readRecords(const Json::Value& list, const char* name, std::vector<ProgressRoadWriter::Record>& out,
                 std::string& errors)
{
    // A missing list reads as null, so either list may be left out and counts as empty.
    if (list.isNull()) return true;
    if (!list.isArray()) {
        errors = std::string(name) + " is not a list";
        return false;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& v = list[i];
        ProgressRoadWriter::Record r;
        const std::string where = std::string(name) + "[" + std::to_string(i) + "]";
        if (!v.isObject() || !v["kind"].isInt()) {
            errors = where + ": needs an integer kind";
            return false;
        }
        r.kind = v["kind"].asInt();
        r.parent = v.get("parent", 0).asInt();
        r.model = v.get("model", "").asString();
        if (!readOptionalFloats(v["position"], r.position, 3) || !readOptionalFloats(v["rotation"], r.rotation, 4) ||
            !readOptionalFloats(v["scale"], r.scale, 3)) {
            errors = where + ": position, rotation or scale of the wrong length";
            return false;
        }
        out.push_back(r);
    }
    return true;
}

}  // namespace

std::vector<uint8_t> ProgressRoadWriter::write(const std::vector<Record>& first, const std::vector<Record>& second)
{
    std::vector<uint8_t> out;
    out.reserve(8 + 52 * (first.size() + second.size()));
    appendLittleU32(out, static_cast<uint32_t>(first.size()));
    appendLittleU32(out, static_cast<uint32_t>(second.size()));
    // Nothing marks where the second list starts; a reader finds it from the first count.
    for (const Record& r : first) appendRecord(out, r);
    for (const Record& r : second) appendRecord(out, r);
    return out;
}

bool ProgressRoadWriter::fromJson(const Json::Value& root, std::vector<uint8_t>& out, std::string& errors)
{
    std::vector<Record> first;
    std::vector<Record> second;
    if (!root.isObject() || !readRecords(root["first"], "first", first, errors) ||
        !readRecords(root["second"], "second", second, errors)) {
        if (errors.empty()) errors = "not a road object";
        return false;
    }
    out = write(first, second);
    return true;
}

} // namespace kv
