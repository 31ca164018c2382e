#pragma once

#include <cstdint>

class String;
class LogicJSONNode;
class LogicJSONObject;

// Lenient reader of the logic layer's JSON text. Never throws: any failure
// gives null (the tree built so far is released).
class LogicJSONParser {
public:
    // Containers nested deeper than this fail instead of exhausting the stack.
    static constexpr int32_t MAX_DEPTH = 256;

    // Root of the text, or null. The caller owns the tree.
    static LogicJSONNode* parse(const String& text);
    // Root when it is an object; null for a null or empty text or another root.
    static LogicJSONObject* parseObject(const String* text);
    static LogicJSONObject* parseObject(const String& text);

private:
    class Reader;
};
