// kv_textool IN.png OUT [--format N] [--mips]
// Writes our PNG as an image resource (a texture of a pack): format 0 RGBA
// (default), 1 RGB, 3 RGBA4444, 4 alpha, 5 RGB565; --mips adds the whole
// mip chain. The resource name is the caller's (".png" names included).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/gfx/ImageCodec.h"
#include "tools/lib/ImageResourceWriter.h"
#include "tools/lib/ToolFiles.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kv_textool IN.png OUT [--format N] [--mips]\n");
        return 2;
    }
    int32_t format = 0;
    bool mips = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mips") == 0) {
            mips = true;
        } else if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
            format = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "kv_textool: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        std::fprintf(stderr, "kv_textool: cannot read %s\n", argv[1]);
        return 1;
    }
    const f::ImageBuffer image = f::decodePng(file.data(), file.size());
    if (image.empty()) {
        std::fprintf(stderr, "kv_textool: %s is not a PNG this tool reads\n", argv[1]);
        return 1;
    }
    std::string error;
    const std::vector<uint8_t> resource =
        kv::writeImageResource(image.pixels.data(), image.width, image.height, format, mips, error);
    if (resource.empty()) {
        std::fprintf(stderr, "kv_textool: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return kv::writeToolOutput("kv_textool", argv[2], resource) ? 0 : 1;
}
