/*
 * Declares a message whose own payload is one int, set before encode or filled by decode.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// How many inbox items wait.
class InboxCountMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24447;
    static constexpr int32_t SERVICE_NODE = 1;

    InboxCountMessage();
    ~InboxCountMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getCount() const { return m_count; }
    void setCount(int32_t value) { m_count = value; }

private:
    void clearFields();

    // Has no initializer here: the constructor sets it to 0 through clearFields, and destruct
    // brings it back to 0.
    int32_t m_count;
};
