#include "foundation/resources/ParseJson.h"

#include "foundation/system/AppError.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace kv {

bool parseJson(Json::Value& value, const char* text, int32_t length)
{
    value = Json::Value();
    if (text == nullptr || length <= 0) {
        return false;
    }
    int32_t first = 0;
    while (first < length && (text[first] == ' ' || text[first] == '\t' || text[first] == '\r' || text[first] == '\n')) {
        ++first;
    }
    if (first == length || (text[first] != '{' && text[first] != '[')) {
        return false;
    }
    Json::CharReaderBuilder builder;
    std::string errors;
    bool parsed = false;
    try {
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        parsed = reader->parse(text + first, text + length, &value, &errors);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed) {
        value = Json::Value();
        return false;
    }
    if (value.isObject()) {
        const Json::Value& message = value.get("ExceptionMessage", Json::Value());
        if (message.isString()) {
            f::AppError::instance().addMessage(f::AppError::KindDebug, message.asCString());
            value = Json::Value();
            return false;
        }
    }
    return true;
}

} // namespace kv
