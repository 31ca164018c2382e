/*
 * Names story files by id and stores a download in two steps, first a per-process temporary file
 * and then a rename over the final name, after the id, the size and the pack check have passed.
 */
#include "menus/story/StoryFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "online/web/DataDownloader.h"

namespace kv {

std::string storyFileName(int32_t id)
{
    char name[32];
    std::snprintf(name, sizeof name, "story_%.3d.bin", id);
    return name;
}

bool storeStoryFile(const std::string& folder, int32_t id, const uint8_t* bytes, size_t size, std::string& why)
{
    why.clear();
    if (id < 0) {
        why = "no such story";
        return false;
    }
    if (bytes == nullptr || size == 0) {
        why = "empty download";
        return false;
    }
    if (size > StoryBodyCeiling) {
        why = "larger than " + std::to_string(StoryBodyCeiling >> 20) + " MiB";
        return false;
    }
    if (!DataDownloader::verifyPack(bytes, size, why)) {
        return false;
    }
    const std::filesystem::path target = std::filesystem::path(folder) / storyFileName(id);
    // The process id in the name keeps two processes from writing the same temporary file, and
    // staying in the target's folder lets the rename replace it within one file system.
    const std::filesystem::path temporary =
        std::filesystem::path(folder) / (storyFileName(id) + ".tmp-" + std::to_string(::getpid()));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        out.flush();
        if (!out.good()) {
            why = "cannot write " + temporary.string();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    // The stream is closed by now, since its block has ended, so the rename moves a finished file.
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        why = "cannot replace " + target.string() + ": " + error.message();
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace kv
