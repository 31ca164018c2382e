#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

// A story scroll's file: "story_" and the id with at least three digits
// ("story_007.bin", "story_1234.bin"), downloaded from the content server's
// "/content/" path and kept in the documents folder.
std::string storyFileName(int32_t id);

// A story download above this is refused (the request's ceiling).
constexpr uint64_t StoryBodyCeiling = 8u << 20;

// Keeps a downloaded story file: refused when above the ceiling or not a
// whole pack (why says so), and then the file already there stays as it
// was; else written beside it and renamed over it, so the folder holds
// either the old file or the whole new one.
bool storeStoryFile(const std::string& folder, int32_t id, const uint8_t* bytes, size_t size, std::string& why);

}  // namespace kv
