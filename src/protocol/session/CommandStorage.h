#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "logic/commands/LogicCommandManagerListener.h"

class LogicEncodedCommand;
class LogicRealtimeListener;

namespace Zenthar {

using CommandList = std::vector<std::unique_ptr<LogicEncodedCommand>>;

// Listener of the session's command manager: executes due commands and keeps
// the executed home commands until the next end of turn takes them.
class CommandStorage : public LogicCommandManagerListener {
public:
    CommandStorage();
    ~CommandStorage() override;

    void destruct() override;
    int32_t commandReceived(const LogicEncodedCommand* record, LogicRealtimeListener* level, int32_t mode) override;
    void commandExecuted(LogicEncodedCommand* record) override;

    // The stored commands (the caller owns them); the storage starts empty.
    CommandList takeCommands();
    // Commands that could not be sent go back in front of newer ones.
    void restoreCommands(CommandList commands);
    int32_t getCount() const { return static_cast<int32_t>(m_commands.size()); }

private:
    CommandList m_commands;
};

// Decodes the command with the logic's factory and executes it on level, or
// hands an unknown type to the game's server-command callback. Returns the
// fail code (0 executed; 1 when nobody handles the type).
int32_t executeEncodedCommand(const LogicEncodedCommand& command, LogicRealtimeListener* level, int32_t flags);

} // namespace Zenthar
