/*
 * Reads and writes plain values in JSON objects so that callers need not handle missing nodes
 * themselves. The keyed readers fall back to a default, false or zero when the object is null or
 * the lookup gives null, and the keyed writers do nothing on a null object. A LogicLong is stored
 * as two numbers, under the key with "_hi" and "_lo" added. Whole arrays are built from the
 * single-element helpers or directly from number nodes.
 */
#include "foundation/data/json/LogicJSONHelper.h"

#include "foundation/system/Debugger.h"
#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONBoolean.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONString.h"
#include "foundation/util/LogicLong.h"
#include "foundation/text/String.h"

int32_t LogicJSONHelper::getInt(const LogicJSONObject* object, const String& key, int32_t defaultValue) {
    if (object == nullptr) return defaultValue;
    const LogicJSONNumber* number = object->getJSONNumber(key);
    return number != nullptr ? number->getIntValue() : defaultValue;
}

bool LogicJSONHelper::getBool(const LogicJSONObject* object, const String& key) {
    if (object == nullptr) return false;
    const LogicJSONBoolean* value = object->getJSONBoolean(key);
    return value != nullptr && value->getValue();
}

String LogicJSONHelper::getString(const LogicJSONObject* object, const String& key, const String& defaultValue) {
    if (object == nullptr) return defaultValue;
    const LogicJSONString* value = object->getJSONString(key);
    // Either the node or the string inside it can be absent, and both cases give the default.
    if (value == nullptr || value->getStringValue() == nullptr) return defaultValue;
    return *value->getStringValue();
}

void LogicJSONHelper::getLogicLong(const LogicJSONObject* object, const String& key, LogicLong* out) {
    if (!checkOut(out, "pLogicLongOut need to be allocated!")) return;
    // For the key "id" the halves come from "id_hi" and "id_lo". A missing half reads as 0, so
    // hasLogicLong is needed to tell an absent id from a zero one.
    out->higherInt = getInt(object, String(key, "_hi"), 0);
    out->lowerInt = getInt(object, String(key, "_lo"), 0);
}

LogicLong* LogicJSONHelper::getLogicLong(const LogicJSONObject* object, const String& key) {
    // The caller owns the result, which is returned even for a null object, with both halves 0.
    auto* id = new LogicLong();
    getLogicLong(object, key, id);
    return id;
}

bool LogicJSONHelper::hasLogicLong(const LogicJSONObject* object, const String& key) {
    if (object == nullptr) return false;
    return object->getJSONNumber(String(key, "_hi")) != nullptr && object->getJSONNumber(String(key, "_lo")) != nullptr;
}

int32_t LogicJSONHelper::readIntArray(const LogicJSONObject* object, const String& key, int32_t* buffer,
                                      int32_t count) {
    if (buffer == nullptr) return 0;
    const LogicJSONArray* array = arrayAt(object, key);
    if (array == nullptr) return 0;
    const int32_t size = array->size();
    // With room for 5 and an array of 3, three values are written, 3 is returned and the rest of
    // the buffer keeps its content. A negative count skips the loop and is returned as 0.
    const int32_t n = count < size ? count : size;
    for (int32_t i = 0; i < n; ++i) buffer[i] = intAt(array, i);
    return n < 0 ? 0 : n;
}

void LogicJSONHelper::putInt(LogicJSONObject* object, const String& key, int32_t value) {
    // The check comes before the allocation, since without an object nothing would take the new
    // node.
    if (object != nullptr) object->put(key, new LogicJSONNumber(value));
}

void LogicJSONHelper::putBool(LogicJSONObject* object, const String& key, bool value) {
    if (object != nullptr) object->put(key, new LogicJSONBoolean(value));
}

void LogicJSONHelper::putLogicLong(LogicJSONObject* object, const String& key, const LogicLong& id) {
    putInt(object, String(key, "_hi"), id.higherInt);
    putInt(object, String(key, "_lo"), id.lowerInt);
}

void LogicJSONHelper::writeIntArray(LogicJSONObject* object, const String& key, const int32_t* values,
                                    int32_t count) {
    // An empty list writes nothing, not even the key; readIntArray returns 0 for a missing array
    // just as for an empty one.
    if (values == nullptr || count < 1) return;
    LogicJSONArray* array = putArray(object, key, count);
    if (array == nullptr) return;
    for (int32_t i = 0; i < count; ++i) array->add(new LogicJSONNumber(values[i]));
}

LogicJSONArray* LogicJSONHelper::arrayAt(const LogicJSONObject* object, const String& key) {
    return object != nullptr ? object->getJSONArray(key) : nullptr;
}

int32_t LogicJSONHelper::sizeOf(const LogicJSONArray* array) {
    return array->size();
}

int32_t LogicJSONHelper::intAt(const LogicJSONArray* array, int32_t index) {
    // get gives null for an index out of range, so that case also ends in the warning and 0. The
    // array itself must not be null.
    const LogicJSONNode* node = array->get(index);
    if (node != nullptr && node->getJSONNodeType() == LogicJSONNode::JSON_NODE_TYPE_NUMBER) {
        return static_cast<const LogicJSONNumber*>(node)->getIntValue();
    }
    Debugger::warning("readIntArray json: array contains objects other than numbers!");
    return 0;
}

bool LogicJSONHelper::boolAt(const LogicJSONArray* array, int32_t index) {
    const LogicJSONNode* node = array->get(index);
    if (node != nullptr && node->getJSONNodeType() == LogicJSONNode::JSON_NODE_TYPE_BOOLEAN) {
        return static_cast<const LogicJSONBoolean*>(node)->getValue();
    }
    Debugger::warning("readBoolArray json: array contains objects other than booleans!");
    return false;
}

bool LogicJSONHelper::checkOut(const void* out, const char* message) {
    Debugger::doAssert(out != nullptr, message);
    // Returning the result as well lets the caller skip its writes even if the assertion lets
    // execution go on.
    return out != nullptr;
}

void LogicJSONHelper::reportMissing(const String& key) {
    Debugger::error(String("LogicJSONHelper failed to find: ", key));
}

LogicJSONArray* LogicJSONHelper::putArray(LogicJSONObject* object, const String& key, int32_t count) {
    if (object == nullptr) return nullptr;
    auto* array = new LogicJSONArray(count);
    // writeIntArray adds its elements after this call, so it relies on the object holding this
    // same array.
    object->put(key, array);
    return array;
}

void LogicJSONHelper::addInt(LogicJSONArray* array, int32_t value) {
    // The array is used unchecked, so a null from putArray must be caught first, as writeIntArray
    // does.
    array->add(new LogicJSONNumber(value));
}

void LogicJSONHelper::addBool(LogicJSONArray* array, bool value) {
    array->add(new LogicJSONBoolean(value));
}
