/*
 * Lets tests pass JSON between std::string and the game's own String and node types. parse() hands
 * back an owned tree, write() turns a tree into text, and rewrite() chains the two for round-trip
 * checks.
 */
#pragma once

#include "foundation/data/json/LogicJSONNode.h"
#include "foundation/data/json/LogicJSONParser.h"
#include "foundation/text/String.h"
#include "foundation/text/StringBuilder.h"

#include <memory>
#include <string>

namespace jsontest {

struct NodeDeleter {
    void operator()(LogicJSONNode* node) const {
        if (node != nullptr) {
            // Nodes need destruct() before the delete, which a plain unique_ptr would leave out.
            node->destruct();
            delete node;
        }
    }
};

template <class T = LogicJSONNode>
using Owned = std::unique_ptr<T, NodeDeleter>;

// A String holding exactly these bytes (NULs and invalid UTF-8 included).
inline String bytesOf(const std::string& bytes) {
    const auto n = static_cast<int32_t>(bytes.size());
    // The byte length is passed explicitly, so an embedded NUL does not end the text early.
    return String(bytes.data(), n, String::countCodePoints(bytes.data(), n));
}

inline std::string stdOf(const String& text) {
    return std::string(text.c_str(), static_cast<size_t>(text.getByteLength()));
}

inline Owned<> parse(const std::string& text) {
    return Owned<>(LogicJSONParser::parse(bytesOf(text)));
}

inline std::string write(const LogicJSONNode* node) {
    StringBuilder builder;
    node->writeToString(builder);
    return std::string(builder.getBytes(), static_cast<size_t>(builder.getByteLength()));
}

// The written form of the parsed text, or "<fail>".
inline std::string rewrite(const std::string& text) {
    Owned<> root = parse(text);
    // A null root, from a failed parse, must not reach write(), which dereferences it.
    return root ? write(root.get()) : std::string("<fail>");
}

} // namespace jsontest
