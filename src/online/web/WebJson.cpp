/*
 * Builds request bodies by appending text to the caller's string, and reads replies into a JsonCpp
 * tree through typed getters that fall back to a default. A reply is taken in by
 * parseJsonResponse; readReplyHeader then pulls out its status and, when the reply carries a
 * usable time, refreshes the server time and clock offset. Those two values are shared state, read
 * back through the accessors at the end.
 */
#include "online/web/WebJson.h"

#include <algorithm>

#include "foundation/system/AppError.h"
#include "foundation/system/Debugger.h"
#include "foundation/text/String.h"

#include <json/json.h>
#include <utf8.h>

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>

namespace kv::Online {

namespace {

int64_t g_webServerTime = 0;
int64_t g_webServerClockOffset = 0;
int64_t (*g_webClock)() = nullptr;

// Deeper replies than this are refused as unreadable: none of ours nests
// beyond a handful of levels.
constexpr int kWebJsonDepthLimit = 64;

void webJsonAppendQuoted(std::string& out, const char* text) {
    out += '"';
    jsonEscape(out, text);
    out += '"';
}

void webJsonAppendKey(std::string& out, const char* key) {
    webJsonAppendQuoted(out, key);
    out += ':';
}

} // namespace

void jsonBeginObject(std::string& out) {
    out += '{';
}

void jsonObjectKey(std::string& out, const char* key) {
    webJsonAppendKey(out, key);
    out += '{';
}

// A null value is written as an empty string, not as a JSON null, because jsonEscape adds nothing
// for it.
void jsonString(std::string& out, const char* key, const char* value, bool comma) {
    webJsonAppendKey(out, key);
    webJsonAppendQuoted(out, value);
    if (comma) {
        out += ',';
    }
}

void jsonInt(std::string& out, const char* key, int32_t value, bool comma) {
    webJsonAppendKey(out, key);
    out += std::to_string(value);
    if (comma) {
        out += ',';
    }
}

void jsonInt64(std::string& out, const char* key, int64_t value, bool comma) {
    webJsonAppendKey(out, key);
    out += std::to_string(value);
    if (comma) {
        out += ',';
    }
}

void jsonEndObjectComma(std::string& out) {
    out += "},";
}

void jsonEndObject(std::string& out) {
    out += '}';
}

void jsonEscape(std::string& out, const char* text) {
    if (text == nullptr) {
        return;
    }
    const char* it = text;
    const char* end = text + std::char_traits<char>::length(text);
    while (it < end) {
        uint32_t cp = 0;
        const char* start = it;
        // On success validate_next moves it past the whole character, so start to it spans the
        // bytes copied below; on failure it stays put. A cut-off pair E2 82 at the end of text
        // yields two replacement characters, one for each byte.
        const utf8::internal::utf_error status = utf8::internal::validate_next(it, end, cp);
        if (status != utf8::internal::UTF8_OK) {
            // Not UTF-8: one replacement character per bad byte.
            it = start + 1;
            out += "\xEF\xBF\xBD";
            continue;
        }
        switch (cp) {
        case 0: return;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case 8: out += "\\b"; break;
        case 9: out += "\\t"; break;
        case 10: out += "\\n"; break;
        case 12: out += "\\f"; break;
        case 13: out += "\\r"; break;
        default:
            if (cp < 32) {
                char hex[8];
                std::snprintf(hex, sizeof(hex), "\\u%04x", static_cast<unsigned>(cp));
                out += hex;
            } else {
                out.append(start, it);
            }
            break;
        }
    }
}

std::string urlEncode(const char* text) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    static const char kHex[] = "0123456789abcdef";
    for (const char* p = text; *p != 0; ++p) {
        // Where char is signed, bytes from 0x80 up would otherwise be negative and index kHex out
        // of bounds. Byte 0xE9 gives %e9, so a multi-byte character is encoded byte by byte.
        const auto c = static_cast<unsigned char>(*p);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Counts brackets without checking that they match, so it needs no recursion and accepts broken
// text. For {"a":[1]} the result is 2; with limit 1 the scan stops after the "[" and still returns
// 2, one past the limit.
int32_t jsonNestingDepth(const uint8_t* text, size_t size, int32_t limit) {
    int32_t depth = 0;
    int32_t deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < size && deepest <= limit; ++i) {
        const uint8_t c = text[i];
        if (inString) {
            // The byte after a backslash is skipped, so an escaped quote does not end the string.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

bool parseJsonResponse(const uint8_t* body, int32_t size, Json::Value& value, int32_t depthLimit) {
    value = Json::Value();
    if (body == nullptr || size <= 0) {
        return true;
    }
    // Setting bit 0x20 turns "[" (0x5B) into "{" (0x7B), so one test accepts both. A body that
    // starts with white space fails it and counts as read, with value null.
    if ((body[0] | 0x20) != '{') {
        return true;
    }
    // A shape known to be flat is refused past its depth before the reader
    // recurses into it.
    if (depthLimit < kWebJsonDepthLimit &&
        jsonNestingDepth(body, static_cast<size_t>(size), depthLimit) > depthLimit) {
        return false;
    }
    // One reader per thread: building one costs more than reading a reply.
    thread_local std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        builder["stackLimit"] = kWebJsonDepthLimit;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    std::string errors;
    const char* begin = reinterpret_cast<const char*>(body);
    bool ok = false;
    try {
        ok = reader->parse(begin, begin + size, &value, &errors);
    } catch (const std::exception&) {
        ok = false;  // the depth limit is reported by throwing
    }
    if (!ok) {
        value = Json::Value();
        return false;
    }
    if (value.isObject()) {
        // Since value is not const, operator[] adds a null member when the key is missing, so
        // objects parsed here carry it afterwards. When the text is present the tree stays filled
        // although the result is false.
        const Json::Value& exception = value["ExceptionMessage"];
        if (exception.isString()) {
            f::reportErrorDetail("web API exception", exception.asCString());
            return false;
        }
    }
    return true;
}

// The returned reference points into object or to the shared null, so it must not outlive object.
// Using find leaves the tree unchanged on a missing key.
const Json::Value& jsonMember(const Json::Value& object, const char* key) {
    static const Json::Value kNull;
    if (!object.isObject()) {
        return kNull;
    }
    const Json::Value* member = object.find(key, key + std::char_traits<char>::length(key));
    return member != nullptr ? *member : kNull;
}

int32_t jsonReadInt(const Json::Value& object, const char* key, int32_t fallback) {
    const Json::Value& v = jsonMember(object, key);
    if (v.isInt()) {
        return v.asInt();
    }
    // Fractions within range are cut toward zero: 3.7 reads as 3, while 3e9 gives the fallback.
    // The isDouble test keeps out booleans and null, which isConvertibleTo would accept.
    if (v.isDouble() && v.isConvertibleTo(Json::intValue)) {
        return v.asInt();
    }
    return fallback;
}

int64_t jsonReadInt64(const Json::Value& object, const char* key, int64_t fallback) {
    const Json::Value& v = jsonMember(object, key);
    if (v.isInt64()) {
        return v.asInt64();
    }
    // The bounds lie just inside the 64-bit range, so the cast cannot overflow; NaN fails both
    // comparisons.
    if (v.isDouble() && v.asDouble() >= -9.2e18 && v.asDouble() <= 9.2e18) {
        return static_cast<int64_t>(v.asDouble());
    }
    return fallback;
}

float jsonReadFloat(const Json::Value& object, const char* key, float fallback) {
    const Json::Value& v = jsonMember(object, key);
    if (v.isNumeric() && !v.isBool()) {
        const double d = v.asDouble();
        if (d >= -3.0e38 && d <= 3.0e38) {
            return static_cast<float>(d);
        }
    }
    return fallback;
}

std::string jsonReadString(const Json::Value& object, const char* key, const char* fallback) {
    const Json::Value& v = jsonMember(object, key);
    if (v.isString()) {
        return v.asString();
    }
    return fallback != nullptr ? fallback : "";
}

ReplyHeader readReplyHeader(const Json::Value& reply) {
    ReplyHeader header;
    // The default of 1 makes a reply without a status count as refused, including the null value
    // left by an empty body.
    header.status = jsonReadInt(reply, "Status", 1);
    header.code = jsonReadInt(reply, "Code", 0);
    header.message = jsonReadString(reply, "Message");
    // A reply without a time says nothing of the server's clock. One whose
    // time is 0 or does not fit the 32-bit clock would make every timer
    // read against it decades off: the last good reading stays.
    if (!jsonMember(reply, "Time").isNull()) {
        const int64_t time = jsonReadInt64(reply, "Time", 0);
        if (time > 0 && time <= std::numeric_limits<int32_t>::max()) {
            g_webServerTime = time;
            // With the device at 1005 and the server at 1000 the offset is 5; adding it to a
            // server time gives the local one.
            g_webServerClockOffset = webNow() - time;
        } else {
            Debugger::warning(String::format("web reply: server time %lld ignored", static_cast<long long>(time)));
        }
    }
    return header;
}

int64_t webNow() {
    return g_webClock != nullptr ? g_webClock() : static_cast<int64_t>(std::time(nullptr));
}

void setWebClock(int64_t (*clock)()) {
    g_webClock = clock;
}

// The time in the last accepted reply, which does not run on between replies; 0 until the first
// one. A running estimate is webNow() minus serverClockOffset().
int64_t serverTime() {
    return g_webServerTime;
}

int64_t serverClockOffset() {
    return g_webServerClockOffset;
}

} // namespace kv::Online
