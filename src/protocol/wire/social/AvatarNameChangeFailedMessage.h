/*
 * Holds an error code and an owned, possibly null text, with encode and decode moving both through
 * the message's stream.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

// A forward declaration is enough for the unique_ptr member because the destructor and the methods
// that replace or move the text are defined where String is complete.
class String;

// The name change was refused.
class AvatarNameChangeFailedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20205;
    static constexpr int32_t SERVICE_NODE = 9;

    AvatarNameChangeFailedMessage();
    ~AvatarNameChangeFailedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getErrorCode() const { return m_errorCode; }
    void setErrorCode(int32_t value) { m_errorCode = value; }
    const String* getText() const { return m_text.get(); }
    void setText(std::unique_ptr<String> value);
    // Leaves the text null, so getText returns null afterwards.
    std::unique_ptr<String> takeText();

private:
    void clearFields();

    int32_t m_errorCode;
    std::unique_ptr<String> m_text;
};
