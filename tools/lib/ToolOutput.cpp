/*
 * Writes a tool's finished bytes to a file, creating the folder first and reporting a failure on
 * stderr.
 */
#include "tools/lib/ToolOutput.h"

#include "foundation/system/File.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kv {

bool writeToolOutput(const char* tool, const char* path, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) {
        std::error_code ignored; // a folder that cannot be made fails the write below
        std::filesystem::create_directories(parent, ignored);
    }
    // The result is 0 or an errno value, which is why strerror can turn it into the printed
    // reason.
    const int error = f::File::writeWholeFile(path, -1, bytes.data(), bytes.size());
    if (error != 0) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", tool, path, std::strerror(error));
        return false;
    }
    return true;
}

} // namespace kv
