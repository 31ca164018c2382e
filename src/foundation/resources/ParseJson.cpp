/*
 * Screens text by its first byte, parses it through f::readJsonDocument, then checks the parsed
 * root for an error message carried as data.
 */
#include "foundation/resources/ParseJson.h"

#include "foundation/resources/JsonDocument.h"
#include "foundation/system/AppError.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace kv {

bool parseJson(Json::Value& value, const char* text, size_t length)
{
    value = Json::Value();
    // Leading blanks are not skipped: " {}" is not parsed and succeeds with null.
    if (text == nullptr || length == 0 || (text[0] != '[' && text[0] != '{')) {
        return true;
    }
    // jsoncpp's own nesting ceiling: definitions files nest deeper than the
    // stored files the other readers take.
    f::JsonReadOptions options;
    options.stackLimit = 1000;
    if (!f::readJsonDocument(text, length, value, options))
        return false;
    if (value.isObject()) {
        static constexpr char kKey[] = "ExceptionMessage";
        // find takes the key as begin and end pointers; sizeof counts the terminating zero, hence
        // the minus one.
        const Json::Value* message = value.find(kKey, kKey + sizeof(kKey) - 1);
        if (message != nullptr && message->isString()) {
            f::AppError::instance().addMessage(f::AppError::KindDebug, message->asCString());
            return false;
        }
    }
    return true;
}

} // namespace kv
