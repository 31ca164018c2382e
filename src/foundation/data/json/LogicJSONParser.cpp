/*
 * Parses JSON text into a tree of LogicJSONNode objects by recursive descent. parse sets up a
 * Reader, whose parseValue looks at the next byte and hands over to one function per kind of
 * value; arrays and objects call parseValue again for their children. These functions share one
 * position in the text and one nesting counter. A failure is reported as a warning, half-built
 * containers are released and null travels up, while a finished tree belongs to the caller.
 */
#include "foundation/data/json/LogicJSONParser.h"

#include "foundation/system/Debugger.h"
#include "foundation/data/json/LogicJSONArray.h"
#include "foundation/data/json/LogicJSONBoolean.h"
#include "foundation/data/json/LogicJSONNull.h"
#include "foundation/data/json/LogicJSONNumber.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/json/LogicJSONString.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"

#include <cstring>
#include <utility>

namespace {

constexpr int32_t kEnd = -1;

void reportError(const String& message) {
    Debugger::warning(String::format("JSON Parse error: %s", message.c_str()));
}

void reportError(const char* message) {
    Debugger::warning(String::format("JSON Parse error: %s", message));
}

void dispose(LogicJSONNode* node) {
    if (node != nullptr) {
        node->destruct();
        delete node;
    }
}

int32_t hexDigit(int32_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

} // namespace

// Walks the UTF-8 bytes of one text; every read is bounded by its length.
class LogicJSONParser::Reader {
public:
    // Keeps a reference and a pointer into text, so the String must outlive the Reader.
    explicit Reader(const String& text)
        : m_text(text), m_bytes(text.c_str()), m_length(text.getByteLength()), m_position(0), m_depth(0) {}

    LogicJSONNode* parseRoot() {
        // A byte-order mark (U+FEFF) is skipped.
        if (m_length >= 3 && static_cast<unsigned char>(m_bytes[0]) == 0xEF &&
            static_cast<unsigned char>(m_bytes[1]) == 0xBB && static_cast<unsigned char>(m_bytes[2]) == 0xBF) {
            m_position = 3;
        }
        // Stops after the first complete value; what follows it in the text is not looked at.
        return parseValue();
    }

private:
    // The next byte as a signed 8-bit value; the end reads -1 and stays put.
    int32_t read() {
        if (m_position >= m_length) return kEnd;
        return static_cast<signed char>(m_bytes[m_position++]);
    }

    // Skips bytes of value 32 or less (bytes 0x80..0xFE read negative and
    // count too); the first other byte is left to be read again.
    void skipWhitespace() {
        for (;;) {
            const int32_t before = m_position;
            const int32_t c = read();
            // The end needs its own test: it reads as -1, which is below 32, and does not advance,
            // so the loop would otherwise run forever.
            if (c == kEnd || c > 32) {
                m_position = before;
                return;
            }
        }
    }

    // The next non-whitespace byte, consumed (-1 at the end or on 0xFF).
    int32_t readAfterWhitespace() {
        skipWhitespace();
        return read();
    }

    int32_t peekAfterWhitespace() {
        skipWhitespace();
        const int32_t before = m_position;
        const int32_t c = read();
        m_position = before;
        return c;
    }

    // The first byte decides the kind of value but is not consumed; the chosen function reads it
    // again and checks the rest.
    LogicJSONNode* parseValue() {
        const int32_t c = peekAfterWhitespace();
        switch (c) {
        case '"': return parseString();
        case '-':
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9': return parseNumber();
        case '[': return parseArray();
        case '{': return parseObject();
        case 't':
        case 'f': return parseBoolean();
        case 'n': return parseNull();
        default:
            reportError(String::format("Not of any recognized value: %s", m_text.c_str()));
            return nullptr;
        }
    }

    // Gathers the digits into one integer, so -1.5 becomes -15 and 2e3 becomes 23. A lone minus
    // sign gives 0.
    LogicJSONNode* parseNumber() {
        skipWhitespace();
        bool negative = false;
        const int32_t before = m_position;
        if (read() == '-') {
            negative = true;
        } else {
            m_position = before;
        }
        // Full stops and exponent letters are skipped: only integers exist here.
        // Digits beyond 64 bits wrap (unsigned arithmetic keeps it defined), so
        // a saved document with a long fraction still loads.
        uint64_t magnitude = 0;
        for (;;) {
            const int32_t c = read();
            if (c == kEnd) break;
            if (c >= '0' && c <= '9') {
                magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
            } else if (c != '.' && c != 'E' && c != 'e') {
                // The byte that ends the number, such as a comma or bracket, belongs to the
                // enclosing container.
                --m_position;
                break;
            }
        }
        // Negating in unsigned arithmetic also covers the lowest value: 9223372036854775808 after
        // a minus sign becomes INT64_MIN without signed overflow.
        const uint64_t bits = negative ? uint64_t{0} - magnitude : magnitude;
        return new LogicJSONNumber(static_cast<int64_t>(bits));
    }

    // Reads one JSON string literal into out; false on failure.
    bool readString(String& out) {
        if (readAfterWhitespace() != '"') {
            reportError("Not a string");
            return false;
        }
        // First byte of the content. Text without escapes is cut straight from the source from
        // here, with no builder.
        const int32_t start = m_position;
        for (;;) {
            // Plain ASCII is the common case; other bytes go through the decoder.
            while (m_position < m_length) {
                const auto b = static_cast<unsigned char>(m_bytes[m_position]);
                if (b >= 0x80 || b == '"' || b == '\\') break;
                ++m_position;
            }
            const int32_t cp = String::decodeAt(m_bytes, m_length, m_position);
            if (cp == kEnd) {
                reportError("Not a string");
                return false;
            }
            if (cp == '"') {
                // m_position is already past the closing quote, hence the -1. For "ab" at the
                // start of the text, start is 1 and m_position 4, giving length 2.
                out = String(m_bytes + start, m_position - 1 - start);
                return true;
            }
            if (cp == '\\') return readEscapedRest(start, m_position - 1, out);
        }
    }

    // Continues a string after its first backslash, building the text.
    bool readEscapedRest(int32_t start, int32_t backslash, String& out) {
        const int32_t copied = backslash - start;
        StringBuilder builder(copied < INT32_MAX - 64 ? copied + 32 : INT32_MAX);
        builder.byteOffsetAppend(m_text, start, backslash);
        // Enters the loop as if the backslash had just been decoded, so the first escape takes the
        // same path as later ones.
        int32_t cp = '\\';
        for (;;) {
            if (cp == '\\') {
                const int32_t escape = read();
                switch (escape) {
                case '"':
                case '/':
                case '\\': builder.append(static_cast<char>(escape)); break;
                case 'b': builder.append('\b'); break;
                case 'f': builder.append('\f'); break;
                case 'n': builder.append('\n'); break;
                case 'r': builder.append('\r'); break;
                case 't': builder.append('\t'); break;
                case 'u': {
                    int32_t value = 0;
                    // Four hex digits, highest first: 0041 builds up 0, 0, 4 and then 4 * 16 + 1 =
                    // 65, the letter A.
                    for (int32_t i = 0; i < 4; ++i) value = value * 16 + hexDigit(read());
                    builder.appendCodePoint(value);
                    break;
                }
                default: reportError("Illegal string escape"); return false;
                }
            } else if (cp == '"') {
                // toString returns a heap String that is deleted here once its contents have been
                // moved out.
                String* text = builder.toString();
                out = std::move(*text);
                delete text;
                return true;
            } else {
                builder.appendCodePoint(cp);
            }
            cp = String::decodeAt(m_bytes, m_length, m_position);
            if (cp == kEnd) {
                reportError("Not a string");
                return false;
            }
        }
    }

    LogicJSONNode* parseString() {
        auto* value = new String();
        // The String is deleted here on failure; on success it is handed to the new node.
        if (!readString(*value)) {
            delete value;
            return nullptr;
        }
        return new LogicJSONString(value);
    }

    bool readLiteral(const char* literal, int32_t length) {
        // The remaining length is checked first so memcmp stays within the text. A mismatch leaves
        // the position alone, which lets parseBoolean try false after true.
        if (m_length - m_position < length || memcmp(m_bytes + m_position, literal, static_cast<size_t>(length)) != 0) {
            return false;
        }
        m_position += length;
        return true;
    }

    LogicJSONNode* parseBoolean() {
        skipWhitespace();
        if (readLiteral("true", 4)) return new LogicJSONBoolean(true);
        if (readLiteral("false", 5)) return new LogicJSONBoolean(false);
        reportError("Not a boolean");
        return nullptr;
    }

    LogicJSONNode* parseNull() {
        skipWhitespace();
        if (readLiteral("null", 4)) return new LogicJSONNull();
        reportError("Not a null");
        return nullptr;
    }

    // Counts one more level of nesting; false past the limit.
    bool enter() {
        // Bounds the recursion of parseValue. A successful call must be matched by one decrement
        // of m_depth on each way out; a refused one changes nothing.
        if (m_depth >= MAX_DEPTH) {
            reportError("Nesting too deep");
            return false;
        }
        ++m_depth;
        return true;
    }

    // After the opening bracket an element is required unless the array closes at once, so [1,]
    // fails when parseValue meets the closing bracket.
    LogicJSONNode* parseArray() {
        if (readAfterWhitespace() != '[') {
            reportError("Not an array");
            return nullptr;
        }
        if (!enter()) return nullptr;
        if (peekAfterWhitespace() == ']') {
            read();
            --m_depth;
            return new LogicJSONArray(0);
        }
        auto* array = new LogicJSONArray(0);
        for (;;) {
            LogicJSONNode* element = parseValue();
            if (element == nullptr) break;
            array->add(element);
            const int32_t c = readAfterWhitespace();
            if (c == ']') {
                --m_depth;
                return array;
            }
            if (c != ',') break;
        }
        // Reached by a failed element or a missing separator. A failure deep inside nested arrays
        // is therefore reported once more per enclosing array.
        reportError("Not an array");
        dispose(array);
        --m_depth;
        return nullptr;
    }

    // Reads pairs until the closing brace. Failures inside a key or value have already been
    // reported, so fail gets no message for them.
    LogicJSONNode* parseObject() {
        if (readAfterWhitespace() != '{') {
            reportError("Not an object");
            return nullptr;
        }
        if (!enter()) return nullptr;
        if (peekAfterWhitespace() == '}') {
            read();
            --m_depth;
            return new LogicJSONObject(0);
        }
        auto* object = new LogicJSONObject(0);
        for (;;) {
            String key;
            if (!readString(key)) return fail(object, nullptr);
            if (readAfterWhitespace() != ':') return fail(object, "Not an object");
            LogicJSONNode* value = parseValue();
            if (value == nullptr) return fail(object, nullptr);
            // The value was just created, so the scan for an already held pointer is unnecessary.
            // A repeated key is reported and still stored.
            object->putNew(key, value);
            const int32_t c = readAfterWhitespace();
            if (c == '}') {
                --m_depth;
                return object;
            }
            if (c != ',') return fail(object, "Not an object");
        }
    }

    // Common exit for parseObject after enter has succeeded: releases the partial tree with the
    // children already added and undoes the depth step.
    LogicJSONNode* fail(LogicJSONNode* partial, const char* message) {
        if (message != nullptr) reportError(message);
        dispose(partial);
        --m_depth;
        return nullptr;
    }

    // Used for error text and for copying the part before an escape; m_bytes points into the same
    // String.
    const String& m_text;
    const char* m_bytes;
    int32_t m_length;
    int32_t m_position;
    int32_t m_depth;
};

LogicJSONNode* LogicJSONParser::parse(const String& text) {
    Reader reader(text);
    return reader.parseRoot();
}

LogicJSONObject* LogicJSONParser::parseObject(const String* text) {
    if (text == nullptr) return nullptr;
    return parseObject(*text);
}

// Empty text and a root of another type give null without a report of their own; such a root is
// released first.
LogicJSONObject* LogicJSONParser::parseObject(const String& text) {
    if (text.getByteLength() == 0) return nullptr;
    LogicJSONNode* root = parse(text);
    if (root == nullptr) return nullptr;
    if (root->getJSONNodeType() != LogicJSONNode::JSON_NODE_TYPE_OBJECT) {
        dispose(root);
        return nullptr;
    }
    return static_cast<LogicJSONObject*>(root);
}
