/*
 * Declares a request whose only state of its own is one list kind, set before encode() or filled
 * by decode().
 */
#pragma once

#include <cstdint>

#include "protocol/wire/base/QuillonMessage.h"

// Asks for the country leaderboard.
class AskForCountryRankingListMessage : public QuillonMessage {
public:
    // The constants can be read without an instance, while the virtual getters below return the
    // same values through a base pointer.
    static constexpr int32_t MESSAGE_TYPE = 14409;
    static constexpr int32_t SERVICE_NODE = 13;

    AskForCountryRankingListMessage();
    ~AskForCountryRankingListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    int32_t getListKind() const { return m_listKind; }
    void setListKind(int32_t value) { m_listKind = value; }

private:
    void clearFields();

    int32_t m_listKind;
};
