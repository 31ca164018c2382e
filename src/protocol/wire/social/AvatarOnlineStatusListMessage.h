#pragma once

#include <cstdint>
#include <vector>

#include "foundation/util/LogicLong.h"
#include "codec/LogicList.h"
#include "protocol/wire/base/QuillonMessage.h"

// Online statuses of several friends: a count, then per friend its status
// VInt and avatar id; the list kind follows when the server sent it. The
// list has no null form.
class AvatarOnlineStatusListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 20208;
    static constexpr int32_t SERVICE_NODE = 9;

    AvatarOnlineStatusListMessage();
    ~AvatarOnlineStatusListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    void addStatus(int32_t status, const LogicLong& avatarId);
    int32_t getCount() const { return m_statuses.size(); }
    int32_t getStatus(int32_t index) const { return m_statuses.get(index); }
    const LogicLong& getAvatarId(int32_t index) const { return m_avatarIds[static_cast<size_t>(index)]; }
    int32_t getListKind() const { return m_listKind; }
    void setListKind(int32_t kind) { m_listKind = kind; }

private:
    LogicList<int32_t> m_statuses;
    std::vector<LogicLong> m_avatarIds;
    int32_t m_listKind;
};
