/*
 * Declares the join request entry with its two owned texts and its state. Getters lend the texts,
 * setters take ownership, and the take methods hand them to the caller.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/clanstream/StreamEntry.h"

class ByteStream;
class ChecksumEncoder;
class String;

// A player's request to join the clan, with the text the applicant wrote.
class JoinRequestAllianceStreamEntry : public StreamEntry {
public:
    static constexpr int32_t ENTRY_TYPE = 3;

    JoinRequestAllianceStreamEntry();
    ~JoinRequestAllianceStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    const String* getMessage() const { return m_message.get(); }
    void setMessage(std::unique_ptr<String> value);
    std::unique_ptr<String> takeMessage();
    const String* getSecondText() const { return m_secondText.get(); }
    // The previous text is freed when a new one is set.
    void setSecondText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeSecondText();
    int32_t getState() const { return m_state; }
    // Stores the number as given, without a range check.
    void setState(int32_t value) { m_state = value; }

private:
    void clearFields();

    // Either text may be null, which is also the state after construction.
    std::unique_ptr<String> m_message;
    std::unique_ptr<String> m_secondText;
    int32_t m_state;
};
