// Pack files from the fuzzer: opening, checksums and reading every entry in
// odd piece sizes must stay inside the file's bytes.
#include "foundation/system/File.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/ResourceStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The first call makes the directory and points File at it; later calls return the same path. It
// must run before a pack is opened by its bare name.
const std::string& bundle()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/kv_fuzz_pack_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            abort();
        }
        // Static, so that the captureless exit handler can reach it. It is constructed before the
        // handler is registered, so it is destroyed only after the handler has run.
        static std::string removeAtExit = made;
        std::atexit([] {
            for (const char* name : {"fuzz.bin"}) {
                std::remove((removeAtExit + "/" + name).c_str());
            }
            // rmdir removes only an empty directory, hence the file goes first.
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
    const std::string path = bundle() + "/fuzz.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes, so the pack reader sees the whole input.
    std::fclose(file);

    f::ResourcePack pack;
    if (pack.open("fuzz.bin") != 0) {
        return 0;
    }
    // The result is unused: entries are read whatever the checksums say.
    pack.isValid(true);
    static uint8_t buffer[3 * f::ResourceStream::CHUNK_SIZE];
    // The last two sizes are larger than a chunk, so one read can span several; the largest just
    // fills the buffer.
    const uint32_t pieces[] = {1, 4095, f::ResourceStream::CHUNK_SIZE + 3, sizeof(buffer)};
    // The caps on entries and rounds bound the time that one input can take.
    for (int32_t i = 0; i < pack.getEntryCount() && i < 64; ++i) {
        f::ResourceStream stream = pack.openResourceByHash(pack.getEntry(i)->nameHash);
        uint32_t total = 0;
        for (int round = 0; round < 64 && stream.getPosition() < stream.getSize(); ++round) {
            const uint32_t piece = pieces[round % 4];
            const uint32_t got = stream.read(buffer, piece);
            // In a 5000-byte entry read without failures, the rounds give 1, 4095 and then the
            // remaining 904 bytes, though far more was asked for.
            if (got > piece || total + got > stream.getSize()) {
                abort();
            }
            total += got;
            if (got == 0) {
                // A chunk that failed: skip past it as a reader would.
                stream.setPosition(stream.getPosition() + 1);
            }
        }
        if (stream.getPosition() > stream.getSize()) {
            abort();
        }
    }
    return 0;
}
