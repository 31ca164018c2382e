/*
 * Holds a single owned name that is null after construction, after destruct and after takeName.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

class String;

// Asks whether a name is valid; this client never sends it.
class AvatarNameCheckRequestMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14600;
    static constexpr int32_t SERVICE_NODE = 9;

    AvatarNameCheckRequestMessage();
    // Defined out of line because destroying m_name needs the full String type, which this header
    // just forward-declares.
    ~AvatarNameCheckRequestMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // The pointer is borrowed: setName, decode or destruct frees the string behind it.
    const String* getName() const { return m_name.get(); }
    void setName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeName();

private:
    void clearFields();

    std::unique_ptr<String> m_name;
};
