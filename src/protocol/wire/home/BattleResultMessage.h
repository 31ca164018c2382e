/*
 * Holds the fields of one message as plain values that a sender sets before encode and a receiver
 * reads after decode. The setters store what they are given without range checks, and encode
 * writes it unchanged. The byte block can also be moved in and out, so a large one need not be
 * copied. A new field needs a member, accessors, a line in clearFields and matching places in
 * encode and decode.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireFields.h"

// The outcome of a battle.
class BattleResultMessage : public QuillonMessage {
public:
    // Static, so code can name the type without an instance; getMessageType returns the same
    // number through the virtual interface.
    static constexpr int32_t MESSAGE_TYPE = 20225;
    static constexpr int32_t SERVICE_NODE = 9;

    BattleResultMessage();
    ~BattleResultMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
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
    int32_t getValue6() const { return m_value6; }
    void setValue6(int32_t value) { m_value6 = value; }
    int32_t getValue7() const { return m_value7; }
    void setValue7(int32_t value) { m_value7 = value; }
    int32_t getValue8() const { return m_value8; }
    void setValue8(int32_t value) { m_value8 = value; }
    int32_t getValue9() const { return m_value9; }
    void setValue9(int32_t value) { m_value9 = value; }
    int32_t getValue10() const { return m_value10; }
    void setValue10(int32_t value) { m_value10 = value; }
    int32_t getValue11() const { return m_value11; }
    void setValue11(int32_t value) { m_value11 = value; }
    int32_t getValue12() const { return m_value12; }
    void setValue12(int32_t value) { m_value12 = value; }
    int32_t getValue13() const { return m_value13; }
    void setValue13(int32_t value) { m_value13 = value; }
    // The reference points into the message: setData, takeData, decode and destruct change what it
    // shows.
    const WireBytes& getData() const { return m_data; }
    // Taken by value and then moved, so a caller that passes a temporary or uses std::move avoids
    // a copy.
    void setData(WireBytes value) { m_data = std::move(value); }
    // Hands the block to the caller and leaves a default-constructed WireBytes behind, so a second
    // call returns that empty object and not the data.
    WireBytes takeData() { return std::exchange(m_data, WireBytes()); }
    bool getFlag() const { return m_flag; }
    void setFlag(bool value) { m_flag = value; }
    int32_t getValue16() const { return m_value16; }
    void setValue16(int32_t value) { m_value16 = value; }
    int32_t getValue17() const { return m_value17; }
    void setValue17(int32_t value) { m_value17 = value; }
    int32_t getValue18() const { return m_value18; }
    void setValue18(int32_t value) { m_value18 = value; }
    int32_t getValue19() const { return m_value19; }
    void setValue19(int32_t value) { m_value19 = value; }

private:
    // Not virtual, so the constructor can call it without depending on dynamic dispatch.
    void clearFields();

    // Members are declared in wire order, which makes encode and decode easy to compare against
    // this list.
    int32_t m_value1;
    int32_t m_value2;
    int32_t m_value3;
    int32_t m_value4;
    int32_t m_value5;
    int32_t m_value6;
    int32_t m_value7;
    int32_t m_value8;
    int32_t m_value9;
    int32_t m_value10;
    int32_t m_value11;
    int32_t m_value12;
    int32_t m_value13;
    WireBytes m_data;
    bool m_flag;
    int32_t m_value16;
    int32_t m_value17;
    int32_t m_value18;
    int32_t m_value19;
};
