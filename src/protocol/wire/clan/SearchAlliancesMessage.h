/*
 * Gathers the criteria of a clan search in one message. The setters store what they are given
 * without checking it, so a caller must keep the minimum member count at or below the maximum
 * itself. The name filter is the one owned object; the rest are plain values.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "protocol/wire/base/QuillonMessage.h"

// Enough for the unique_ptr member, as the functions that delete or replace the string are defined
// in the source file.
class String;

// Searches clans.
class SearchAlliancesMessage : public QuillonMessage {
public:
    static constexpr int32_t MESSAGE_TYPE = 14324;
    static constexpr int32_t SERVICE_NODE = 11;

    SearchAlliancesMessage();
    ~SearchAlliancesMessage() override;

    bool encode() override;
    MessageDecodeResult decode() override;
    int32_t getServiceNodeType() const override { return SERVICE_NODE; }
    int32_t getMessageType() const override { return MESSAGE_TYPE; }
    void destruct() override;

    // Null when no name filter is set, which is also the state after takeNameFilter.
    const String* getNameFilter() const { return m_nameFilter.get(); }
    void setNameFilter(std::unique_ptr<String> value);
    std::unique_ptr<String> takeNameFilter();
    int32_t getLocation() const { return m_location; }
    void setLocation(int32_t value) { m_location = value; }
    int32_t getMinimumMembers() const { return m_minimumMembers; }
    void setMinimumMembers(int32_t value) { m_minimumMembers = value; }
    int32_t getMaximumMembers() const { return m_maximumMembers; }
    void setMaximumMembers(int32_t value) { m_maximumMembers = value; }
    int32_t getMinimumScore() const { return m_minimumScore; }
    void setMinimumScore(int32_t value) { m_minimumScore = value; }
    bool getJoinableOnly() const { return m_joinableOnly; }
    void setJoinableOnly(bool value) { m_joinableOnly = value; }
    // The two search values are plain ints at the end of the body, A before B, and both start at
    // 0.
    int32_t getSearchValueA() const { return m_searchValueA; }
    void setSearchValueA(int32_t value) { m_searchValueA = value; }
    int32_t getSearchValueB() const { return m_searchValueB; }
    void setSearchValueB(int32_t value) { m_searchValueB = value; }

private:
    void clearFields();

    // The fields stand in the order in which they are written, which makes it easy to compare them
    // with encode and decode.
    std::unique_ptr<String> m_nameFilter;
    int32_t m_location;
    int32_t m_minimumMembers;
    int32_t m_maximumMembers;
    int32_t m_minimumScore;
    bool m_joinableOnly;
    int32_t m_searchValueA;
    int32_t m_searchValueB;
};
