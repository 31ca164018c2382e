#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// One ranked player or clan as the leaderboard and friend score lists keep it.
struct SocialPlayerEntry {
    // Kind bits.
    static constexpr uint8_t Own = 4;
    static constexpr uint8_t ClanMate = 8;
    static constexpr uint8_t Friend = 16;
    static constexpr uint8_t GlobalTopTen = 32;
    static constexpr uint8_t LocalTopTen = 64;

    int64_t id = 0;  // avatar or clan id
    int32_t rank = 0;
    int32_t previousRank = 0;
    std::string name;
    int32_t score = 0;
    int32_t bestScore = 0;
    int32_t pictureKey = 0;  // image cache key, 0 for none
    std::string clanName;
    int32_t clanBadge = -1;
    int32_t memberCount = 0;
    int32_t status = -1;  // -1 not reported, 1 online, 2 in battle
    uint8_t kind = 0;
};

// A list the server announces and then fills entry by entry.
struct SocialPlayerList {
    std::vector<SocialPlayerEntry> entries;
    // The announced count (at least 1 once announced; 0 before).
    int32_t reserved = 0;

    // Clears and expects count entries; a count the server cannot mean is
    // only remembered, never reserved.
    void announce(int32_t count);
    bool complete() const { return reserved > 0 && static_cast<int32_t>(entries.size()) == reserved; }
    int32_t size() const { return static_cast<int32_t>(entries.size()); }
    const SocialPlayerEntry* at(int32_t index) const
    {
        return index >= 0 && index < size() ? &entries[static_cast<size_t>(index)] : nullptr;
    }
};

}  // namespace kv
