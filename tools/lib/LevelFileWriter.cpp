/*
 * Turns a JSON level description into the binary level file in two steps: parse fills a
 * LevelSource from text, and write serialises it as little-endian values in tagged sections.
 * Objects with their components come first, then links, parents, optional settings and groups, and
 * a closing zero. Links and parents carry no object ids and are matched by position, so their
 * loops must walk the object list in the same order as the first one. Component fields follow the
 * levelFields table, filtered by file version. On failure both steps return false with a reason,
 * and the output may be half filled.
 */
#include "tools/lib/LevelFileWriter.h"

#include "battle/components/Component.h"
#include "battle/components/ComponentFactory.h"
#include "battle/components/ObjectRegistry.h"
#include "battle/files/LevelFields.h"
#include "battle/files/LevelReader.h"
#include "battle/objects/GameObject.h"
#include "battle/world/LevelSettings.h"
#include "foundation/util/MurmurHash2.h"

#include <json/json.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace kv {

namespace {

void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void putFloat(std::vector<uint8_t>& out, float f)
{
    // Copies the bit pattern instead of converting the number, so 1.0f goes out as 0x3F800000.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU32(out, bits);
}

uint32_t bitsOf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Saved words of a type as its constructor fills them for a file.
std::vector<uint32_t> defaultWords(int type)
{
    // The registry and owner exist just to construct one component and are declared before it, so
    // they are destroyed after it. A type for which the factory returns null yields 32 zero words.
    ObjectRegistry registry;
    GameObject owner;
    std::unique_ptr<Component> c(createComponent(registry, &owner, type, 0, true));
    std::vector<uint32_t> words(32, 0);
    if (c != nullptr) {
        for (int i = 0; i < c->getBlockWords() && i < 32; ++i) {
            words[static_cast<size_t>(i)] = c->savedWord(i);
        }
    }
    return words;
}

bool writeComponent(const LevelComponentSource& c, uint32_t version, bool splitEdges, std::vector<uint8_t>& out,
                    std::string& error)
{
    putU32(out, static_cast<uint32_t>(c.id));
    putU32(out, static_cast<uint32_t>(c.type));
    // Defaults first, then the words the source names, so a description lists just what differs.
    // Word numbers outside 0..31 are ignored here.
    std::vector<uint32_t> words = defaultWords(c.type);
    for (const auto& [word, bits] : c.words) {
        if (word >= 0 && word < 32) {
            words[static_cast<size_t>(word)] = bits;
        }
    }
    int count = 0;
    // The table fixes both which fields a type has and their order in the file, since nothing in
    // the output labels them.
    const LevelField* fields = levelFields(c.type, count);
    for (int i = 0; i < count; ++i) {
        const LevelField& f = fields[i];
        // Leaves out fields newer than the file: one with fromVersion 40 is missing from a version
        // 39 file and present from version 40 on.
        if (f.fromVersion > version) {
            continue;
        }
        if (f.word >= 0) {
            putU32(out, words[static_cast<size_t>(f.word)]);
        } else if (f.word == LevelField::POSE_KIND) {
            // This table entry has no word index of its own; its value comes from saved word 1,
            // whether default or overridden.
            putU32(out, words[1]);
        } else if (f.word == LevelField::PLACEMENT_OFFSET) {
            for (float v : c.offset) {
                putFloat(out, v);
            }
        } else if (f.word == LevelField::ANCHOR) {
            putFloat(out, c.anchor[0]);
            putFloat(out, c.anchor[1]);
        } else if (f.word == LevelField::OUTLINE) {
            // With splitting off the outline goes out as given.
            const auto outline = splitEdges ? LevelFileWriter::splitLongEdges(c.outline, LevelFileWriter::MAX_EDGE)
                                            : c.outline;
            // The limit counts the vertices after splitting: two points 130 apart need 17 pieces,
            // so 18 vertices, and are refused although the source has two.
            if (static_cast<int>(outline.size()) > LevelFileWriter::MAX_OUTLINE && splitEdges) {
                error = "component " + std::to_string(c.id) + ": outline needs " + std::to_string(outline.size()) +
                        " vertices after splitting, the reader keeps 16";
                return false;
            }
            putU32(out, static_cast<uint32_t>(outline.size()));
            for (const auto& v : outline) {
                putFloat(out, v[0]);
                putFloat(out, v[1]);
            }
        }
    }
    return true;
}

} // namespace

std::vector<std::array<float, 2>> LevelFileWriter::splitLongEdges(const std::vector<std::array<float, 2>>& outline,
                                                                   float maxEdge)
{
    std::vector<std::array<float, 2>> result;
    for (size_t i = 0; i < outline.size(); ++i) {
        // The outline is an open line: the first vertex has no segment before it, and no segment
        // from the last back to the first is measured.
        if (i > 0) {
            const auto& a = outline[i - 1];
            const auto& b = outline[i];
            const double length = std::hypot(static_cast<double>(b[0] - a[0]), static_cast<double>(b[1] - a[1]));
            // Rounds up so that no piece exceeds maxEdge: length 20 with a limit of 8 gives 3
            // pieces, with new vertices at 1/3 and 2/3. A length of exactly 8 gives 1 piece and a
            // length of 0 gives 0, and neither inserts anything.
            const int pieces = static_cast<int>(std::ceil(length / static_cast<double>(maxEdge)));
            for (int k = 1; k < pieces; ++k) {
                const float t = static_cast<float>(k) / static_cast<float>(pieces);
                result.push_back({a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t});
            }
        }
        // The original vertex is appended itself rather than interpolated, so source coordinates
        // stay exact.
        result.push_back(outline[i]);
    }
    return result;
}

bool LevelFileWriter::write(const LevelSource& source, std::vector<uint8_t>& out, std::string& error)
{
    const uint32_t v = source.version;
    // Checked before the buffer is cleared, so a wrong version leaves out untouched.
    if (v < 1 || v > MAX_VERSION) {
        error = "version " + std::to_string(v) + " outside 1.." + std::to_string(MAX_VERSION);
        return false;
    }
    out.clear();
    putU32(out, v);
    for (int i = 0; i < 3; ++i) {
        putU32(out, 0);
    }

    putU32(out, LEVEL_TAG_OBJS);
    putU32(out, static_cast<uint32_t>(source.objects.size()));
    for (const LevelObjectSource& o : source.objects) {
        putU32(out, static_cast<uint32_t>(o.id));
        if (v >= 2) {
            putU32(out, static_cast<uint32_t>(o.name.size()));
            out.insert(out.end(), o.name.begin(), o.name.end());
        }
        putU32(out, o.resourceHash);
        putU32(out, static_cast<uint32_t>(o.tag));
        for (float x : o.position) {
            putFloat(out, x);
        }
        for (float x : o.rotation) {
            putFloat(out, x);
        }
        for (float x : o.scale) {
            putFloat(out, x);
        }
        // The flags grew from one byte to two at version 40: 0x0103 is written as 03 01 from then
        // on, while older files keep just the low byte, 03.
        if (v < 40) {
            out.push_back(static_cast<uint8_t>(o.levelFlags));
        } else {
            out.push_back(static_cast<uint8_t>(o.levelFlags));
            out.push_back(static_cast<uint8_t>(o.levelFlags >> 8));
        }
        putU32(out, static_cast<uint32_t>(o.components.size()));
        for (const LevelComponentSource& c : o.components) {
            // By now out holds part of the file, so a caller must discard it when this fails.
            if (!writeComponent(c, v, source.splitEdges, out, error)) {
                return false;
            }
        }
    }

    // Links of every component the reader keeps (the first nine of an object).
    putU32(out, LEVEL_TAG_COMP);
    putU32(out, 0);
    for (const LevelObjectSource& o : source.objects) {
        putU32(out, 0);
        // Must stop at the reader's limit: a tenth component stands in the object section above,
        // but a link count for it here would shift the ones after it.
        for (size_t i = 0; i < o.components.size() && i < static_cast<size_t>(GameObject::MAX_COMPONENTS); ++i) {
            const LevelComponentSource& c = o.components[i];
            putU32(out, static_cast<uint32_t>(c.links.size()));
            for (const auto& link : c.links) {
                for (int32_t x : link) {
                    putU32(out, static_cast<uint32_t>(x));
                }
            }
        }
    }

    putU32(out, LEVEL_TAG_PARE);
    putU32(out, static_cast<uint32_t>(source.objects.size()));
    for (const LevelObjectSource& o : source.objects) {
        // One entry per object by position, including those whose parent is left at 0.
        putU32(out, static_cast<uint32_t>(o.parent));
    }

    if (source.hasSettings) {
        // Starts from the world's defaults, so the source overrides single words; numbers outside
        // the settings are ignored.
        LevelSettings settings;
        for (const auto& [word, bits] : source.settings) {
            if (word >= 0 && word < LevelSettings::WORDS) {
                settings.words[word] = bits;
            }
        }
        putU32(out, LEVEL_TAG_SETS);
        // This is the file's order, not a numeric one. Values are unlabelled, so moving an entry
        // would change the meaning of those after it.
        for (int w : {0, 1, 2, 3, 4, 5, 6, 20, 21, 22, 23, 24, 28}) {
            putU32(out, settings.words[w]);
        }
        // Word 29 stands before the version 51 block although it came later. A version 50 file
        // thus has 13 settings words, version 51 has 21 and version 55 has 22.
        if (v >= 55) {
            putU32(out, settings.words[29]);
        }
        if (v >= 51) {
            for (int w : {27, 10, 11, 12, 13, 7, 8, 9}) {
                putU32(out, settings.words[w]);
            }
        }
    }

    if (!source.groups.empty()) {
        putU32(out, LEVEL_TAG_GROP);
        putU32(out, static_cast<uint32_t>(source.groups.size()));
        for (const auto& group : source.groups) {
            putU32(out, static_cast<uint32_t>(group.size()));
            for (int32_t id : group) {
                putU32(out, static_cast<uint32_t>(id));
            }
        }
    }
    // A zero where the next section tag would stand closes the file, with or without settings and
    // groups.
    putU32(out, 0);
    return true;
}

namespace {

template <size_t N>
bool readFloats(const Json::Value& v, std::array<float, N>& out)
{
    // A missing value counts as success and keeps the defaults already in out, so an object
    // without "scale" stays at 1, 1, 1.
    if (v.isNull()) {
        return true;
    }
    if (!v.isArray() || v.size() != N) {
        return false;
    }
    for (Json::ArrayIndex i = 0; i < N; ++i) {
        if (!v[i].isNumeric()) {
            return false;
        }
        out[i] = v[i].asFloat();
    }
    return true;
}

bool readWords(const Json::Value& v, std::map<int, uint32_t>& words, std::string& error)
{
    // Both groups fill the same map, "i" after "f", so an integer replaces a float given for the
    // same word. "flags" comes last and replaces word 0.
    for (const char* kind : {"f", "i"}) {
        const Json::Value& group = v[kind];
        if (group.isNull()) {
            continue;
        }
        if (!group.isObject()) {
            error = std::string("\"") + kind + "\" must be an object";
            return false;
        }
        for (const std::string& key : group.getMemberNames()) {
            const Json::Value& x = group[key];
            const int word = std::atoi(key.c_str());
            if (!x.isNumeric() || word < 0 || word >= 32) {
                error = "bad word \"" + key + "\"";
                return false;
            }
            // Floats are stored as their bits and integers as two's complement: 1.0 under "f"
            // becomes 0x3F800000, 1 under "i" stays 1 and -1 becomes 0xFFFFFFFF.
            words[word] = kind[0] == 'f' ? bitsOf(x.asFloat()) : static_cast<uint32_t>(x.asInt64());
        }
    }
    if (v.isMember("flags")) {
        words[0] = static_cast<uint32_t>(v["flags"].asInt64());
    }
    return true;
}

bool parseComponent(const Json::Value& v, LevelComponentSource& c, std::string& error)
{
    // A missing id or type reads as null, which converts to 0; a value of the wrong kind throws
    // and is caught in parse.
    c.id = v["id"].asInt();
    c.type = v["type"].asInt();
    if (!readWords(v, c.words, error)) {
        return false;
    }
    // Looping over a missing list does nothing, so outline and links are optional.
    for (const Json::Value& p : v["outline"]) {
        std::array<float, 2> vertex{};
        if (!readFloats(p, vertex)) {
            error = "outline vertices are [x, y]";
            return false;
        }
        c.outline.push_back(vertex);
    }
    if (!readFloats(v["anchor"], c.anchor) || !readFloats(v["offset"], c.offset)) {
        error = "anchor is [x, y], offset is [x, y, angle]";
        return false;
    }
    for (const Json::Value& l : v["links"]) {
        if (!l.isArray() || l.size() != 3) {
            error = "links are [a, b, target id]";
            return false;
        }
        c.links.push_back({l[0].asInt(), l[1].asInt(), l[2].asInt()});
    }
    return true;
}

bool parseObject(const Json::Value& v, LevelObjectSource& o, std::string& error)
{
    o.id = v["id"].asInt();
    o.name = v["name"].asString();
    // A name takes precedence over a ready hash when both are given.
    if (v.isMember("resource")) {
        o.resourceHash = f::murmurHash2(v["resource"].asString().c_str());
    } else {
        // Read as 64 bits because hashes above 0x7FFFFFFF do not fit the signed 32-bit conversion.
        o.resourceHash = static_cast<uint32_t>(v["resourceHash"].asInt64());
    }
    o.tag = v.get("tag", -1).asInt();
    o.levelFlags = static_cast<uint16_t>(v["levelFlags"].asUInt());
    o.parent = v["parent"].asInt();
    if (!readFloats(v["position"], o.position) || !readFloats(v["rotation"], o.rotation) ||
        !readFloats(v["scale"], o.scale)) {
        error = "object " + std::to_string(o.id) + ": position, rotation and scale are arrays of 3, 4 and 3 numbers";
        return false;
    }
    for (const Json::Value& c : v["components"]) {
        LevelComponentSource component;
        if (!parseComponent(c, component, error)) {
            // Puts the object's id in front of the component's message, as in "object 7: links are
            // [a, b, target id]".
            error = "object " + std::to_string(o.id) + ": " + error;
            return false;
        }
        o.components.push_back(std::move(component));
    }
    return true;
}

} // namespace

bool LevelFileWriter::parse(const std::string& json, LevelSource& out, std::string& error)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(json.data(), json.data() + json.size(), &root, &errors) || !root.isObject()) {
        error = errors.empty() ? std::string("the root must be an object") : errors;
        return false;
    }
    // Clears what an earlier parse left in out. This comes after the syntax check, so malformed
    // JSON leaves the old contents in place.
    out = LevelSource();
    try {
        out.version = root.get("version", 56).asUInt();
        out.splitEdges = root.get("splitEdges", true).asBool();
        for (const Json::Value& o : root["objects"]) {
            LevelObjectSource object;
            if (!parseObject(o, object, error)) {
                return false;
            }
            out.objects.push_back(std::move(object));
        }
        if (root.isMember("settings")) {
            // An empty "settings" object is enough to have the section written, filled with the
            // defaults.
            out.hasSettings = true;
            if (!readWords(root["settings"], out.settings, error)) {
                return false;
            }
        }
        for (const Json::Value& g : root["groups"]) {
            std::vector<int32_t> group;
            for (const Json::Value& id : g) {
                group.push_back(id.asInt());
            }
            out.groups.push_back(std::move(group));
        }
    } catch (const Json::Exception& e) {
        // Conversions such as asInt throw on unsuitable values, for example a text as an id; this
        // turns them into an ordinary failure.
        error = e.what();
        return false;
    }
    return true;
}

} // namespace kv
