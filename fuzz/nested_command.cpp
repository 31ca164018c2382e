// A nested command (type, then body) from outside bytes, decoded with the
// permissions of the first byte (bit 4: through the game's table instead);
// whatever decodes re-encodes to the same bytes and executes, check-only and
// applied, on a fresh home.
#include "logic_forms.h"

#include "logic/avatar/LogicClientAvatar.h"
#include "logic/client/ClientLogic.h"
#include "logic/commands/LogicCommand.h"
#include "logic/commands/LogicCommandManager.h"
#include "logic/home/LogicGameHome.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using namespace fuzzforms;

namespace {

// The type goes out ahead of the body, so the bytes can be fed straight back to either decoding
// path below.
std::string wireOfNested(const LogicCommand& command)
{
    ByteStream out(16);
    LogicCommandManager::encodeCommand(out, command);
    return std::string(reinterpret_cast<const char*>(out.getByteArray()), static_cast<size_t>(out.getOffset()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Byte 0 holds the flags, so at least one byte is needed; a lone flag byte leaves an empty
    // stream.
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    // For example, 2 permits server commands but not debug ones, while 4 takes the game's table,
    // where neither permission is passed on.
    const bool allowDebug = (data[0] & 1) != 0;
    const bool allowServer = (data[0] & 2) != 0;
    const bool gameTable = (data[0] & 4) != 0;
    ByteStream in(data + 1, static_cast<int32_t>(size - 1));
    std::unique_ptr<LogicCommand> command;
    if (gameTable) {
        // This path reads the type itself and leaves the body to decodeChecked; a command whose
        // body is refused is dropped here, so it is never encoded or executed.
        command.reset(kv::ClientLogic::createCommand(in.readVInt()));
        if (command != nullptr && !command->decodeChecked(in)) {
            command.reset();
        }
    } else {
        command.reset(LogicCommandManager::decodeCommand(in, allowDebug, allowServer));
    }
    if (command == nullptr) {
        return 0;
    }
    // A debug or server type may come out of the manager only if its flag was set; the table path
    // is exempt.
    check(gameTable || allowDebug || !LogicCommand::isDebugType(command->getCommandType()));
    check(gameTable || allowServer || !LogicCommand::isServerType(command->getCommandType()));
    // The two encodings are compared with each other, not with the input, so leftover input bytes
    // do not fail the run.
    const std::string wire = wireOfNested(*command);
    ByteStream back(reinterpret_cast<const uint8_t*>(wire.data()), static_cast<int32_t>(wire.size()));
    std::unique_ptr<LogicCommand> again;
    if (gameTable) {
        again.reset(kv::ClientLogic::createCommand(back.readVInt()));
        check(again != nullptr && again->decodeChecked(back));
    } else {
        // Both permissions are granted, as the type has already passed the checks above.
        again.reset(LogicCommandManager::decodeCommand(back, true, true));
    }
    check(again != nullptr && wireOfNested(*again) == wire);

    LogicClientAvatar avatar;
    LogicGameHome home;
    home.setAvatar(&avatar);
    // The result of the check is ignored, so execution must also cope with a command that the
    // check would turn down.
    command->execute(&home, LogicCommand::MODE_CHECK);
    command->execute(&home, LogicCommand::MODE_EXECUTE);
    command->destruct();
    home.destruct();
    return 0;
}
