#pragma once

#include <cstdint>

class String;
class LogicLong;
class LogicJSONArray;
class LogicJSONObject;

// Typed values under keys of a JSON object. A missing key (or a null object)
// reads as the default and is not an error.
//
// The list overloads work with the logic layer's growable lists: IntList and
// BoolList need ensureCapacity(n), add(value), size() and get(index).
class LogicJSONHelper {
public:
    static int32_t getInt(const LogicJSONObject* object, const String& key, int32_t defaultValue);
    static bool getBool(const LogicJSONObject* object, const String& key);
    static String getString(const LogicJSONObject* object, const String& key, const String& defaultValue);

    // key + "_hi" and key + "_lo"; a missing half reads 0.
    static void getLogicLong(const LogicJSONObject* object, const String& key, LogicLong* out);
    // New LogicLong owned by the caller.
    static LogicLong* getLogicLong(const LogicJSONObject* object, const String& key);
    static bool hasLogicLong(const LogicJSONObject* object, const String& key);

    // Fills buffer with the first min(count, array size) values; returns how many.
    static int32_t readIntArray(const LogicJSONObject* object, const String& key, int32_t* buffer, int32_t count);

    template <class IntList>
    static void readIntArray(const LogicJSONObject* object, const String& key, IntList* out);
    // New list owned by the caller; empty when the key holds no array.
    template <class IntList>
    static IntList* readIntArray(const LogicJSONObject* object, const String& key);
    // reportMissing reports an error when the key holds no array.
    template <class BoolList>
    static void readBoolArray(const LogicJSONObject* object, const String& key, BoolList* out, bool reportMissingArray);

    static void putInt(LogicJSONObject* object, const String& key, int32_t value);
    static void putBool(LogicJSONObject* object, const String& key, bool value);
    static void putLogicLong(LogicJSONObject* object, const String& key, const LogicLong& id);

    // Nothing for null values or a count below 1.
    static void writeIntArray(LogicJSONObject* object, const String& key, const int32_t* values, int32_t count);
    // Nothing for a null or empty list.
    template <class IntList>
    static void writeIntArray(LogicJSONObject* object, const String& key, const IntList* list);
    template <class BoolList>
    static void writeBoolArray(LogicJSONObject* object, const String& key, const BoolList* list);

private:
    // The array under key (a warning when the key holds another type), or null.
    static LogicJSONArray* arrayAt(const LogicJSONObject* object, const String& key);
    static int32_t sizeOf(const LogicJSONArray* array);
    // Element values; a wrong element reads 0 or false with a warning.
    static int32_t intAt(const LogicJSONArray* array, int32_t index);
    static bool boolAt(const LogicJSONArray* array, int32_t index);
    static bool checkOut(const void* out, const char* message);
    static void reportMissing(const String& key);
    // Puts a new array with room for count values under key and returns it.
    static LogicJSONArray* putArray(LogicJSONObject* object, const String& key, int32_t count);
    static void addInt(LogicJSONArray* array, int32_t value);
    static void addBool(LogicJSONArray* array, bool value);
};

template <class IntList>
void LogicJSONHelper::readIntArray(const LogicJSONObject* object, const String& key, IntList* out) {
    if (!checkOut(out, "pArrayOut need to be allocated!")) return;
    const LogicJSONArray* array = arrayAt(object, key);
    if (array == nullptr) return;
    const int32_t n = sizeOf(array);
    out->ensureCapacity(n);
    for (int32_t i = 0; i < n; ++i) out->add(intAt(array, i));
}

template <class IntList>
IntList* LogicJSONHelper::readIntArray(const LogicJSONObject* object, const String& key) {
    auto* list = new IntList();
    readIntArray(object, key, list);
    return list;
}

template <class BoolList>
void LogicJSONHelper::readBoolArray(const LogicJSONObject* object, const String& key, BoolList* out,
                                    bool reportMissingArray) {
    if (!checkOut(out, "pArrayOut need to be allocated!")) return;
    const LogicJSONArray* array = arrayAt(object, key);
    if (array == nullptr) {
        if (reportMissingArray) reportMissing(key);
        return;
    }
    const int32_t n = sizeOf(array);
    out->ensureCapacity(n);
    for (int32_t i = 0; i < n; ++i) out->add(boolAt(array, i));
}

template <class IntList>
void LogicJSONHelper::writeIntArray(LogicJSONObject* object, const String& key, const IntList* list) {
    if (list == nullptr || list->size() < 1) return;
    const int32_t n = list->size();
    LogicJSONArray* array = putArray(object, key, n);
    if (array == nullptr) return;
    for (int32_t i = 0; i < n; ++i) addInt(array, list->get(i));
}

template <class BoolList>
void LogicJSONHelper::writeBoolArray(LogicJSONObject* object, const String& key, const BoolList* list) {
    if (list == nullptr || list->size() < 1) return;
    const int32_t n = list->size();
    LogicJSONArray* array = putArray(object, key, n);
    if (array == nullptr) return;
    for (int32_t i = 0; i < n; ++i) addBool(array, list->get(i));
}
