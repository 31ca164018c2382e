#pragma once

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace f {

class UINode;

// Builds node trees from layout files (JSON; members "childs..." of the top
// object hold the node elements). A file is read whole before anything is
// added: a file that is missing, does not parse or breaks the format (an
// element without a type, a property of the wrong kind, nesting deeper than
// MAX_DEPTH or more than MAX_NODES nodes) adds nothing, returns false and
// reports the reason to the error record and through error.
class UILayoutLoader {
public:
    static constexpr int32_t MAX_DEPTH = 64;
    static constexpr int32_t MAX_NODES = 20000;

    // Pack slot 0, else the bundle. translate: "Text" texts go through the
    // localisation table.
    static bool loadFile(const char* path, UINode* parent, bool translate, std::string* error = nullptr);
    // The same over a text in memory.
    static bool loadText(const std::string& text, UINode* parent, bool translate, std::string* error = nullptr);
    static bool loadJson(const Json::Value& root, UINode* parent, bool translate, std::string* error = nullptr);

    // The type id of a member name (a type keyword as prefix), or -1.
    static int32_t typeOfKeyword(const std::string& member);
    // Whether texts are translated while the current file is read.
    static bool translating();
};

}  // namespace f
