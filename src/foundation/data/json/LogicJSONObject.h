#pragma once

#include "foundation/data/json/LogicJSONNode.h"
#include "foundation/text/String.h"

class LogicJSONArray;
class LogicJSONBoolean;
class LogicJSONNumber;
class LogicJSONString;

// Keys and owned child nodes in insertion order. A key may occur more than
// once; lookups find its first entry.
class LogicJSONObject : public LogicJSONNode {
public:
    explicit LogicJSONObject(int32_t capacity = 0);
    ~LogicJSONObject() override;

    void destruct() override;
    int32_t getJSONNodeType() const override;
    void writeToString(StringBuilder& builder) const override;
    LogicJSONObject* clone() const override;

    // Appends a copy of key and takes ownership of node (null allowed). A key
    // already holding a node is reported and stored again. A node pointer
    // this object already holds is reported and not stored a second time.
    void put(const String& key, LogicJSONNode* node);
    void put(const char* key, LogicJSONNode* node);

    int32_t getObjectCount() const { return m_count; }
    // Entry by position; null outside 0..getObjectCount()-1. Inline: a
    // loader walking every entry of every card calls them per entry.
    const String* getKey(int32_t index) const { return index >= 0 && index < m_count ? &m_keys[index] : nullptr; }
    LogicJSONNode* get(int32_t index) const { return index >= 0 && index < m_count ? m_nodes[index] : nullptr; }
    // Node of the first entry with key, whatever its type; null when absent.
    LogicJSONNode* get(const String& key) const;
    LogicJSONNode* get(const char* key) const;

    // Node of the first entry with key when it has the asked type; null when
    // absent or null (silently) or of another type (with a warning).
    LogicJSONNumber* getJSONNumber(const String& key) const;
    LogicJSONBoolean* getJSONBoolean(const String& key) const;
    LogicJSONArray* getJSONArray(const String& key) const;
    LogicJSONObject* getJSONObject(const String& key) const;
    LogicJSONString* getJSONString(const String& key) const;
    LogicJSONNumber* getJSONNumber(const char* key) const;
    LogicJSONBoolean* getJSONBoolean(const char* key) const;
    LogicJSONArray* getJSONArray(const char* key) const;
    LogicJSONObject* getJSONObject(const char* key) const;
    LogicJSONString* getJSONString(const char* key) const;

private:
    friend class LogicJSONParser;

    // Appends without the duplicate-pointer scan; for nodes that are new.
    void putNew(String& key, LogicJSONNode* node);
    void append(String& key, LogicJSONNode* node);
    bool holdsNode(const LogicJSONNode* node) const;
    // Position of the first entry with the key, -1 when absent.
    int32_t find(const char* key, int32_t length) const;
    LogicJSONNode* getTyped(const char* key, int32_t length, int32_t type, const char* warning) const;
    void grow();
    void indexEntry(int32_t entry);
    void rebuildIndex();

    String* m_keys;
    LogicJSONNode** m_nodes;
    int32_t m_count;
    int32_t m_capacity;
    // Hash slots of the first entry of each key (entry + 1, 0 = empty) once
    // the object is large enough for linear lookups to matter.
    int32_t* m_index;
    int32_t m_indexSize;
};
