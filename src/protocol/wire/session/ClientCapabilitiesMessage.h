/*
 * Declares a message with a number and an owned string, filled by the setters or by decode.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

// The forward declaration suffices because the destructor, the setter and the taker, which need
// the complete String to delete or move ownership, are defined in the source file.
class String;

// Round trip time and capability text, sent after every keep-alive reply during a battle.
class ClientCapabilitiesMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 10107;
    static constexpr int32_t SERVICE_NODE = 1;

    ClientCapabilitiesMessage();
    ~ClientCapabilitiesMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getRoundTripMillis() const { return m_roundTripMillis; }
    void setRoundTripMillis(int32_t value) { m_roundTripMillis = value; }
    // The pointer is borrowed and may be null; setting, taking or decoding a new text ends its
    // life.
    const String* getCapabilities() const { return m_capabilities.get(); }
    void setCapabilities(std::unique_ptr<String> value);
    std::unique_ptr<String> takeCapabilities();

private:
    void clearFields();

    int32_t m_roundTripMillis;
    std::unique_ptr<String> m_capabilities;
};
