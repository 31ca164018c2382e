#pragma once

#include <cstddef>

namespace Json {
class Value;
}

namespace kv {

// The JSON entry of the start-up readers (component and resource
// definitions). Parses text that starts with "[" or "{" into the value; any
// other text succeeds with a null value. A syntax error (value null), or a
// root object with a string "ExceptionMessage" (reported to the error
// record), fails.
bool parseJson(Json::Value& value, const char* text, size_t length);

} // namespace kv
