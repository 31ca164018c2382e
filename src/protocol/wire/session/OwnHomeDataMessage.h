#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// The player's home and avatar; they travel as the raw tail of the payload until their records exist on this
// side.
class OwnHomeDataMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24101;
    static constexpr int32_t SERVICE_NODE = 10;

    OwnHomeDataMessage();
    ~OwnHomeDataMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireBytes& getHomeTail() const { return m_homeTail; }
    void setHomeTail(WireBytes value) { m_homeTail = std::move(value); }
    WireBytes takeHomeTail() { return std::exchange(m_homeTail, WireBytes()); }

private:
    void clearFields();

    WireBytes m_homeTail;
};
