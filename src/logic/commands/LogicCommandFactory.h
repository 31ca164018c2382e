#pragma once

#include <cstdint>

class LogicCommand;

// The session's command table: the server commands, the home commands the
// session issues and the debug command. Later command families add rows.
class LogicCommandFactory {
public:
    // New, reset command (caller owns), or null for a type not in the table.
    static LogicCommand* createCommand(int32_t type);
};
