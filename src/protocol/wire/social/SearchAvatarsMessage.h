/*
 * Holds five plain integers that pass between the accessors and the stream unchanged and without
 * interpretation.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Searches players; this client never sends it.
class SearchAvatarsMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14601;
    static constexpr int32_t SERVICE_NODE = 11;

    SearchAvatarsMessage();
    ~SearchAvatarsMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    // Zeroes the values through clearFields before the base class destruct runs; the defaulted C++
    // destructor has no such step.
    void destruct() override;

    int32_t getValue1() const { return m_value1; }
    void setValue1(int32_t value) { m_value1 = value; }
    int32_t getValue2() const { return m_value2; }
    void setValue2(int32_t value) { m_value2 = value; }
    int32_t getValue3() const { return m_value3; }
    void setValue3(int32_t value) { m_value3 = value; }
    int32_t getValue4() const { return m_value4; }
    void setValue4(int32_t value) { m_value4 = value; }
    int32_t getValue5() const { return m_value5; }
    void setValue5(int32_t value) { m_value5 = value; }

private:
    void clearFields();

    // None of the five has an initializer, so a fresh message reads as zeros because the
    // constructor calls clearFields.
    int32_t m_value1;
    int32_t m_value2;
    int32_t m_value3;
    int32_t m_value4;
    int32_t m_value5;
};
