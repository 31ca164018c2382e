/*
 * Declares message type 24211, a result number with an owned text.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

class String;

// Result of a Game Center bind.
class GamecenterAccountBoundMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24211;
    static constexpr int32_t SERVICE_NODE = 10;

    GamecenterAccountBoundMessage();
    ~GamecenterAccountBoundMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getResult() const { return m_result; }
    void setResult(int32_t value) { m_result = value; }
    // The message keeps ownership, so do not delete the pointer; use takeText() to keep the string
    // beyond the message.
    const String* getText() const { return m_text.get(); }
    void setText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText();

private:
    void clearFields();

    // Starts at -1 and returns to -1 in destruct(), so 0 is a value that was set or decoded.
    int32_t m_result;
    std::unique_ptr<String> m_text;
};
