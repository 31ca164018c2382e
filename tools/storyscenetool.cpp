// Writes the story scroll scene's sample content into one folder: the seal's
// models (cord, wax, an emblem per rarity), the table under the scroll and
// their textures as image resources.
//   kv_storyscenetool OUT_DIR
#include <cstdio>
#include <string>

#include "tools/lib/StorySceneWriter.h"
#include "tools/lib/ToolFiles.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv_storyscenetool OUT_DIR\n");
        return 2;
    }
    std::string error;
    const std::vector<kv::storyscene::OutputFile> files = kv::storyscene::buildAll(error);
    if (files.empty()) {
        std::fprintf(stderr, "kv_storyscenetool: %s\n", error.c_str());
        return 1;
    }
    for (const kv::storyscene::OutputFile& file : files) {
        if (!kv::writeToolOutput("kv_storyscenetool", (std::string(argv[1]) + "/" + file.name).c_str(), file.bytes)) {
            return 1;
        }
    }
    return 0;
}
