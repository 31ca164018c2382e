#pragma once

#include "foundation/data/json/LogicJSONNode.h"

class LogicJSONBoolean;
class LogicJSONNumber;
class LogicJSONObject;
class LogicJSONString;

// Ordered list of owned child nodes.
class LogicJSONArray : public LogicJSONNode {
public:
    LogicJSONArray(); // room for 20
    explicit LogicJSONArray(int32_t capacity);
    ~LogicJSONArray() override;

    void destruct() override;
    int32_t getJSONNodeType() const override;
    void writeToString(StringBuilder& builder) const override;
    LogicJSONArray* clone() const override;

    // Appends node and takes ownership. A full list doubles (5 when empty).
    void add(LogicJSONNode* node);
    int32_t size() const { return m_count; }
    int32_t getCapacity() const { return m_capacity; }
    // The child at index; null outside 0..size-1.
    LogicJSONNode* get(int32_t index) const;

    // The child when it has the asked type, else null (a warning when it has another type).
    LogicJSONNumber* getJSONNumber(int32_t index) const;
    LogicJSONObject* getJSONObject(int32_t index) const;
    LogicJSONBoolean* getJSONBoolean(int32_t index) const;
    LogicJSONArray* getJSONArray(int32_t index) const;
    LogicJSONString* getJSONString(int32_t index) const;

private:
    LogicJSONNode* getTyped(int32_t index, int32_t type, const char* warning) const;
    void reserve(int64_t capacity);

    LogicJSONNode** m_items;
    int32_t m_count;
    int32_t m_capacity;
};
