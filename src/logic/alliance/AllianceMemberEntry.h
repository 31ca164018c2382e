#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicLong;
class String;

// One clan member as the server describes it: account id, two texts,
// fourteen integers, two flags and an optional second id, passed through to
// the user interface unchanged. The wire order of the integers differs from
// their numbering: value9 comes first and value8 after the flags.
class AllianceMemberEntry {
public:
    static constexpr int32_t MAX_TEXT_BYTES = 900000;
    static constexpr int32_t VALUE_COUNT = 14;

    AllianceMemberEntry();
    ~AllianceMemberEntry();
    AllianceMemberEntry(const AllianceMemberEntry&) = delete;
    AllianceMemberEntry& operator=(const AllianceMemberEntry&) = delete;

    // False (nothing written) without an account id: the wire form has no
    // way to say it is missing.
    bool encode(ChecksumEncoder& encoder) const;
    // Frees what the entry held, then reads. False on a read error.
    bool decode(ByteStream& stream);
    // Frees the ids and texts; every field back to its initial value.
    void clear();
    // Field-by-field comparison (ids and texts by value).
    bool equals(const AllianceMemberEntry& other) const;

    const LogicLong* getAccountId() const { return m_accountId; }
    const LogicLong* getExtraId() const { return m_extraId; }
    const String* getText1() const { return m_text1; }
    const String* getText2() const { return m_text2; }
    // value1 .. value14 by their number; 0 outside 1..14.
    int32_t getValue(int32_t number) const;
    bool getFlag1() const { return m_flag1; }
    bool getFlag2() const { return m_flag2; }

    // Setters copy what they are given (null clears).
    void setAccountId(const LogicLong* id);
    void setExtraId(const LogicLong* id);
    void setText1(const String* text);
    void setText2(const String* text);
    void setValue(int32_t number, int32_t value);
    void setFlag1(bool flag) { m_flag1 = flag; }
    void setFlag2(bool flag) { m_flag2 = flag; }

private:
    void init();

    LogicLong* m_accountId;
    LogicLong* m_extraId;
    String* m_text1;
    String* m_text2;
    int32_t m_values[VALUE_COUNT]; // value1 at index 0
    bool m_flag1;
    bool m_flag2;
};
