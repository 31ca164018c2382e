/*
 * Reads typed values out of parsed JSON nodes and turns the first missing or mistyped mandatory
 * one into a single error text. The mandatory getters look a key up, compare the node's type and
 * call fail, while the optional ones go through nodeOfType and stay silent. Scope objects push and
 * pop the path levels that fail writes into the message, so a value's parent levels must be open
 * before it is read. A fault still yields 0, false, an empty text or null, and the getters accept
 * a null parent, so callers can chain lookups without testing the steps between.
 */
#include "foundation/data/tables/LogicStaticDataReader.h"

#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONString.h"

namespace {

// Gives the node's type with its article, to complete the "found ..." part of a fault. The node is
// dereferenced, so callers test it for null first; a type without a case of its own reads as null.
const char* typeName(const LogicJSONNode* node)
{
    switch (node->getJSONNodeType()) {
    case LogicJSONNode::JSON_NODE_TYPE_ARRAY:
        return "an array";
    case LogicJSONNode::JSON_NODE_TYPE_OBJECT:
        return "an object";
    case LogicJSONNode::JSON_NODE_TYPE_NUMBER:
        return "a number";
    case LogicJSONNode::JSON_NODE_TYPE_STRING:
        return "a string";
    case LogicJSONNode::JSON_NODE_TYPE_BOOLEAN:
        return "a boolean";
    default:
        return "null";
    }
}

// The node under key when it has the type, else null; no warnings, since the
// reader reports the fault itself.
LogicJSONNode* nodeOfType(const LogicJSONObject* object, const char* key, int32_t type)
{
    LogicJSONNode* node = object != nullptr ? object->get(key) : nullptr;
    return node != nullptr && node->getJSONNodeType() == type ? node : nullptr;
}

} // namespace

// The key is kept as a pointer, so its text must outlive the scope. Nested scopes end in the
// reverse order of their creation, which is why pop needs no argument to remove the right level.
LogicStaticDataReader::Scope::Scope(LogicStaticDataReader& reader, const char* key) : m_reader(reader)
{
    m_reader.push(key, 0);
}

LogicStaticDataReader::Scope::Scope(LogicStaticDataReader& reader, int32_t index) : m_reader(reader)
{
    // The null key marks the level as an index, and describePath then prints it in brackets.
    m_reader.push(nullptr, index);
}

LogicStaticDataReader::Scope::~Scope()
{
    m_reader.pop();
}

// The file name is held by pointer too and must live as long as the reader. A null name becomes an
// empty one, because fail builds a std::string from it.
LogicStaticDataReader::LogicStaticDataReader(const char* fileName)
    : m_fileName(fileName != nullptr ? fileName : ""), m_path(), m_depth(0), m_failed(false)
{
}

void LogicStaticDataReader::push(const char* key, int32_t index)
{
    // Deeper levels are still counted so that pops pair up; they are not named.
    if (m_depth < MAX_DEPTH) {
        m_path[m_depth] = Level{key, index};
    }
    ++m_depth;
}

void LogicStaticDataReader::pop()
{
    if (m_depth > 0) {
        --m_depth;
    }
}

// Joins the open levels and then the key. Names are parted by a slash, while an index sticks to
// what stands before it: the levels Shop and 2 with the key Id give Shop[2]/Id.
std::string LogicStaticDataReader::describePath(const char* key) const
{
    std::string path;
    // m_depth can exceed the array. With 18 scopes open, the first 16 levels are printed and the
    // key follows them directly.
    const int32_t depth = m_depth < MAX_DEPTH ? m_depth : MAX_DEPTH;
    for (int32_t i = 0; i < depth; ++i) {
        if (m_path[i].key != nullptr) {
            if (!path.empty()) {
                path += '/';
            }
            path += m_path[i].key;
        } else {
            path += '[';
            path += std::to_string(m_path[i].index);
            path += ']';
        }
    }
    if (key != nullptr) {
        if (!path.empty()) {
            path += '/';
        }
        path += key;
    }
    return path;
}

void LogicStaticDataReader::fail(const char* key, const char* what)
{
    // Later faults are often echoes of the first: a null from getObject makes the next getInt
    // report a missing number as well. Keeping the first one leaves the message that names the
    // cause.
    if (m_failed) {
        return;
    }
    m_failed = true;
    m_error = std::string(m_fileName) + ": " + describePath(key) + ": " + what;
}

int32_t LogicStaticDataReader::getInt(const LogicJSONObject* object, const char* key)
{
    LogicJSONNode* node = object != nullptr ? object->get(key) : nullptr;
    if (node == nullptr) {
        fail(key, "missing number");
        return 0;
    }
    if (node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_NUMBER) {
        // The joined text is a temporary that lives until the call returns, which is enough
        // because fail copies it into m_error.
        fail(key, (std::string("a number is needed, found ") + typeName(node)).c_str());
        return 0;
    }
    return static_cast<LogicJSONNumber*>(node)->getIntValue();
}

bool LogicStaticDataReader::getFlag(const LogicJSONObject* object, const char* key)
{
    // Flags are numbers in the file: 0 is false and any other number is true. A JSON true or false
    // counts as a fault here and gives false.
    return getInt(object, key) != 0;
}

String LogicStaticDataReader::getString(const LogicJSONObject* object, const char* key)
{
    LogicJSONNode* node = object != nullptr ? object->get(key) : nullptr;
    if (node == nullptr) {
        fail(key, "missing string");
        return String();
    }
    if (node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_STRING) {
        fail(key, (std::string("a string is needed, found ") + typeName(node)).c_str());
        return String();
    }
    const String* value = static_cast<LogicJSONString*>(node)->getStringValue();
    // A string node that holds no text gives an empty String without a fault.
    return value != nullptr ? *value : String();
}

LogicJSONArray* LogicStaticDataReader::getArray(const LogicJSONObject* object, const char* key)
{
    LogicJSONNode* node = object != nullptr ? object->get(key) : nullptr;
    if (node == nullptr) {
        fail(key, "missing array");
        return nullptr;
    }
    if (node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_ARRAY) {
        fail(key, (std::string("an array is needed, found ") + typeName(node)).c_str());
        return nullptr;
    }
    return static_cast<LogicJSONArray*>(node);
}

LogicJSONObject* LogicStaticDataReader::getObject(const LogicJSONObject* object, const char* key)
{
    LogicJSONNode* node = object != nullptr ? object->get(key) : nullptr;
    if (node == nullptr) {
        fail(key, "missing object");
        return nullptr;
    }
    if (node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_OBJECT) {
        fail(key, (std::string("an object is needed, found ") + typeName(node)).c_str());
        return nullptr;
    }
    return static_cast<LogicJSONObject*>(node);
}

// A value of another type is treated like an absent key, so a number written in quotes gives
// defaultValue and records nothing.
int32_t LogicStaticDataReader::getInt(const LogicJSONObject* object, const char* key, int32_t defaultValue)
{
    LogicJSONNode* node = nodeOfType(object, key, LogicJSONNode::JSON_NODE_TYPE_NUMBER);
    return node != nullptr ? static_cast<LogicJSONNumber*>(node)->getIntValue() : defaultValue;
}

String LogicStaticDataReader::getString(const LogicJSONObject* object, const char* key, const char* defaultValue)
{
    LogicJSONNode* node = nodeOfType(object, key, LogicJSONNode::JSON_NODE_TYPE_STRING);
    const String* value = node != nullptr ? static_cast<LogicJSONString*>(node)->getStringValue() : nullptr;
    return value != nullptr ? *value : String(defaultValue);
}

LogicJSONArray* LogicStaticDataReader::findArray(const LogicJSONObject* object, const char* key)
{
    return static_cast<LogicJSONArray*>(nodeOfType(object, key, LogicJSONNode::JSON_NODE_TYPE_ARRAY));
}

LogicJSONObject* LogicStaticDataReader::findObject(const LogicJSONObject* object, const char* key)
{
    return static_cast<LogicJSONObject*>(nodeOfType(object, key, LogicJSONNode::JSON_NODE_TYPE_OBJECT));
}

// Opens no scope for the index. The caller opens it beforehand and keeps it open while reading the
// element's keys, otherwise the message lacks the index.
LogicJSONObject* LogicStaticDataReader::getObjectAt(const LogicJSONArray* array, int32_t index)
{
    LogicJSONNode* node = array != nullptr ? array->get(index) : nullptr;
    if (node == nullptr || node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_OBJECT) {
        fail(nullptr, node == nullptr ? "missing element" : (std::string("an object is needed, found ") + typeName(node)).c_str());
        return nullptr;
    }
    return static_cast<LogicJSONObject*>(node);
}

int32_t LogicStaticDataReader::getIntAt(const LogicJSONArray* array, int32_t index)
{
    LogicJSONNode* node = array != nullptr ? array->get(index) : nullptr;
    if (node == nullptr || node->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_NUMBER) {
        // Needed only for the message, so it is opened on the fault path alone. A caller that also
        // opened a scope for this index would get it printed twice.
        Scope scope(*this, index);
        fail(nullptr, node == nullptr ? "missing element" : (std::string("a number is needed, found ") + typeName(node)).c_str());
        return 0;
    }
    return static_cast<LogicJSONNumber*>(node)->getIntValue();
}

int32_t LogicStaticDataReader::sizeOf(const LogicJSONArray* array)
{
    return array != nullptr ? array->size() : 0;
}

// An array of exactly capacity elements passes, and so does a null one, which counts as 0
// elements. A missing array is therefore left to the getter that looked it up.
bool LogicStaticDataReader::checkCapacity(const LogicJSONArray* array, const char* key, int32_t capacity)
{
    const int32_t size = sizeOf(array);
    if (size <= capacity) {
        return true;
    }
    fail(key, ("holds " + std::to_string(size) + " elements, the table has room for " + std::to_string(capacity)).c_str());
    return false;
}

// Both ends belong to the range: for 0..5 the value 5 passes and 6 is a fault. The value is not
// clamped, so a caller about to use it as an index has to act on the false.
bool LogicStaticDataReader::checkRange(int32_t value, const char* key, int32_t min, int32_t max)
{
    if (value >= min && value <= max) {
        return true;
    }
    fail(key, (std::to_string(value) + " lies outside " + std::to_string(min) + ".." + std::to_string(max)).c_str());
    return false;
}
