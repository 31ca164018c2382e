#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

class LogicJoinAllianceCommand;

// The player joined (or founded) a clan: the join command in its own encoding.
class AllianceJoinOkMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24303;
    static constexpr int32_t SERVICE_NODE = 9;

    AllianceJoinOkMessage();
    ~AllianceJoinOkMessage() override;

    // False without a command: the payload has no way to leave it out.
    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicJoinAllianceCommand* getCommand() const { return m_command.get(); }
    void setCommand(std::unique_ptr<LogicJoinAllianceCommand> value);
    std::unique_ptr<LogicJoinAllianceCommand> takeCommand();

private:
    std::unique_ptr<LogicJoinAllianceCommand> m_command;
};
