#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireCommands.h"

// A server command for the home: only types 200..499 are taken.
class AvailableServerCommandMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24111;
    static constexpr int32_t SERVICE_NODE = 9;

    AvailableServerCommandMessage();
    ~AvailableServerCommandMessage() override;

    // False without a command: the payload has no way to leave it out.
    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicEncodedCommand* getCommand() const { return m_command.get(); }
    void setCommand(WireCommand command) { m_command = std::move(command); }
    WireCommand takeCommand() { return std::move(m_command); }

private:
    void clearFields();

    WireCommand m_command;
};
