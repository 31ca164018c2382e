// Atlas frame files from the fuzzer, stored in every pack entry kind (first
// byte): a file either loads whole, with every record inside its bytes, or
// leaves the table as it was.
#include "foundation/resources/AtlasFrames.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "tools/lib/ResourcePackWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A private folder that serves as bundle and Documents, removed at exit.
const std::string& folder()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/kv_fuzz_atlas_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            abort();
        }
        static std::string removeAtExit = made;
        std::atexit([] {
            unlink((removeAtExit + "/data.bin").c_str());
            rmdir(removeAtExit.c_str());
        });
        f::File::setBundleDirectory(made);
        f::File::setUserDirectories(made, made);
        return std::string(made);
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 17)) {
        return 0;
    }
    const uint8_t* body = data + 1;
    const uint32_t length = static_cast<uint32_t>(size - 1);
    f::ResourcePackWriter writer;
    writer.add("/ui/atlas.frames", body, length, data[0] % 3);
    // Written in place: a synced, renamed write per input would be slow.
    const std::vector<uint8_t> pack = writer.build();
    std::FILE* out = std::fopen((folder() + "/data.bin").c_str(), "wb");
    if (out == nullptr || std::fwrite(pack.data(), 1, pack.size(), out) != pack.size() || std::fclose(out) != 0) {
        abort();
    }
    f::ResourcePack::close(f::ResourcePack::SlotData);
    if (f::ResourcePack::open("data.bin", f::ResourcePack::SlotData) != 0) {
        abort();
    }

    f::Ui::AtlasFrames frames;
    frames.allocate(2);
    if (!frames.load("/ui/atlas.frames")) {
        // Refused: the table is the one it had.
        if (frames.getCount() != 2 || frames.getFrame(1) == nullptr) {
            abort();
        }
        return 0;
    }
    const uint32_t count = frames.getCount();
    if (length < 4 || count > (length - 4) / f::Ui::AtlasFrames::RECORD_SIZE) {
        abort();
    }
    for (uint32_t i = 0; i < count; ++i) {
        (void)frames.getFrame(static_cast<int32_t>(i))->nameHash;
    }
    if (frames.getFrame(static_cast<int32_t>(count)) != nullptr) {
        abort();
    }
    const f::Ui::AtlasFrames::Frame* first = frames.findFrameRecord("bg_00.png");
    if ((count == 0) != (first == nullptr)) {
        abort();
    }
    return 0;
}
