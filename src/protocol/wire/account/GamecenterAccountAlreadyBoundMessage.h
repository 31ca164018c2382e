/*
 * Declares message type 24212, an account record held by value with an optional owned text beside
 * it.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/account/BoundAccountRecord.h"
#include "protocol/wire/base/QuillonMessage.h"

class String;

// The Game Center login is already bound to another account; a last text follows when the server sent it.
class GamecenterAccountAlreadyBoundMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24212;
    static constexpr int32_t SERVICE_NODE = 1;

    GamecenterAccountAlreadyBoundMessage();
    ~GamecenterAccountAlreadyBoundMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const BoundAccountRecord& getAccount() const { return m_account; }
    // Lets a caller fill the record in place before encode() or take its strings after decode();
    // there is no setter for the record.
    BoundAccountRecord& getAccount() { return m_account; }
    const String* getExtraText() const { return m_extraText.get(); }
    void setExtraText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeExtraText();

private:
    void clearFields();

    BoundAccountRecord m_account;
    // Null when unset, taken or absent from the input of a new message, so users of getExtraText()
    // have to test for it.
    std::unique_ptr<String> m_extraText;
};
