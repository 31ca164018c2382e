/*
 * Turns a JSON description of components into a table of groups, components, their parameters and
 * their links. Loading works on a local table and moves it over the old one as its last step,
 * which is how a failed load leaves the old contents alone. Groups are filled first because
 * components and link targets look their group names up in that same new table. Absent or
 * wrong-typed fields fall back to defaults, while bad indices and too many groups end the load.
 */
#include "battle/files/ComponentDefs.h"

#include "foundation/resources/ParseJson.h"
#include "foundation/system/AppError.h"

#include <json/json.h>

namespace kv {

namespace {

// Readers that take a default for an absent or wrong-typed value instead of throwing.
int32_t intOf(const Json::Value& v, const char* key, int32_t otherwise)
{
    // JsonCpp raises an error when a key is looked up in a number, string or array, so anything
    // but an object reads as null here and ends in the default.
    const Json::Value& x = v.isObject() ? v[key] : Json::Value::nullSingleton();
    // true and 1 mean the same in the file, as do false and 0. A fractional number such as 2.5 is
    // not an int and gives the default.
    if (x.isBool()) {
        return x.asBool() ? 1 : 0;
    }
    return x.isInt() ? x.asInt() : otherwise;
}

float floatOf(const Json::Value& v, const char* key)
{
    const Json::Value& x = v.isObject() ? v[key] : Json::Value::nullSingleton();
    return x.isNumeric() ? x.asFloat() : 0.0f;
}

std::string stringOf(const Json::Value& v, const char* key, const char* otherwise)
{
    const Json::Value& x = v.isObject() ? v[key] : Json::Value::nullSingleton();
    return x.isString() ? x.asString() : std::string(otherwise);
}

const Json::Value& arrayOf(const Json::Value& v, const char* key)
{
    // The result is a reference, so the empty array has to outlive the call. A found array belongs
    // to the parsed document and lives as long as that does.
    static const Json::Value empty(Json::arrayValue);
    if (!v.isObject()) {
        return empty;
    }
    const Json::Value& x = v[key];
    return x.isArray() ? x : empty;
}

std::unique_ptr<ComponentValue> makeValue(const Json::Value& p, int kind)
{
    // Check boxes and unknown kinds get no value object, so users of a property must expect a null
    // value.
    if (kind != ComponentValue::BITMASK && kind != ComponentValue::FLOAT && kind != ComponentValue::LIST) {
        return nullptr;
    }
    auto value = std::make_unique<ComponentValue>();
    value->kind = kind;
    value->name = stringOf(p, "Name", "Unknown");
    value->index = intOf(p, "Idx", 0);
    if (kind == ComponentValue::FLOAT) {
        value->minimum = floatOf(p, "Min");
        value->maximum = floatOf(p, "Max");
        value->step = floatOf(p, "Step");
        value->defaultValue = floatOf(p, "Default");
        value->uiFactor = floatOf(p, "UiFactor");
        return value;
    }
    if (kind == ComponentValue::LIST) {
        value->defaultIndex = intOf(p, "Default", 0);
    }
    for (const Json::Value& o : arrayOf(p, "Options")) {
        ComponentValue::Option option;
        option.name = stringOf(o, "Name", "Unknown");
        option.index = intOf(o, "Idx", 0);
        // "Default" depends on the kind: a LIST holds one default index for the whole property, a
        // BITMASK has an on/off default in each option.
        option.defaultOn = kind == ComponentValue::BITMASK && intOf(o, "Default", 0) != 0;
        value->options.push_back(option);
    }
    return value;
}

} // namespace

int parsePropertyKind(const std::string& type)
{
    if (type == "BITMASK") {
        return ComponentValue::BITMASK;
    }
    if (type == "FLOAT") {
        return ComponentValue::FLOAT;
    }
    if (type == "LIST") {
        return ComponentValue::LIST;
    }
    if (type == "CHECKBOX") {
        return ComponentValue::CHECKBOX;
    }
    return ComponentValue::OTHER;
}

int ComponentDefs::findGroup(const std::string& name, bool* found) const
{
    for (int i = 0; i < MAX_GROUPS; ++i) {
        if (m_groups[i] == name) {
            if (found != nullptr) {
                *found = true;
            }
            return i;
        }
    }
    if (found != nullptr) {
        *found = false;
    }
    return 1;
}

int ComponentDefs::load(const char* text, size_t length)
{
    Json::Value root;
    if (!parseJson(root, text, length)) {
        return NOT_JSON;
    }
    if (root.isNull()) {
        return LOADED;  // not JSON text at all: nothing to load, as the original loader counts it
    }
    const Json::Value& groups = arrayOf(root, "Groups");
    // Checked before the copy because the group names go into a fixed array of MAX_GROUPS strings.
    if (groups.size() > static_cast<Json::ArrayIndex>(MAX_GROUPS)) {
        return TOO_MANY_GROUPS;
    }
    ComponentDefs next;
    for (Json::ArrayIndex i = 0; i < groups.size(); ++i) {
        // An entry that is not a string still takes its slot, with an empty name, so the groups
        // after it keep their index.
        next.m_groups[i] = groups[i].isString() ? groups[i].asString() : std::string();
    }
    const Json::Value& list = arrayOf(root, "Components");
    // Entries are placed by their own "Idx", not by file order: with three components the valid
    // values are 0 to 2. A repeated index overwrites the earlier entry, and an index nobody uses
    // keeps a default definition.
    next.m_components.resize(list.size());
    for (const Json::Value& entry : list) {
        const int32_t idx = intOf(entry, "Idx", 0);
        if (idx < 0 || idx >= static_cast<int32_t>(list.size())) {
            return BAD_INDEX;
        }
        ComponentDef& def = next.m_components[static_cast<size_t>(idx)];
        def.name = stringOf(entry, "Name", "Unknown");
        def.group = next.findGroup(stringOf(entry, "Group", "Unknown"));
        def.flags = intOf(entry, "IsSingleInstance", 0) != 0 ? 1u : 0u;
        const Json::Value& data = arrayOf(entry, "Data");
        // When an index repeats, resizing alone would keep parameters of the earlier entry, so
        // they are dropped first.
        def.parameters.clear();
        def.parameters.resize(data.size());
        for (const Json::Value& p : data) {
            const int32_t pidx = intOf(p, "Idx", 0);
            if (pidx < 0 || pidx >= static_cast<int32_t>(data.size())) {
                return BAD_INDEX;
            }
            ComponentPropertyDef& property = def.parameters[static_cast<size_t>(pidx)];
            property.value = makeValue(p, parsePropertyKind(stringOf(p, "Type", "Unknown")));
            // Absent means modifiable here, unlike the other flags, which default to off.
            property.flags = intOf(p, "CanModify", 1) != 0 ? 1u : 0u;
        }
        def.links.clear();
        for (const Json::Value& l : arrayOf(entry, "Links")) {
            ComponentLinkDef link;
            link.name = stringOf(l, "Name", "Unknown");
            link.isMultiple = static_cast<uint8_t>(intOf(l, "IsMultiple", 0) != 0);
            link.type = static_cast<uint8_t>(intOf(l, "Type", 0));
            link.index = intOf(l, "Idx", 0);
            for (const Json::Value& t : arrayOf(l, "Targets")) {
                const std::string target = t.isString() ? t.asString() : std::string();
                // One bit for each group, gathered over the targets: group index 3 adds 0x8, "All"
                // sets every bit, and a name that matches no group adds 0x2 because findGroup
                // answers 1.
                link.targetMask |= target == "All" ? 0xFFFFFFFFu : (1u << next.findGroup(target));
            }
            def.links.push_back(link);
        }
    }
    *this = std::move(next);
    return LOADED;
}

ComponentDefs& componentDefs()
{
    static ComponentDefs table;
    return table;
}

int loadComponentDefs(const char* text, size_t length)
{
    return componentDefs().load(text, length);
}

} // namespace kv
