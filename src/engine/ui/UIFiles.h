#pragma once

#include <string>

namespace Json {
class Value;
}

namespace f {

// The whole text of a UI file: the resource of pack slot 0, else the bundle
// file of that name. False (error says why) when neither can be read.
bool readUiFile(const char* path, std::string& text, std::string& error);

// Parses UI JSON (comments allowed). False with the reader's message.
bool parseUiJson(const std::string& text, Json::Value& root, std::string& error);

}  // namespace f
