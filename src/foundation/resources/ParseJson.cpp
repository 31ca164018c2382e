#include "foundation/resources/ParseJson.h"

#include "foundation/system/AppError.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace kv {

bool parseJson(Json::Value& value, const char* text, size_t length)
{
    value = Json::Value();
    if (text == nullptr || length == 0 || (text[0] != '[' && text[0] != '{')) {
        return true;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::string errors;
    bool parsed = false;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        parsed = reader->parse(text, text + length, &value, &errors);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed) {
        value = Json::Value();
        return false;
    }
    if (value.isObject()) {
        static constexpr char kKey[] = "ExceptionMessage";
        const Json::Value* message = value.find(kKey, kKey + sizeof(kKey) - 1);
        if (message != nullptr && message->isString()) {
            f::AppError::instance().addMessage(f::AppError::KindDebug, message->asCString());
            return false;
        }
    }
    return true;
}

} // namespace kv
