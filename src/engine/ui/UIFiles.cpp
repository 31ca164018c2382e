/*
 * Reads a UI file into a string, trying the resource pack before the file system, and parses such
 * text into a JSON value. Both steps clear the error first and report failure by returning false
 * with a reason.
 */
#include "engine/ui/UIFiles.h"
#include "foundation/resources/JsonDocument.h"

#include <json/json.h>

#include <exception>
#include <memory>

#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"

namespace f {

bool readUiFile(const char* path, std::string& text, std::string& error)
{
    text.clear();
    error.clear();
    if (path == nullptr || path[0] == 0) {
        error = "no path";
        return false;
    }
    uint32_t length = 0;
    std::string packError;
    uint8_t* bytes = ResourcePack::readWhole(path, 0, 0, length, packError);
    if (bytes != nullptr) {
        text.assign(reinterpret_cast<const char*>(bytes), length);
        // readWhole hands over an array the caller must free; the text has its own copy by now.
        delete[] bytes;
        return true;
    }
    File file;
    if (!file.open(path, File::ModeRead, File::LocationResource)) {
        // The pack's own message, when there is one, says more than a plain "not found".
        error = packError.empty() ? std::string("not found: ") + path : packError;
        return false;
    }
    const int size = file.getSize();
    // An empty file is a success with empty text.
    if (size > 0) {
        text.resize(static_cast<size_t>(size));
        if (file.read(text.data(), size) != size) {
            text.clear();
            error = std::string("cut short: ") + path;
            return false;
        }
    }
    return true;
}

bool parseUiJson(const std::string& text, Json::Value& root, std::string& error)
{
    f::JsonReadOptions options;
    options.stackLimit = 200;
    error.clear();
    const bool parsed = f::readJsonDocument(text.data(), text.size(), root, options, &error);
    if (!parsed) {
        // Leaves no half-read tree behind for the caller.
        root = Json::Value();
        if (error.empty()) {
            error = "does not parse";
        }
        return false;
    }
    return true;
}

}  // namespace f
