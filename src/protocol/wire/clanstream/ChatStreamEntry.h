/*
 * Declares a stream entry whose only field of its own is an owned text. It can be lent with
 * getMessage or moved out with takeMessage.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/clanstream/StreamEntry.h"

class ByteStream;
class ChecksumEncoder;
class String;

// A chat line of the clan stream.
class ChatStreamEntry : public StreamEntry {
public:
    static constexpr int32_t ENTRY_TYPE = 2;

    ChatStreamEntry();
    ~ChatStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    // The borrowed pointer ends with the next decode, setMessage or destruct.
    const String* getMessage() const { return m_message.get(); }
    void setMessage(std::unique_ptr<String> value);
    std::unique_ptr<String> takeMessage();

private:
    void clearFields();

    std::unique_ptr<String> m_message;
};
