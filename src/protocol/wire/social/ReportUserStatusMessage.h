/*
 * Holds two integers that encode and decode treat alike, neither of which is interpreted here.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Result of a report.
class ReportUserStatusMessage : public QuillonMessage {
public:
    // Available without an instance; getMessageType returns the same number through the base
    // class.
    static constexpr int32_t MESSAGE_TYPE = 20117;
    static constexpr int32_t SERVICE_NODE = 1;

    ReportUserStatusMessage();
    ~ReportUserStatusMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getValue1() const { return m_value1; }
    void setValue1(int32_t value) { m_value1 = value; }
    int32_t getValue2() const { return m_value2; }
    void setValue2(int32_t value) { m_value2 = value; }

private:
    void clearFields();

    // Declared in wire order, though it is the call order in encode that fixes the format.
    int32_t m_value1;
    int32_t m_value2;
};
