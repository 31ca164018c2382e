/*
 * Declares a message with a single text, owned by the message and null until it is set or decoded.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

class String;

// An error text from the server.
class ServerErrorMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24115;
    static constexpr int32_t SERVICE_NODE = 10;

    ServerErrorMessage();
    // Kept out of line because String is incomplete here and the unique_ptr needs the full type to
    // delete it.
    ~ServerErrorMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const String* getText() const { return m_text.get(); }
    void setText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText();

private:
    void clearFields();

    std::unique_ptr<String> m_text;
};
