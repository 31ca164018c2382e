// Writes the sample's story scroll files, ids 0 .. COUNT - 1: scroll 0 (every
// player's first) into the bundle folder, the others into the content folder
// the local server serves.
//   kv_storytool BUNDLE_DIR CONTENT_DIR [COUNT]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/lib/StoryFileWriter.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: kv_storytool BUNDLE_DIR CONTENT_DIR [COUNT]\n");
        return 2;
    }
    const int count = argc > 3 ? std::atoi(argv[3]) : 12;
    for (int id = 0; id < count; ++id) {
        const std::filesystem::path folder = id == 0 ? argv[1] : argv[2];
        std::filesystem::create_directories(folder);
        char name[32];
        std::snprintf(name, sizeof name, "story_%.3d.bin", id);
        const std::vector<uint8_t> bytes = kv::buildStoryFile(kv::paintStoryImages(id, 512, 256, 128));
        const std::filesystem::path path = folder / name;
        const std::filesystem::path temporary = folder / (std::string(name) + ".part");
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out.good()) {
                std::fprintf(stderr, "kv_storytool: cannot write %s\n", temporary.string().c_str());
                return 1;
            }
        }
        std::filesystem::rename(temporary, path);
    }
    return 0;
}
