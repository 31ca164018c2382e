/*
 * Reads and writes a record of eight strings, each owned by the record through a unique_ptr. The
 * strings carry no tag or index of their own here, so position alone tells them apart, and encode
 * and decode must keep the same order. Setters and takers pass ownership in and out, while
 * clearFields serves both the constructor and destruct.
 */
#include "foundation/text/String.h"
#include "codec/ByteStream.h"
#include "protocol/wire/replay/InboxListEntry.h"

InboxListEntry::InboxListEntry()
{
    clearFields();
}

// The destructor and the moves are defaulted here and not in the header, because unique_ptr needs
// the complete String type to delete it and the header only forward-declares String.
InboxListEntry::~InboxListEntry() = default;
InboxListEntry::InboxListEntry(InboxListEntry&&) noexcept = default;
InboxListEntry& InboxListEntry::operator=(InboxListEntry&&) noexcept = default;

void InboxListEntry::encode(ChecksumEncoder& encoder) const
{
    // get() lends the pointer for the call and the record stays the owner. A text that was never
    // set, or was already taken, is passed as null.
    encoder.writeString(m_text1.get());
    encoder.writeString(m_text2.get());
    encoder.writeString(m_text3.get());
    encoder.writeString(m_text4.get());
    encoder.writeString(m_text5.get());
    encoder.writeString(m_text6.get());
    encoder.writeString(m_text7.get());
    encoder.writeString(m_text8.get());
}

void InboxListEntry::decode(ByteStream& stream)
{
    // reset takes ownership of the returned string and frees the one held before, so a record can
    // be decoded into twice without leaking. Nothing is checked between the reads; the caller
    // looks at the stream's read error afterwards.
    m_text1.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_text2.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_text3.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_text4.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_text5.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_text6.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_text7.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
    m_text8.reset(stream.readString(ChecksumEncoder::MAX_STRING_BYTES));
}

void InboxListEntry::destruct()
{
    clearFields();
}

void InboxListEntry::clearFields()
{
    m_text1.reset();
    m_text2.reset();
    m_text3.reset();
    m_text4.reset();
    m_text5.reset();
    m_text6.reset();
    m_text7.reset();
    m_text8.reset();
}

void InboxListEntry::setText1(std::unique_ptr<String> value)
{
    // The assignment frees the text held before, and passing null simply clears the field. The
    // other setters work the same way.
    m_text1 = std::move(value);
}

std::unique_ptr<String> InboxListEntry::takeText1()
{
    // Moving out leaves the member null, so a second take returns null, and so does getText1 until
    // a new text is set or decoded.
    return std::move(m_text1);
}

void InboxListEntry::setText2(std::unique_ptr<String> value)
{
    m_text2 = std::move(value);
}

std::unique_ptr<String> InboxListEntry::takeText2()
{
    return std::move(m_text2);
}

void InboxListEntry::setText3(std::unique_ptr<String> value)
{
    m_text3 = std::move(value);
}

std::unique_ptr<String> InboxListEntry::takeText3()
{
    return std::move(m_text3);
}

void InboxListEntry::setText4(std::unique_ptr<String> value)
{
    m_text4 = std::move(value);
}

std::unique_ptr<String> InboxListEntry::takeText4()
{
    return std::move(m_text4);
}

void InboxListEntry::setText5(std::unique_ptr<String> value)
{
    m_text5 = std::move(value);
}

std::unique_ptr<String> InboxListEntry::takeText5()
{
    return std::move(m_text5);
}

void InboxListEntry::setText6(std::unique_ptr<String> value)
{
    m_text6 = std::move(value);
}

std::unique_ptr<String> InboxListEntry::takeText6()
{
    return std::move(m_text6);
}

void InboxListEntry::setText7(std::unique_ptr<String> value)
{
    m_text7 = std::move(value);
}

std::unique_ptr<String> InboxListEntry::takeText7()
{
    return std::move(m_text7);
}

void InboxListEntry::setText8(std::unique_ptr<String> value)
{
    m_text8 = std::move(value);
}

std::unique_ptr<String> InboxListEntry::takeText8()
{
    return std::move(m_text8);
}
