/*
 * Declares the entry for a shared opening, which owns its text and its participant records. The
 * lists are reached by reference, so callers edit them in place instead of replacing them. The
 * second id is optional and its absence is part of the wire form.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/util/LogicLong.h"
#include "codec/LogicList.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/clanstream/CoOpenParticipant.h"
#include "protocol/wire/clanstream/StreamEntry.h"

class String;

// A chest opening shared in the clan; the client carries it without showing it.
class CoOpenStreamEntry : public StreamEntry {
public:
    static constexpr int32_t ENTRY_TYPE = 6;

    CoOpenStreamEntry();
    ~CoOpenStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    const String* getText() const { return m_text.get(); }
    void setText(std::unique_ptr<String> value);
    // Travels as two VInts after its presence flag.
    const std::optional<LogicLong>& getSecondId() const { return m_secondId; }
    // Passing an empty optional removes the id, and encode then writes only a false flag for it.
    void setSecondId(std::optional<LogicLong> value) { m_secondId = value; }
    // The list owns the records, so references to them last only as long as they stay in it.
    WireList<CoOpenParticipant>& getParticipants() { return m_participants; }
    const WireList<CoOpenParticipant>& getParticipants() const { return m_participants; }
    LogicList<int32_t>& getValues() { return m_values; }

private:
    void clearFields();

    std::unique_ptr<String> m_text;
    std::optional<LogicLong> m_secondId;
    WireList<CoOpenParticipant> m_participants;
    // Has no size limit of its own in this class.
    LogicList<int32_t> m_values;
};
