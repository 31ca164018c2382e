/*
 * Finds a country's English name from a locale in two independent steps: cutting a two-letter code
 * out of the locale name, and looking that code up in a JSON table. The lookup compares exactly,
 * so it relies on the upper-case form the first step produces. Failures come back as "Unknown"
 * plus an error text, not as exceptions of its own.
 */
#include "platform/analytics/AnalyticsCountry.h"

#include "foundation/resources/JsonDocument.h"

#include <json/json.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kv {

// Takes what lies between the first underscore and a dot or at sign, and accepts exactly two ASCII
// letters: "de_at" gives "AT", "es_419" gives an empty text.
std::string analyticsLocaleTerritory(std::string_view locale)
{
    const size_t underscore = locale.find('_');
    if (underscore == std::string_view::npos) {
        return std::string();
    }
    std::string_view rest = locale.substr(underscore + 1);
    const size_t end = rest.find_first_of(".@");
    if (end != std::string_view::npos) {
        rest = rest.substr(0, end);
    }
    if (rest.size() != 2) {
        return std::string();
    }
    std::string code;
    for (const char c : rest) {
        if (c >= 'a' && c <= 'z') {
            code.push_back(static_cast<char>(c - 'a' + 'A'));
        } else if (c >= 'A' && c <= 'Z') {
            code.push_back(c);
        } else {
            return std::string();
        }
    }
    return code;
}

// A variable that is set but empty is passed over like an unset one.
std::string analyticsProcessLocale()
{
    for (const char* name : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return value;
        }
    }
    return std::string();
}

namespace {
const char kUnknownCountry[] = "Unknown";
} // namespace

std::string analyticsCountryName(const std::string& code, const std::string& tablePath, std::string& error)
{
    error.clear();
    if (code.empty()) {
        return kUnknownCountry;
    }
    std::ifstream in(tablePath, std::ios::binary);
    if (!in) {
        error = tablePath + ": cannot open";
        return kUnknownCountry;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string name = analyticsCountryNameFromTable(code, text.str(), error);
    // The lookup clears error first, so a text here is its own complaint; the path is added
    // because it sees the contents alone.
    if (!error.empty()) {
        error = tablePath + ": " + error;
    }
    return name;
}

std::string analyticsCountryNameFromTable(const std::string& code, std::string_view table, std::string& error)
{
    error.clear();
    if (code.empty()) {
        return kUnknownCountry;
    }
    // Through the guarded reader like every stored file: nesting past its
    // limit is a refusal, never an exception that ends the process.
    Json::Value root;
    if (!f::readJsonDocument(table.data(), table.size(), root) || !root.isObject()) {
        error = "not a country table";
        return kUnknownCountry;
    }
    // Indexing by name needs an object, hence the check above. A missing key yields a null value,
    // which fails the array test.
    const Json::Value& list = root["3166-1"];
    if (!list.isArray()) {
        error = "no \"3166-1\" list";
        return kUnknownCountry;
    }
    // Damaged entries are skipped rather than refused, and a matching entry without a usable name
    // lets the search go on. A code that is not found gives "Unknown" with error left empty.
    for (const Json::Value& entry : list) {
        if (!entry.isObject()) {
            continue;
        }
        const Json::Value& alpha2 = entry["alpha_2"];
        if (!alpha2.isString() || alpha2.asString() != code) {
            continue;
        }
        // The everyday name where the table has one ("Taiwan", "Bolivia").
        const Json::Value& common = entry["common_name"];
        if (common.isString() && !common.asString().empty()) {
            return common.asString();
        }
        const Json::Value& name = entry["name"];
        if (name.isString() && !name.asString().empty()) {
            return name.asString();
        }
    }
    return kUnknownCountry;
}

} // namespace kv
