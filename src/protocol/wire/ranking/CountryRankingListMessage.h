/*
 * Keeps the country rows together with a timer value, and lends the rows by reference or gives
 * them away whole.
 */
#pragma once

#include <cstdint>
#include <utility>

#include "protocol/wire/base/QuillonMessage.h"
#include "protocol/wire/base/WireList.h"
#include "protocol/wire/ranking/CountryRankingEntry.h"

// The country leaderboard.
class CountryRankingListMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 24409;
    static constexpr int32_t SERVICE_NODE = 13;

    CountryRankingListMessage();
    ~CountryRankingListMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    const WireList<CountryRankingEntry>& getEntries() const { return m_entries; }
    WireList<CountryRankingEntry>& getEntries() { return m_entries; }
    // std::exchange puts a new list in place of the one handed out, so the member does not stay in
    // a moved-from state.
    WireList<CountryRankingEntry> takeEntries() { return std::exchange(m_entries, WireList<CountryRankingEntry>()); }
    int32_t getTimerSeconds() const { return m_timerSeconds; }
    void setTimerSeconds(int32_t value) { m_timerSeconds = value; }

private:
    void clearFields();

    WireList<CountryRankingEntry> m_entries;
    // Has no initializer; the constructor sets it to 0 through clearFields().
    int32_t m_timerSeconds;
};
