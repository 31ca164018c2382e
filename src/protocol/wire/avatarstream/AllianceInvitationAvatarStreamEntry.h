/*
 * Declares the stream entry of type 4, with alliance details and an optional id on top of the
 * common entry fields. It does not override updateFrom, so updating it from another entry changes
 * nothing.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/avatarstream/AvatarStreamEntry.h"

// Forward declarations suffice for references and pointers, but code that destroys the owned
// String must live where its full type is included.
class ByteStream;
class ChecksumEncoder;
class String;

// An invitation to join a clan.
class AllianceInvitationAvatarStreamEntry : public AvatarStreamEntry {
public:
    static constexpr int32_t ENTRY_TYPE = 4;

    AllianceInvitationAvatarStreamEntry();
    ~AllianceInvitationAvatarStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getAvatarStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

    const LogicLong& getAllianceId() const { return m_allianceId; }
    void setAllianceId(const LogicLong& value) { m_allianceId = value; }
    const String* getAllianceName() const { return m_allianceName.get(); }
    void setAllianceName(std::unique_ptr<String> value);
    // Transfers ownership to the caller and leaves the name null.
    std::unique_ptr<String> takeAllianceName();
    int32_t getAllianceBadge() const { return m_allianceBadge; }
    void setAllianceBadge(int32_t value) { m_allianceBadge = value; }
    const std::optional<LogicLong>& getOptionalId() const { return m_optionalId; }
    void setOptionalId(std::optional<LogicLong> value) { m_optionalId = value; }

private:
    void clearFields();

    LogicLong m_allianceId;
    std::unique_ptr<String> m_allianceName;
    int32_t m_allianceBadge;
    // An empty optional means no id was given, which is distinct from an id with default value.
    std::optional<LogicLong> m_optionalId;
};
