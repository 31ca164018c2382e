#include "protocol/wire/base/WireCommands.h"

#include "logic/commands/LogicCommand.h"
#include "codec/ByteStream.h"
#include "codec/LogicLongCodec.h"

namespace {

// Four one-byte VInts and a 4-byte payload length: the least one record
// takes, which bounds what a count may reserve.
constexpr int32_t kWireCommandMinBytes = 8;

} // namespace

MessageDecodeResult readWireCommand(ByteStream& stream, WireCommandTypes types, WireCommand& out)
{
    out.reset(LogicEncodedCommand::decode(stream, types.debug, types.server));
    if (out != nullptr) {
        // The record carries no executor: the command's own head in the
        // payload names it, and that is what the command runs as.
        if (out->getPayloadLength() > 0) {
            ByteStream head(out->getPayload(), out->getPayloadLength());
            LogicLong executor;
            LogicLongCodec::decode(&head, &executor);
            if (!head.hasReadError()) {
                out->setExecutor(executor);
            }
        }
        return MessageDecodeResult::Ok;
    }
    return stream.hasReadError() ? MessageDecodeResult::ReadError : MessageDecodeResult::BadValue;
}

WireCommandListRead readWireCommandList(ByteStream& stream, int32_t maxCount, WireCommandList& list)
{
    const int32_t count = stream.readVInt();
    if (stream.hasReadError() || count < 0 || count > maxCount) {
        list.makeEmpty();
        return {WireCommandListEnd::CountRefused, count};
    }
    const int32_t fits = stream.getBytesLeft() / kWireCommandMinBytes;
    list.makeEmpty(count < fits ? count : fits);
    for (int32_t i = 0; i < count; ++i) {
        WireCommand command;
        if (readWireCommand(stream, WireCommandTypes{true, true}, command) != MessageDecodeResult::Ok) {
            return {WireCommandListEnd::StoppedAtCommand, count};
        }
        list.add(std::move(command));
    }
    return {WireCommandListEnd::Whole, count};
}

void writeWireCommandList(ChecksumEncoder& encoder, const WireCommandList& list)
{
    encoder.writeVInt(list.size());
    for (int32_t i = 0; i < list.size(); ++i) {
        const LogicEncodedCommand* command = list.get(i);
        if (command != nullptr) {
            command->encode(encoder);
        } else {
            LogicEncodedCommand().encode(encoder);
        }
    }
}
