/*
 * Declares a request with an optional avatar id, a filter string owned by the message and a list
 * kind, set before encode() or filled by decode().
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/util/LogicLong.h"
#include "protocol/wire/base/QuillonMessage.h"

// Declared but not defined here, so code that could delete a String, such as the destructor and
// setFilterText(), lives in the .cpp.
class String;

// Asks for a leaderboard of the player's region.
class AskForAvatarLocalRankingListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14404;
    static constexpr int32_t SERVICE_NODE = 13;

    AskForAvatarLocalRankingListMessage();
    ~AskForAvatarLocalRankingListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const std::optional<LogicLong>& getAvatarId() const { return m_avatarId; }
    void setAvatarId(std::optional<LogicLong> value) { m_avatarId = value; }
    // Lends the string without giving it up; the pointer is null when no filter is set and dangles
    // once the filter is replaced or cleared.
    const String* getFilterText() const { return m_filterText.get(); }
    void setFilterText(std::unique_ptr<String> value);
    std::unique_ptr<String> takeFilterText();
    int32_t getListKind() const { return m_listKind; }
    void setListKind(int32_t value) { m_listKind = value; }

private:
    void clearFields();

    std::optional<LogicLong> m_avatarId;
    std::unique_ptr<String> m_filterText;
    int32_t m_listKind;
};
