#pragma once

#include <cstddef>
#include <string>

namespace Json {
class Value;
}

namespace f {

struct JsonReadOptions {
    int stackLimit = 64;         // deepest nesting accepted
    bool failIfExtra = false;    // refuse bytes after the document
    bool rejectDupKeys = false;  // refuse an object naming a key twice
    bool allowComments = true;    // jsoncpp's own default
};

// Reads bytes as one JSON document with jsoncpp. jsoncpp reports nesting past
// the limit by throwing; that is a refusal here like any other, so hostile
// files never end the process. A refused document leaves root null and the
// reader's text in errors (when given); null bytes read as empty.
bool readJsonDocument(const char* bytes, size_t length, Json::Value& root, const JsonReadOptions& options = {},
                      std::string* errors = nullptr);

}  // namespace f
