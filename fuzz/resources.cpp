// Resource definitions from the fuzzer: the bytes up to the first NUL are
// "/world/resources0.json", the rest "/world/units.json" (an Include
// target). Any document must build a catalogue whose every index, finder
// and unload stays in bounds, and nothing may throw.
#include "foundation/models/ResourceObject.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/resources/Resources.h"
#include "foundation/system/File.h"
#include "tools/lib/ResourcePackWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const std::string& bundle()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/kv_fuzz_resources_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            abort();
        }
        static std::string removeAtExit = made;
        std::atexit([] {
            std::remove((removeAtExit + "/data.bin").c_str());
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
    if (size > 1u << 16) {
        return 0;
    }
    const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t mainLength = split != nullptr ? static_cast<size_t>(split - data) : size;
    f::ResourcePackWriter writer;
    writer.add("/world/resources0.json", data, static_cast<uint32_t>(mainLength), 0);
    if (split != nullptr) {
        writer.add("/world/units.json", split + 1, static_cast<uint32_t>(size - mainLength - 1), 0);
    }
    writer.add("/pack.txt", "fuzz", 4, 0);
    if (!writer.writeFile(bundle() + "/data.bin") || f::ResourcePack::open("data.bin", 0) != 0) {
        return 0;
    }
    kv::Resources::init(kv::Resources::DEFAULT_FILE);
    const int32_t count = kv::Resources::getCount();
    for (int32_t i = -1; i <= count; ++i) {
        kv::ResourceObject* object = kv::Resources::get(i);
        if ((object != nullptr) != (i >= 0 && i < count)) {
            abort();
        }
        // Names are looked up as C strings: one holding a NUL (a document may
        // carry one) cannot be found by name, which is all it costs.
        if (object != nullptr && object->m_name.find('\0') == std::string::npos) {
            bool found = false;
            if (kv::Resources::findByName(object->m_name.c_str(), &found) > i || !found) {
                abort();
            }
        }
    }
    kv::Resources::findLayerGroups("Units");
    kv::Resources::unloadOnDemand();
    kv::Resources::shutdown();
    f::ResourcePack::close(0);
    return 0;
}
