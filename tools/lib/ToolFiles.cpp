/*
 * Reads JSON input and writes binary output for command line tools, reporting failures on stderr
 * and as a false result, so that a tool only has to pass the result on.
 */
#include "tools/lib/ToolFiles.h"

#include "foundation/system/File.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace kv {

bool readToolJson(const char* tool, const char* path, Json::Value& root)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, path);
        return false;
    }
    std::string errors;
    Json::CharReaderBuilder builder;
    bool parsed = false;
    // The parser reports most errors through its result and message string but can also throw;
    // both ways end in the same printed message.
    try {
        parsed = Json::parseFromStream(builder, in, &root, &errors);
    } catch (const std::exception& e) {
        errors = e.what();
    }
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n", path, errors.c_str());
    }
    return parsed;
}

bool writeToolOutput(const char* tool, const char* path, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent path and goes to the current folder, so there is nothing to
    // create.
    if (!parent.empty()) {
        std::error_code ignored; // a folder that cannot be made fails the write below
        std::filesystem::create_directories(parent, ignored);
    }
    const int error = f::File::writeWholeFile(path, -1, bytes.data(), bytes.size());
    if (error != 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, path, std::strerror(error));
        return false;
    }
    return true;
}

} // namespace kv
