#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

class LogicLeaveAllianceCommand;

// The player left the clan: the leave command in its own encoding.
class AllianceLeaveOkMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24305;
    static constexpr int32_t SERVICE_NODE = 9;

    AllianceLeaveOkMessage();
    ~AllianceLeaveOkMessage() override;

    // False without a command: the payload has no way to leave it out.
    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicLeaveAllianceCommand* getCommand() const { return m_command.get(); }
    void setCommand(std::unique_ptr<LogicLeaveAllianceCommand> value);
    std::unique_ptr<LogicLeaveAllianceCommand> takeCommand();

private:
    std::unique_ptr<LogicLeaveAllianceCommand> m_command;
};
