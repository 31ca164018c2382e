// Downloaded story scroll files from the fuzzer, as the story scroll screen
// keeps and reads them: a file that is not a whole pack is refused and
// nothing is kept; a kept one gives its pictures whole (RGBA, within the
// side limit) or none at all. Byte 0 bit 0 set: the pack's checksum is made
// right first, so the bytes behind it are reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "foundation/system/File.h"
#include "menus/story/StateMenuStoryScroll.h"
#include "menus/story/StoryFiles.h"

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool wholePicture(const f::ImageBuffer& image)
{
    return !image.empty() && image.width > 0 && image.height > 0 && image.width <= kv::StoryPictureMaxSide &&
           image.height <= kv::StoryPictureMaxSide &&
           image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4u;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        char name[] = "/tmp/kv_fuzz_story_XXXXXX";
        const char* made = mkdtemp(name);
        const std::string path = made != nullptr ? made : "/tmp";
        f::File::setUserDirectories(path.c_str(), path.c_str());
        if (made != nullptr) {
            static std::string removeAtExit = path;
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(removeAtExit, ignored);
            });
        }
        return path;
    }();
    if (size < 1 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    // The checksum covers bytes 12 to the end and sits at byte 8.
    if ((data[0] & 1) != 0 && file.size() >= 16) {
        const uLong crc = crc32(0L, file.data() + 12, static_cast<uInt>(file.size() - 12));
        for (int i = 0; i < 4; ++i)
            file[8 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (8 * i));
    }
    constexpr int32_t kId = 7;
    const std::filesystem::path kept = std::filesystem::path(folder) / kv::storyFileName(kId);
    std::error_code ignored;
    std::filesystem::remove(kept, ignored);
    std::string why;
    const bool stored = kv::storeStoryFile(folder, kId, file.data(), file.size(), why);
    check(stored == why.empty());
    check(stored == std::filesystem::exists(kept));
    if (!stored)
        return 0;
    kv::StoryPictures pictures;
    if (kv::loadStoryPictures(kId, true, true, pictures)) {
        check(wholePicture(pictures.picture));
        check(wholePicture(pictures.thumbnail));
    }
    return 0;
}
