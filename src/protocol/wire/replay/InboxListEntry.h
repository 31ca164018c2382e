/*
 * Declares a movable record that owns eight strings. A record is filled by the setters or by
 * decode, written by encode, and emptied by destruct or text by text through the takers.
 */
#pragma once

#include <cstdint>
#include <memory>

// Forward declarations are enough here, as the class only refers to these types by pointer or
// reference. Code that lets a unique_ptr<String> from a taker go out of scope needs the full
// String header.
class ByteStream;
class ChecksumEncoder;
class String;

// One inbox item: eight texts; the client shows the second and the third.
class InboxListEntry {
public:
    InboxListEntry();
    ~InboxListEntry();
    // Declaring the moves rules out implicit copies, so each string keeps a single owner. A
    // moved-from record has null in all eight texts.
    InboxListEntry(InboxListEntry&&) noexcept;
    InboxListEntry& operator=(InboxListEntry&&) noexcept;

    void encode(ChecksumEncoder& encoder) const;
    // Failures stay in the stream's read error.
    void decode(ByteStream& stream);
    // Frees what the record owns and restores the defaults.
    void destruct();

    // The getters lend a pointer that may be null. It stays valid only until that text is
    // replaced, taken or cleared, or the record is destroyed.
    const String* getText1() const { return m_text1.get(); }
    void setText1(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText1();
    const String* getText2() const { return m_text2.get(); }
    void setText2(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText2();
    const String* getText3() const { return m_text3.get(); }
    void setText3(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText3();
    const String* getText4() const { return m_text4.get(); }
    void setText4(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText4();
    const String* getText5() const { return m_text5.get(); }
    void setText5(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText5();
    const String* getText6() const { return m_text6.get(); }
    void setText6(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText6();
    const String* getText7() const { return m_text7.get(); }
    void setText7(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText7();
    const String* getText8() const { return m_text8.get(); }
    void setText8(std::unique_ptr<String> value);
    std::unique_ptr<String> takeText8();

private:
    void clearFields();

    std::unique_ptr<String> m_text1;
    std::unique_ptr<String> m_text2;
    std::unique_ptr<String> m_text3;
    std::unique_ptr<String> m_text4;
    std::unique_ptr<String> m_text5;
    std::unique_ptr<String> m_text6;
    std::unique_ptr<String> m_text7;
    std::unique_ptr<String> m_text8;
};
