// Language pack resources from the fuzzer, as base and overlay, stored in
// every storage kind; each loaded text is then used as a format.
#include "foundation/system/File.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "tools/lib/ResourcePackWriter.h"
#include "foundation/text/SafeFormat.h"
#include "foundation/text/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Creates the temporary directory on the first call and points the file layer's bundle and user
// directories at it; later calls return the same path. The first call comes from writePack, before
// any pack is opened.
const std::string& bundle()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/kv_fuzz_lang_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            abort();
        }
        // Static so the captureless exit handler can reach it. It is constructed before the
        // handler is registered, so the handler runs before the string is destroyed.
        static std::string removeAtExit = made;
        std::atexit([] {
            // The files go first because rmdir only removes an empty directory; a file that was
            // never written just makes remove fail.
            for (const char* name : {"data.bin", "live.bin"}) {
                std::remove((removeAtExit + "/" + name).c_str());
            }
            rmdir(removeAtExit.c_str());
        });
        f::File::setBundleDirectory(made);
        f::File::setUserDirectories(made, made);
        return std::string(made);
    }();
    return dir;
}

// Wraps the bytes as the single entry of a pack and overwrites the named file from the previous
// input.
void writePack(const char* file, const uint8_t* bytes, size_t length, int32_t kind)
{
    f::ResourcePackWriter writer;
    writer.add("/gen/lang/en.bin", bytes, static_cast<uint32_t>(length), kind);
    const std::vector<uint8_t> pack = writer.build();
    std::FILE* out = std::fopen((bundle() + "/" + file).c_str(), "wb");
    if (out == nullptr) {
        abort();
    }
    std::fwrite(pack.data(), 1, pack.size(), out);
    std::fclose(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) {
        return 0;
    }
    // First byte: storage kind and whether the tail is an overlay.
    const uint8_t control = data[0];
    // A control byte of 5 gives kind 2 with an overlay. Nine body bytes then split into 4 for the
    // base and 5 for the overlay.
    const int32_t kind = control % 3;
    const bool overlay = (control & 4) != 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    const size_t split = overlay ? length / 2 : length;

    writePack("data.bin", body, split, kind);
    // Both slots are closed even without an overlay, otherwise slot 4 could still hold the
    // previous input's pack.
    f::ResourcePack::close(0);
    f::ResourcePack::close(4);
    // The writer built this container, so failing to open it is an error and not a refused input.
    if (f::ResourcePack::open("data.bin", 0) != 0) {
        abort();
    }
    if (overlay) {
        writePack("live.bin", body + split, length - split, kind);
        if (f::ResourcePack::open("live.bin", 4) != 0) {
            abort();
        }
    }

    kv::Localization::clear();
    kv::Localization::load("/gen/lang/en.bin", "/gen/lang/en.bin", 4);
    const int32_t count = kv::Localization::getTextCount();
    // Starts at -1 and includes the count itself to probe just outside both ends; the 4096 cap
    // bounds the time per input.
    for (int32_t i = -1; i <= count && i < 4096; ++i) {
        const String& text = kv::Localization::getTextByIndex(i);
        if (text.getByteLength() > kv::Localization::MAX_TEXT_BYTES) {
            abort();
        }
        // The text comes from the input, so its conversions may disagree with these four arguments
        // in type or number.
        const String formatted = f::SafeFormat::format(text.c_str(), {7, "seven", 7.5, int64_t(-7)});
        (void)formatted;
    }
    (void)kv::Localization::getText("TID_NORMAL");
    return 0;
}
