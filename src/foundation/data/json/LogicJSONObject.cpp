/*
 * Stores the members of a JSON object in two parallel arrays, keys and nodes, that grow together
 * and keep insertion order. Adding goes through put or putNew, which report a taken key, and then
 * append, which stores the pair and keeps the hash index current. Reading goes through find, which
 * scans small objects and probes the index once there is one; the typed getters also check the
 * node type. The object owns its nodes and releases them in destruct.
 */
#include "foundation/data/json/LogicJSONObject.h"

#include "foundation/system/Debugger.h"
#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONBoolean.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONString.h"
#include "foundation/data/json/LogicJSONWriter.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"
#include "foundation/util/Fnv1a.h"

#include <cstring>
#include <utility>

namespace {

// Below this many entries lookups scan the keys.
constexpr int32_t kIndexThreshold = 16;

uint32_t hashKey(const char* bytes, int32_t length) {
    Fnv1a32 h;
    h.addBytes(bytes, static_cast<size_t>(length));
    return h.value();
}

// Lengths are compared first, so memcmp stays inside both buffers and a key with an embedded NUL
// is compared in full.
bool sameKey(const String& key, const char* bytes, int32_t length) {
    return key.getByteLength() == length && memcmp(key.c_str(), bytes, static_cast<size_t>(length)) == 0;
}

// A null key counts as empty here, matching the empty text the char getters pass to find.
int32_t byteLengthOf(const char* key) {
    if (key == nullptr) return 0;
    const size_t n = strlen(key);
    return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

} // namespace

LogicJSONObject::LogicJSONObject(int32_t capacity)
    : m_keys(nullptr), m_nodes(nullptr), m_count(0), m_capacity(0), m_index(nullptr), m_indexSize(0) {
    if (capacity > 0) {
        m_keys = new String[static_cast<size_t>(capacity)];
        m_nodes = new LogicJSONNode*[static_cast<size_t>(capacity)];
        m_capacity = capacity;
    }
}

LogicJSONObject::~LogicJSONObject() {
    LogicJSONObject::destruct();
}

// Releases children from last to first. Clearing the pointers and counters makes a second call do
// nothing, which the destructor relies on after an explicit destruct.
void LogicJSONObject::destruct() {
    for (int32_t i = m_count - 1; i >= 0; --i) {
        LogicJSONNode* node = m_nodes[i];
        if (node != nullptr) {
            node->destruct();
            delete node;
        }
    }
    delete[] m_nodes;
    delete[] m_keys;
    delete[] m_index;
    m_nodes = nullptr;
    m_keys = nullptr;
    m_index = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_indexSize = 0;
}

int32_t LogicJSONObject::getJSONNodeType() const {
    return JSON_NODE_TYPE_OBJECT;
}

void LogicJSONObject::writeToString(StringBuilder& builder) const {
    builder.append('{');
    for (int32_t i = 0; i < m_count; ++i) {
        if (i > 0) builder.append(',');
        LogicJSONWriter::writeString(&m_keys[i], builder);
        builder.append(':');
        if (m_nodes[i] != nullptr) {
            m_nodes[i]->writeToString(builder);
        } else {
            builder.append("null");
        }
    }
    builder.append('}');
}

// Copies children deeply and in order, so repeated keys keep their positions; a null node stays
// null.
LogicJSONObject* LogicJSONObject::clone() const {
    auto* copy = new LogicJSONObject(m_count);
    for (int32_t i = 0; i < m_count; ++i) {
        // putNew moves from its key, so it gets a copy and this object keeps its own.
        String key(m_keys[i]);
        copy->putNew(key, m_nodes[i] != nullptr ? m_nodes[i]->clone() : nullptr);
    }
    return copy;
}

void LogicJSONObject::put(const String& key, LogicJSONNode* node) {
    const int32_t existing = find(key.c_str(), key.getByteLength());
    const bool sameNode = node != nullptr && holdsNode(node);
    if (existing >= 0 && m_nodes[existing] != nullptr) {
        Debugger::error(String("LogicJSONObject::put already contains key ", key));
    } else if (sameNode) {
        Debugger::error(String("LogicJSONObject::put already contains the given JSONNode pointer. Key ", key));
    }
    // Storing a held pointer twice would release it twice.
    if (sameNode) return;
    String copy(key);
    append(copy, node);
}

void LogicJSONObject::put(const char* key, LogicJSONNode* node) {
    put(String(key), node);
}

// Consumes key and relies on the caller to pass a node this object does not hold yet.
void LogicJSONObject::putNew(String& key, LogicJSONNode* node) {
    const int32_t existing = find(key.c_str(), key.getByteLength());
    if (existing >= 0 && m_nodes[existing] != nullptr) {
        Debugger::error(String("LogicJSONObject::put already contains key ", key));
    }
    append(key, node);
}

// Owns node from the moment of the call, so a full object releases it instead of storing it.
void LogicJSONObject::append(String& key, LogicJSONNode* node) {
    if (m_count == m_capacity) {
        if (m_capacity == INT32_MAX) {
            Debugger::error("LogicJSONObject::put object is full");
            if (node != nullptr) {
                node->destruct();
                delete node;
            }
            return;
        }
        grow();
    }
    m_keys[m_count] = std::move(key);
    m_nodes[m_count] = node;
    ++m_count;
    if (m_index != nullptr) {
        // Keeps at most half the slots in use. Sixteen entries give 64 slots; the 33rd entry makes
        // 66 > 64 and triggers a rebuild with 256.
        if (static_cast<int64_t>(m_count) * 2 > m_indexSize) {
            rebuildIndex();
        } else {
            indexEntry(m_count - 1);
        }
    } else if (m_count >= kIndexThreshold) {
        rebuildIndex();
    }
}

// Doubles the capacity; an empty object goes to 5, then 10, then 20. The 64-bit product lets the
// cap at INT32_MAX apply before any overflow. Pointers obtained from getKey refer to the old array
// and become invalid here.
void LogicJSONObject::grow() {
    const int64_t wanted = m_capacity == 0 ? 5 : static_cast<int64_t>(m_capacity) * 2;
    const int32_t capacity = wanted > INT32_MAX ? INT32_MAX : static_cast<int32_t>(wanted);
    auto* keys = new String[static_cast<size_t>(capacity)];
    auto** nodes = new LogicJSONNode*[static_cast<size_t>(capacity)];
    for (int32_t i = 0; i < m_count; ++i) {
        keys[i] = std::move(m_keys[i]);
        nodes[i] = m_nodes[i];
    }
    delete[] m_keys;
    delete[] m_nodes;
    m_keys = keys;
    m_nodes = nodes;
    m_capacity = capacity;
}

bool LogicJSONObject::holdsNode(const LogicJSONNode* node) const {
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_nodes[i] == node) return true;
    }
    return false;
}

// Linear probing with wraparound. The mask works because m_indexSize is a power of two, and the
// loop ends because append and rebuildIndex leave free slots.
void LogicJSONObject::indexEntry(int32_t entry) {
    const String& key = m_keys[entry];
    const uint32_t mask = static_cast<uint32_t>(m_indexSize) - 1;
    uint32_t slot = hashKey(key.c_str(), key.getByteLength()) & mask;
    for (;;) {
        const int32_t held = m_index[slot];
        if (held == 0) {
            m_index[slot] = entry + 1;
            return;
        }
        // Only the first entry of a key is indexed.
        if (m_keys[held - 1].equals(key)) return;
        slot = (slot + 1) & mask;
    }
}

void LogicJSONObject::rebuildIndex() {
    // Doubling from 16 keeps the size a power of two and at least four times the count: 20 entries
    // need 80, which gives 128.
    int64_t size = 16;
    while (size < static_cast<int64_t>(m_count) * 4) size *= 2;
    if (size > (int64_t{1} << 30)) {
        // Too large to index: fall back to scanning.
        delete[] m_index;
        m_index = nullptr;
        m_indexSize = 0;
        return;
    }
    delete[] m_index;
    m_indexSize = static_cast<int32_t>(size);
    m_index = new int32_t[static_cast<size_t>(size)]();
    // Ascending order matters: the earliest entry of a repeated key takes the slot and later ones
    // are dropped by indexEntry.
    for (int32_t i = 0; i < m_count; ++i) indexEntry(i);
}

// Without an index, either below the threshold or past the size limit, the scan returns the first
// match. With one, reaching an empty slot proves the key absent, because entries are not removed
// singly and so leave no gaps in a probe run.
int32_t LogicJSONObject::find(const char* key, int32_t length) const {
    if (m_index == nullptr) {
        for (int32_t i = 0; i < m_count; ++i) {
            if (sameKey(m_keys[i], key, length)) return i;
        }
        return -1;
    }
    const uint32_t mask = static_cast<uint32_t>(m_indexSize) - 1;
    uint32_t slot = hashKey(key, length) & mask;
    for (;;) {
        const int32_t held = m_index[slot];
        if (held == 0) return -1;
        if (sameKey(m_keys[held - 1], key, length)) return held - 1;
        slot = (slot + 1) & mask;
    }
}

LogicJSONNode* LogicJSONObject::get(const String& key) const {
    const int32_t entry = find(key.c_str(), key.getByteLength());
    return entry >= 0 ? m_nodes[entry] : nullptr;
}

LogicJSONNode* LogicJSONObject::get(const char* key) const {
    const int32_t entry = find(key != nullptr ? key : "", byteLengthOf(key));
    return entry >= 0 ? m_nodes[entry] : nullptr;
}

// An absent key and a null node both return null before the type check, so neither warns. The
// warning text must take the type as %d first and the key as %s second.
LogicJSONNode* LogicJSONObject::getTyped(const char* key, int32_t length, int32_t type, const char* warning) const {
    const int32_t entry = find(key, length);
    if (entry < 0) return nullptr;
    LogicJSONNode* node = m_nodes[entry];
    if (node == nullptr) return nullptr;
    const int32_t found = node->getJSONNodeType();
    if (found != type) {
        // The key may hold bytes after a NUL; the report shows the text up to it.
        Debugger::warning(String::format(warning, found, m_keys[entry].c_str()));
        return nullptr;
    }
    return node;
}

// Defines the String and char overloads of a typed getter. The static_cast holds because getTyped
// returns a node just when its type id equals TypeId, so Type and TypeId must be passed as a
// matching pair.
#define KV_JSON_OBJECT_GETTER(Type, Name, TypeId)                                                          \
    Type* LogicJSONObject::Name(const String& key) const {                                                 \
        return static_cast<Type*>(                                                                         \
            getTyped(key.c_str(), key.getByteLength(), TypeId, "LogicJSONObject::" #Name " type is %d, key %s")); \
    }                                                                                                      \
    Type* LogicJSONObject::Name(const char* key) const {                                                   \
        return static_cast<Type*>(getTyped(key != nullptr ? key : "", byteLengthOf(key), TypeId,           \
                                           "LogicJSONObject::" #Name " type is %d, key %s"));              \
    }

KV_JSON_OBJECT_GETTER(LogicJSONNumber, getJSONNumber, JSON_NODE_TYPE_NUMBER)
KV_JSON_OBJECT_GETTER(LogicJSONBoolean, getJSONBoolean, JSON_NODE_TYPE_BOOLEAN)
KV_JSON_OBJECT_GETTER(LogicJSONArray, getJSONArray, JSON_NODE_TYPE_ARRAY)
KV_JSON_OBJECT_GETTER(LogicJSONObject, getJSONObject, JSON_NODE_TYPE_OBJECT)
KV_JSON_OBJECT_GETTER(LogicJSONString, getJSONString, JSON_NODE_TYPE_STRING)

#undef KV_JSON_OBJECT_GETTER
