/*
 * Declares the message with type 16002 for service node 9, holding one link code that is set
 * before encode or filled by decode.
 */
#pragma once

#include <cstdint>

#include "foundation/text/String.h"
#include "protocol/wire/base/QuillonMessage.h"

// The link code the player entered on this device.
class LogicDeviceLinkEnterCodeMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 16002;
    static constexpr int32_t SERVICE_NODE = 9;

    LogicDeviceLinkEnterCodeMessage();
    ~LogicDeviceLinkEnterCodeMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const String& getLinkCode() const { return m_linkCode; }
    // Assigns the text as given; the length limit is applied in decode, not here.
    void setLinkCode(const String& value);

private:
    void clearFields();

    String m_linkCode;
};
