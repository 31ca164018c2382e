#pragma once

#include "logic/commands/LogicCommand.h"

// Base of every server command (types 200..499). Its payload ends with the
// server's id of this command instance and then the executor.
class LogicServerCommand : public LogicCommand {
public:
    LogicServerCommand();
    ~LogicServerCommand() override;

    void destruct() override;
    // Writes the tail: server command id, then the executor.
    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    virtual bool getServerFlag() const;

    int32_t getServerCommandId() const { return m_serverCommandId; }
    void setServerCommandId(int32_t id) { m_serverCommandId = id; }

protected:
    int32_t m_serverCommandId;
};
