/*
 * Declares the stream entry with type number 4. It encodes to a ChecksumEncoder but decodes from a
 * ByteStream, and it owns the target's name while keeping the target's id by value.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/clanstream/StreamEntry.h"

class ByteStream;
class ChecksumEncoder;
class String;

// A membership event (joined, left, kicked, promoted, ...) naming its target.
class AllianceEventStreamEntry : public StreamEntry {
public:
    // AllianceStreamEntryMessage sends this number as a VInt before the entry, so the receiver
    // reads 4, creates an entry for it and then decodes the fields.
    static constexpr int32_t ENTRY_TYPE = 4;

    AllianceEventStreamEntry();
    ~AllianceEventStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    int32_t getEventKind() const { return m_eventKind; }
    void setEventKind(int32_t value) { m_eventKind = value; }
    const LogicLong& getTargetAvatarId() const { return m_targetAvatarId; }
    void setTargetAvatarId(const LogicLong& value) { m_targetAvatarId = value; }
    // Null when the entry has no target name.
    const String* getTargetName() const { return m_targetName.get(); }
    void setTargetName(std::unique_ptr<String> value);
    std::unique_ptr<String> takeTargetName();

private:
    void clearFields();

    int32_t m_eventKind;
    LogicLong m_targetAvatarId;
    std::unique_ptr<String> m_targetName;
};
