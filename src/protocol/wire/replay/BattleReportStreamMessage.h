#pragma once

#include <cstdint>
#include <utility>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/avatarstream/BattleReportStreamEntry.h"
#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"

// A player's battle reports: the player's id, then each report as its type
// VInt and its fields; every type makes a report that keeps it.
class BattleReportStreamMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24413;
    static constexpr int32_t SERVICE_NODE = 11;

    BattleReportStreamMessage();
    ~BattleReportStreamMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const LogicLong& getAvatarId() const { return m_avatarId; }
    void setAvatarId(const LogicLong& id) { m_avatarId = id; }
    const WireList<BattleReportStreamEntry>& getEntries() const { return m_entries; }
    WireList<BattleReportStreamEntry>& getEntries() { return m_entries; }
    WireList<BattleReportStreamEntry> takeEntries() { return std::exchange(m_entries, WireList<BattleReportStreamEntry>()); }

private:
    LogicLong m_avatarId;
    WireList<BattleReportStreamEntry> m_entries;
};
