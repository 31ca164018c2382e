/*
 * Turns command lists and single commands into byte blocks and back, with one ByteStream per call
 * and no state kept between calls. The encoders share writeTurnCommandList, so the end turn and
 * heartbeat tails begin with the same count and commands. The decoders treat an absent or empty
 * block as nothing to read, and the pointers they return belong to the caller.
 */
#include "protocol/session/TurnMessages.h"

#include "logic/commands/LogicEncodedCommand.h"
#include "protocol/codec/ByteStream.h"

namespace TurnMessages {

namespace {

constexpr int32_t kMaxHeartbeatCommands = 1000;

WireBytes turnMessageBytesOf(ByteStream& stream)
{
    std::vector<uint8_t> bytes;
    // A stream without a buffer yields a present but empty block, which the decoders here treat
    // the same as an absent one.
    if (stream.getByteArray() != nullptr)
        bytes.assign(stream.getByteArray(), stream.getByteArray() + stream.getLength());
    return bytes;
}

void writeTurnCommandList(ByteStream& stream, const Zenthar::CommandList& commands)
{
    stream.writeVInt(static_cast<int32_t>(commands.size()));
    for (const auto& command : commands)
        command->encode(stream);
}

} // namespace

WireBytes encodeCommandList(const Zenthar::CommandList& commands)
{
    ByteStream stream(32);
    writeTurnCommandList(stream, commands);
    return turnMessageBytesOf(stream);
}

WireBytes encodeEndTurnTail(const Zenthar::CommandList& commands)
{
    ByteStream stream(32);
    writeTurnCommandList(stream, commands);
    // Null with length -1 is the form encodeHeartbeatTail also writes for an empty state.
    stream.writeBytes(nullptr, -1);
    return turnMessageBytesOf(stream);
}

WireBytes encodeSectorCommandTail(const LogicEncodedCommand* command)
{
    ByteStream stream(32);
    stream.writeBoolean(command != nullptr);
    if (command != nullptr)
        command->encode(stream);
    return turnMessageBytesOf(stream);
}

std::unique_ptr<LogicEncodedCommand> decodeCommand(const WireBytes& bytes)
{
    if (!bytes.has_value() || bytes->empty())
        return nullptr;
    ByteStream stream(bytes->data(), static_cast<int32_t>(bytes->size()));
    return std::unique_ptr<LogicEncodedCommand>(LogicEncodedCommand::decode(stream, true, true));
}

std::unique_ptr<LogicEncodedCommand> decodeSectorCommandTail(const WireBytes& bytes)
{
    if (!bytes.has_value() || bytes->empty())
        return nullptr;
    ByteStream stream(bytes->data(), static_cast<int32_t>(bytes->size()));
    // The error check matters because a flag that could not be read says nothing about whether a
    // command follows.
    if (!stream.readBoolean() || stream.hasReadError())
        return nullptr;
    return std::unique_ptr<LogicEncodedCommand>(LogicEncodedCommand::decode(stream, true, false));
}

HeartbeatTail decodeHeartbeatTail(const WireBytes& bytes)
{
    HeartbeatTail tail;
    if (!bytes.has_value() || bytes->empty())
        return tail;
    ByteStream stream(bytes->data(), static_cast<int32_t>(bytes->size()));
    const int32_t count = stream.readVInt();
    if (stream.hasReadError() || count < 0 || count > kMaxHeartbeatCommands)
        return tail;
    for (int32_t i = 0; i < count; ++i) {
        LogicEncodedCommand* command = LogicEncodedCommand::decode(stream, true, true);
        // After a command that fails to decode, the position of the next one is unknown, so
        // neither later commands nor the state can be read.
        if (command == nullptr)
            return tail;
        tail.commands.emplace_back(command);
    }
    // A block that ends right after its commands is complete and simply has no state.
    if (stream.isAtEnd())
        return tail;
    const int32_t length = stream.readBytesLength();
    // The returned array is owned here and freed below; a length of -1 or 0 leaves the state
    // empty.
    uint8_t* state = stream.readBytes(length, stream.getBytesLeft());
    if (state != nullptr && !stream.hasReadError() && length > 0)
        tail.state.assign(state, state + length);
    delete[] state;
    return tail;
}

WireBytes encodeHeartbeatTail(const Zenthar::CommandList& commands, const std::vector<uint8_t>& state)
{
    ByteStream stream(32);
    writeTurnCommandList(stream, commands);
    stream.writeBytes(state.empty() ? nullptr : state.data(), state.empty() ? -1 : static_cast<int32_t>(state.size()));
    return turnMessageBytesOf(stream);
}

} // namespace TurnMessages
