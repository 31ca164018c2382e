#pragma once

#include <cstdint>

namespace Json {
class Value;
}

namespace kv {

// The JSON entry of the start-up readers (component definitions, resource
// definitions). False, with the value left null, for a text that is not a
// JSON object or array (after leading blanks), a syntax error, or a root
// object carrying a string "ExceptionMessage" (reported to the error record).
bool parseJson(Json::Value& value, const char* text, int32_t length);

} // namespace kv
