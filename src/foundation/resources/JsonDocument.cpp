/*
 * Runs one jsoncpp parse per call and turns both a false return and a thrown exception into the
 * same refusal: false, a null root and a text for the caller.
 */
#include "foundation/resources/JsonDocument.h"

#include <json/json.h>

#include <exception>
#include <memory>

namespace f {

bool readJsonDocument(const char* bytes, size_t length, Json::Value& root, const JsonReadOptions& options,
                      std::string* errors) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = options.allowComments;
    builder["failIfExtra"] = options.failIfExtra;
    builder["rejectDupKeys"] = options.rejectDupKeys;
    builder["stackLimit"] = options.stackLimit;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* begin = bytes ? bytes : "";
    const char* end = begin + (bytes ? length : 0);
    std::string text;
    bool parsed = false;
    try {
        parsed = reader->parse(begin, end, &root, &text);
    } catch (const std::exception& e) {
        text = e.what();
    }
    // A parse that fails midway can leave root partly filled, so it is replaced with null.
    if (!parsed)
        root = Json::Value();
    if (errors)
        *errors = text;
    return parsed;
}

}  // namespace f
