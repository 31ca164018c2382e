// A list of encoded commands from outside bytes (an end-of-turn or server
// command payload): the count is bounded by the bytes, a refused list is
// empty, and what decodes re-encodes to bytes that decode to the same list.
#include "logic_forms.h"

#include "logic/commands/LogicEncodedCommand.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace fuzzforms;

namespace {

std::string wireOfCommandList(const LogicEncodedCommand::List& list)
{
    ByteStream out(16);
    LogicEncodedCommand::encodeList(out, list);
    return std::string(reinterpret_cast<const char*>(out.getByteArray()), static_cast<size_t>(out.getOffset()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) {
        return 0;
    }
    LogicEncodedCommand::List list;
    ByteStream in(data, static_cast<int32_t>(size));
    if (!LogicEncodedCommand::decodeList(in, list)) {
        check(list.size() == 0);
        return 0;
    }
    const std::string wire = wireOfCommandList(list);
    LogicEncodedCommand::List again;
    ByteStream back(reinterpret_cast<const uint8_t*>(wire.data()), static_cast<int32_t>(wire.size()));
    check(LogicEncodedCommand::decodeList(back, again));
    check(wireOfCommandList(again) == wire);
    LogicEncodedCommand::clearList(list);
    LogicEncodedCommand::clearList(again);
    return 0;
}
