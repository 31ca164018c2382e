#pragma once

#include <cstdint>
#include <memory>

#include "logic/commands/LogicEncodedCommand.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"

class ByteStream;
class ChecksumEncoder;

// Commands as messages carry them: one owned record, or a counted list that
// may be null (it then goes out as count 0).
using WireCommand = std::unique_ptr<LogicEncodedCommand>;
using WireCommandList = WireList<LogicEncodedCommand>;

// Which command types a field takes: debug (1000 and above) and server
// (200..499) types each on their own; every other type always.
struct WireCommandTypes {
    bool debug;
    bool server;
};

// One record. Ok with the command, ReadError when the payload broke off,
// BadValue (only the type consumed) for a type the field does not take.
MessageDecodeResult readWireCommand(ByteStream& stream, WireCommandTypes types, WireCommand& out);

// How a counted list read ended.
enum class WireCommandListEnd : int32_t {
    Whole = 0,
    // The count was negative or over the list's maximum: the list is empty
    // and nothing after the count was read.
    CountRefused = 1,
    // A record failed; the list keeps the records before it.
    StoppedAtCommand = 2,
};

struct WireCommandListRead {
    WireCommandListEnd end;
    // The count as it came, for reports.
    int32_t count;
};

// A VInt count, then that many records of every type. The list becomes
// present (empty at worst); room is reserved only for what the bytes left
// can hold.
WireCommandListRead readWireCommandList(ByteStream& stream, int32_t maxCount, WireCommandList& list);
// The count (0 for a null list), then each record; an empty slot goes out
// as an unset record so that count and records agree.
void writeWireCommandList(ChecksumEncoder& encoder, const WireCommandList& list);
