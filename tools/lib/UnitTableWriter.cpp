/*
 * Converts a JSON table of units and items into the objects and components of a level source. Each
 * row combines a shape, a scale and a mass with a named kit of components, and becomes one object.
 * Joints are added last, since they look up finished unit objects by name and link their first
 * components. One running id numbers objects and components alike, and the first error ends the
 * conversion with a message naming the row or entry.
 */
#include "tools/lib/UnitTableWriter.h"

#include "battle/components/types/CompUnitEmitter.h"
#include "foundation/util/MurmurHash2.h"
#include "tools/lib/LevelFileWriter.h"

#include <json/json.h>

#include <cstring>

namespace kv {

namespace {

// Component words are raw 32-bit values, so a float is stored by its bit pattern and not
// converted: 1.0 becomes 0x3F800000.
uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// The keys under "i" and "f" are word numbers written as strings: {"f": {"3": 0.5}} sets word 3 to
// the bits of 0.5. Negative integers wrap, so -1 fills all 32 bits. "f" is read second and wins
// when both give the same word.
bool readWords(const Json::Value& kit, LevelComponentSource& component)
{
    for (const char* kind : {"i", "f"}) {
        const Json::Value& words = kit.get(kind, Json::Value());
        if (words.isNull()) {
            continue;
        }
        if (!words.isObject()) {
            return false;
        }
        for (const std::string& key : words.getMemberNames()) {
            const Json::Value& value = words[key];
            if (!value.isNumeric()) {
                return false;
            }
            const int word = std::atoi(key.c_str());
            component.words[word] = kind[0] == 'i' ? static_cast<uint32_t>(value.asInt64()) : floatBits(value.asFloat());
        }
    }
    return true;
}

// A unit emitter's "fixedLevel": its spawn record, in the flag word's top
// half, on top of the flags given (or the emitter's default, enabled).
bool readSpawnRecord(const Json::Value& kit, LevelComponentSource& component)
{
    const Json::Value& level = kit.get("fixedLevel", Json::Value());
    if (level.isNull()) {
        return true;
    }
    if (component.type != CompUnitEmitter::TYPE || !level.isInt() || level.asInt() < -128 || level.asInt() > 127) {
        return false;
    }
    // Has to run after readWords, since flags from the kit are looked up among the words already
    // stored. The default applies only when the kit gave no flag word at all.
    const auto given = component.words.find(CompUnitEmitter::EMIT_FLAGS);
    const uint32_t flags = given != component.words.end() ? given->second : CompUnitEmitter::FLAG_ENABLED;
    component.words[CompUnitEmitter::EMIT_FLAGS] = flags | CompUnitEmitter::spawnRecord(level.asInt());
    return true;
}

bool addRows(const Json::Value& table, const char* listName, const char* prefix, int limit, LevelSource& out,
             int32_t& nextId, std::string& error)
{
    const Json::Value& rows = table.get(listName, Json::Value(Json::arrayValue));
    const Json::Value& shapes = table["shapes"];
    const Json::Value& kits = table["kits"];
    for (Json::ArrayIndex r = 0; r < rows.size(); ++r) {
        const Json::Value& row = rows[r];
        const std::string where = std::string(listName) + " row " + std::to_string(r);
        if (!row.isArray() || row.size() != 6 || !row[0].isInt() || !row[1].isString() || !row[2].isNumeric() ||
            !row[3].isNumeric() || !row[4].isString() || !row[5].isInt()) {
            error = where + ": [number, shape, scale, mass, kit, levelFlags]";
            return false;
        }
        const int number = row[0].asInt();
        const Json::Value& shape = shapes.get(row[1].asString(), Json::Value());
        const Json::Value& kit = kits.get(row[4].asString(), Json::Value());
        // The limit itself is a valid number. The area must be above zero because the mass is
        // divided by it below.
        if (number < 0 || number > limit || !shape.isObject() || !shape["resource"].isString() ||
            !shape["area"].isNumeric() || shape["area"].asFloat() <= 0.0f || !kit.isArray()) {
            error = where + ": number out of range, or unknown shape or kit";
            return false;
        }
        const float scale = row[2].asFloat();
        LevelObjectSource object;
        object.id = nextId++;
        // The name is the key addJoints uses later: number 7 of the units is found as "UNIT7".
        object.name = prefix + std::to_string(number);
        object.resourceHash = f::murmurHash2(shape["resource"].asString().c_str());
        object.scale = {scale, scale, 1.0f};
        object.levelFlags = static_cast<uint16_t>(row[5].asInt());
        LevelComponentSource physical;
        physical.id = nextId++;
        physical.type = 0;
        physical.words[1] = 2; // dynamic
        // The mass spread over the scaled area, which grows with the square of the scale. A mass
        // of 6 on an area of 1.5 at scale 2 gives 6 / (1.5 * 4) = 1.
        physical.words[2] = floatBits(row[3].asFloat() / (shape["area"].asFloat() * scale * scale));
        // The physical component must stay first in the list: joints link to components[0] of both
        // units.
        object.components.push_back(physical);
        for (Json::ArrayIndex k = 0; k < kit.size(); ++k) {
            LevelComponentSource component;
            component.id = nextId++;
            component.type = kit[k].get("type", -1).asInt();
            // A missing type reads as -1 and is refused. Type 0 is refused as well, since each
            // object already has its physical component from above.
            if (component.type < 1 || component.type > 37 || !readWords(kit[k], component)) {
                error = where + ": kit " + row[4].asString() + " entry " + std::to_string(k) + " is not a component";
                return false;
            }
            if (!readSpawnRecord(kit[k], component)) {
                error = where + ": kit " + row[4].asString() + " entry " + std::to_string(k) +
                        ": fixedLevel is a unit emitter's, from -128 to 127";
                return false;
            }
            object.components.push_back(component);
        }
        out.objects.push_back(std::move(object));
    }
    return true;
}

// The first match wins. The pointer goes into the objects vector and holds only until that vector
// grows; addJoints changes objects but adds none.
LevelObjectSource* findObject(LevelSource& source, const std::string& name)
{
    for (LevelObjectSource& object : source.objects) {
        if (object.name == name) {
            return &object;
        }
    }
    return nullptr;
}

// A multi-body unit: the head's joint component links the head's physical
// component (link 0) to the part's (link 1); the part prototype stands at
// its place under the head, whose initial position the spawn measures from.
bool addJoints(const Json::Value& table, LevelSource& out, int32_t& nextId, std::string& error)
{
    const Json::Value& joints = table.get("joints", Json::Value(Json::arrayValue));
    for (Json::ArrayIndex j = 0; j < joints.size(); ++j) {
        const Json::Value& entry = joints[j];
        const std::string where = "joints entry " + std::to_string(j);
        if (!entry.isObject() || !entry["head"].isInt() || !entry["part"].isInt() || !entry["type"].isInt() ||
            !entry["at"].isArray() || entry["at"].size() != 2 || !entry["at"][0].isNumeric() ||
            !entry["at"][1].isNumeric()) {
            error = where + ": {head, part, type, at: [x, y]}";
            return false;
        }
        // Only names starting with UNIT are looked up, so items cannot be joined. All rows exist
        // by now, so head and part may stand in any order in the table.
        LevelObjectSource* head = findObject(out, "UNIT" + std::to_string(entry["head"].asInt()));
        LevelObjectSource* part = findObject(out, "UNIT" + std::to_string(entry["part"].asInt()));
        LevelComponentSource joint;
        joint.id = nextId++;
        joint.type = entry["type"].asInt();
        if (head == nullptr || part == nullptr || head == part || joint.type < 3 || joint.type > 6 ||
            !readWords(entry, joint)) {
            error = where + ": head and part are two units of the table, the type a joint (3..6)";
            return false;
        }
        // Measured from the head's position at this moment, so in a chain the entry that places a
        // unit must come before the entries that use it as head. A head at (1, 2) with at [0, -1]
        // puts the part at (1, 1).
        part->position = {head->position[0] + entry["at"][0].asFloat(), head->position[1] + entry["at"][1].asFloat(),
                          head->position[2]};
        joint.links.push_back({0, 1, head->components[0].id});
        joint.links.push_back({0, 0, part->components[0].id});
        head->components.push_back(joint);
    }
    return true;
}

} // namespace

bool UnitTableWriter::toLevelSource(const Json::Value& table, LevelSource& out, std::string& error)
{
    // Values of the wrong type make jsoncpp throw, for example a kit entry that is a number; the
    // catch turns that into an ordinary error text.
    try {
        if (!table.isObject() || !table["shapes"].isObject() || !table["kits"].isObject()) {
            error = "the table is an object with shapes and kits";
            return false;
        }
        // The result is built in place, so after a failure out may hold the rows converted so far
        // and should be used only when true is returned.
        out = LevelSource();
        out.version = table.get("version", LevelFileWriter::MAX_VERSION).asUInt();
        int32_t nextId = 1;
        // Joints come last because they need the units, and && stops at the first failing step,
        // which keeps that step's message.
        return addRows(table, "units", "UNIT", 99, out, nextId, error) &&
               addRows(table, "items", "ITEM", 15, out, nextId, error) && addJoints(table, out, nextId, error);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

} // namespace kv
