#pragma once

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace kv::Online {

// Request bodies are written member by member; the caller passes comma for
// every member but the last of its object, so bodies are strict JSON.
void jsonBeginObject(std::string& out);
// The quoted key, ":" and "{".
void jsonObjectKey(std::string& out, const char* key);
void jsonString(std::string& out, const char* key, const char* value, bool comma);
void jsonInt(std::string& out, const char* key, int32_t value, bool comma);
void jsonInt64(std::string& out, const char* key, int64_t value, bool comma);
void jsonEndObjectComma(std::string& out);
void jsonEndObject(std::string& out);
// text escaped for a JSON string (without the quotes). Bytes that are not
// UTF-8 are written as U+FFFD; the code point 0 ends the text.
void jsonEscape(std::string& out, const char* text);

// Letters and digits kept, space as "+", "-._~" kept, every other byte as
// "%" and two lower-case hexadecimal digits.
std::string urlEncode(const char* text);

// Reads a reply body. An empty body, or one whose first byte does not open
// an object or an array, counts as read and leaves value null. False when
// the JSON does not parse (or nests deeper than depthLimit, at most 64: a
// reply of a known flat shape gives its own), or when the root carries an
// "ExceptionMessage" text (which goes to the error report).
bool parseJsonResponse(const uint8_t* body, int32_t size, Json::Value& value, int32_t depthLimit = 64);

// The deepest nesting of objects and arrays in a JSON text (brackets inside
// strings do not count), read no further than past limit.
int32_t jsonNestingDepth(const uint8_t* text, size_t size, int32_t limit);

// Typed reads with defaults: a missing member or one of another type gives
// the default; numbers outside the type's range give it too.
int32_t jsonReadInt(const Json::Value& object, const char* key, int32_t fallback);
int64_t jsonReadInt64(const Json::Value& object, const char* key, int64_t fallback);
float jsonReadFloat(const Json::Value& object, const char* key, float fallback);
std::string jsonReadString(const Json::Value& object, const char* key, const char* fallback = "");
// The member, or a null value when object is not an object or lacks it.
const Json::Value& jsonMember(const Json::Value& object, const char* key);

// The common header of every reply.
struct ReplyHeader {
    int32_t status = 1;
    int32_t code = 0;
    std::string message;
};

// Reads the header of a reply object and keeps its "Time" as the server
// time and the clock offset (local now - server time).
ReplyHeader readReplyHeader(const Json::Value& reply);

// Unix seconds of this device; tests may replace the clock.
int64_t webNow();
void setWebClock(int64_t (*clock)());

int64_t serverTime();
int64_t serverClockOffset();

} // namespace kv::Online
