#pragma once

#include "foundation/text/String.h"

#include <cstdint>
#include <string>

class LogicJSONArray;
class LogicJSONObject;

// Reads the keys of one static-data file with the rules all tables share and
// keeps the first fault, named by file and key path
// ("/logic/settings.json: Meta/ArenaLevels[3]/NeededPoints: missing number").
// After a fault the readers go on with zeros and empty texts, which stay
// inside their tables; the load is then refused as a whole.
class LogicStaticDataReader {
public:
    static constexpr int32_t MAX_DEPTH = 16;

    // Names one level of the key path while it lives.
    class Scope {
    public:
        Scope(LogicStaticDataReader& reader, const char* key);
        Scope(LogicStaticDataReader& reader, int32_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LogicStaticDataReader& m_reader;
    };

    explicit LogicStaticDataReader(const char* fileName);

    const char* getFileName() const { return m_fileName; }
    bool hasFailed() const { return m_failed; }
    // The first fault; empty while there is none.
    const std::string& getError() const { return m_error; }

    // Mandatory keys: present with their JSON type, else a fault.
    int32_t getInt(const LogicJSONObject* object, const char* key);
    bool getFlag(const LogicJSONObject* object, const char* key);
    String getString(const LogicJSONObject* object, const char* key);
    LogicJSONArray* getArray(const LogicJSONObject* object, const char* key);
    LogicJSONObject* getObject(const LogicJSONObject* object, const char* key);

    // Optional keys: the default when absent or of another type.
    int32_t getInt(const LogicJSONObject* object, const char* key, int32_t defaultValue);
    String getString(const LogicJSONObject* object, const char* key, const char* defaultValue);
    LogicJSONArray* findArray(const LogicJSONObject* object, const char* key);
    LogicJSONObject* findObject(const LogicJSONObject* object, const char* key);

    // Elements of an array; a fault when the element has another type. The
    // caller names an object element's index (its keys are read under it);
    // a number element's index is named here.
    LogicJSONObject* getObjectAt(const LogicJSONArray* array, int32_t index);
    int32_t getIntAt(const LogicJSONArray* array, int32_t index);
    // 0 for a null array.
    static int32_t sizeOf(const LogicJSONArray* array);

    // A fault when the array holds more elements than the table has records.
    bool checkCapacity(const LogicJSONArray* array, const char* key, int32_t capacity);
    // A fault when value lies outside min..max.
    bool checkRange(int32_t value, const char* key, int32_t min, int32_t max);

    // Records a fault at the current path plus key (null: the path alone).
    void fail(const char* key, const char* what);

private:
    struct Level {
        const char* key; // null for an array index
        int32_t index;
    };

    void push(const char* key, int32_t index);
    void pop();
    std::string describePath(const char* key) const;

    const char* m_fileName;
    Level m_path[MAX_DEPTH];
    int32_t m_depth;
    bool m_failed;
    std::string m_error;
};
