#pragma once

// Helpers of the fuzz targets for logic records that travel both as wire
// bytes and as logic JSON: the encoded forms as plain strings, so that two
// rounds can be compared.

#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"
#include "codec/ByteStream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fuzzforms {

inline void check(bool ok)
{
    if (!ok) {
        __builtin_trap();
    }
}

inline String textOf(const char* bytes, int32_t length)
{
    return String(bytes, length, String::countCodePoints(bytes, length));
}

// The wire form of a record with encode(ChecksumEncoder&).
template <class Record>
std::string wireOf(const Record& record)
{
    ByteStream out(16);
    record.encode(out);
    return std::string(reinterpret_cast<const char*>(out.getByteArray()), static_cast<size_t>(out.getOffset()));
}

inline std::string jsonOf(const LogicJSONObject& object)
{
    StringBuilder text;
    object.writeToString(text);
    return std::string(text.getBytes(), static_cast<size_t>(text.getByteLength()));
}

// The saved JSON text of a record with saveToJSON(LogicJSONObject*).
template <class Record>
std::string savedJsonOf(const Record& record)
{
    LogicJSONObject object;
    record.saveToJSON(&object);
    return jsonOf(object);
}

// The saved JSON text of a fresh record set up by start, the record then
// destructed: what every input's record must still save when refused.
template <class Record, class Start>
std::string savedJsonOfFresh(Start start)
{
    Record first;
    start(first);
    const std::string saved = savedJsonOf(first);
    first.destruct();
    return saved;
}

inline std::unique_ptr<LogicJSONObject> parseObject(const char* bytes, size_t length)
{
    return std::unique_ptr<LogicJSONObject>(LogicJSONParser::parseObject(textOf(bytes, static_cast<int32_t>(length))));
}

// Decodes wire bytes into record; true when they read without an error.
template <class Record>
bool decodeWire(Record& record, const std::string& bytes)
{
    ByteStream in(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    record.decode(in);
    return !in.hasReadError();
}

} // namespace fuzzforms
