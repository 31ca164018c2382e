#pragma once

#include "logic/LogicArrayList.h"

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicJSONObject;
class LogicMersenneTwister;

// The story scrolls found in chests: bits 0..23 the scroll id, bit 24 set
// once the player has read it.
class LogicStoryScrolls {
public:
    static constexpr int32_t READ_FLAG = 0x1000000;
    // More entries than the story table could ever hold make a read error.
    static constexpr int32_t MAX_SCROLLS = 4096;

    void clear() { m_scrolls.clear(); }
    void addScroll(int32_t id) { m_scrolls.add(id); }
    void markRead(int32_t id);
    int32_t getUnreadCount() const;
    int32_t getCount() const { return m_scrolls.size(); }
    int32_t get(int32_t index) const { return m_scrolls.get(index); }
    bool contains(int32_t id) const;
    // A new scroll id (0 while none was found), or -1 for none; weightRow is
    // the row of chest drop rates that weighs the rarities.
    int32_t drawScroll(LogicMersenneTwister& random, int32_t weightRow, int32_t level) const;

    void encode(ChecksumEncoder& encoder) const;
    // False (the list left empty) for a count the bound or the bytes cannot hold.
    bool decode(ByteStream& stream);
    // "sto_d", left out when empty.
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);

private:
    LogicArrayList<int32_t> m_scrolls;
};
