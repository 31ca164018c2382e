/*
 * Declares a message that names a stream entry by its id alone; the entry's type and content are
 * not part of it. A receiver needs its own copy of the stream to find the entry.
 */
#pragma once

#include <cstdint>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// A clan stream entry was removed.
class AllianceStreamEntryRemovedMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24318;
    static constexpr int32_t SERVICE_NODE = 11;

    AllianceStreamEntryRemovedMessage();
    ~AllianceStreamEntryRemovedMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicLong& getEntryId() const { return m_entryId; }
    void setEntryId(const LogicLong& value) { m_entryId = value; }

private:
    void clearFields();

    LogicLong m_entryId;
};
