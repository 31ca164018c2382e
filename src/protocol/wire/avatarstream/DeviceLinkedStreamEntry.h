/*
 * Declares a stream entry that adds only its type id to the base entry.
 */
#pragma once

#include <cstdint>

#include "protocol/wire/avatarstream/AvatarStreamEntry.h"

class ByteStream;
class ChecksumEncoder;

// Notice that another device was linked to the account.
class DeviceLinkedStreamEntry : public AvatarStreamEntry {
public:
    // Sent ahead of the entry's fields, so the receiver knows which class must read them.
    static constexpr int32_t ENTRY_TYPE = 9;

    DeviceLinkedStreamEntry();
    ~DeviceLinkedStreamEntry() override;

    void encode(ChecksumEncoder& encoder) const override;
    void decode(ByteStream& stream) override;
    int32_t getAvatarStreamEntryType() const override { return ENTRY_TYPE; }
    void destruct() override;

private:
    void clearFields();
};
