// An alliance member entry from outside bytes: decoding stays inside the data,
// and an entry that decodes encodes to bytes that decode to an equal entry.
#include "logic_forms.h"

#include "logic/alliance/AllianceMemberEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace fuzzforms;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) {
        return 0;
    }
    AllianceMemberEntry entry;
    ByteStream in(data, static_cast<int32_t>(size));
    if (!entry.decode(in)) {
        return 0;
    }
    ByteStream out(16);
    check(entry.encode(out));
    AllianceMemberEntry again;
    ByteStream back(out.getByteArray(), out.getOffset());
    check(again.decode(back));
    check(again.equals(entry));
    return 0;
}
