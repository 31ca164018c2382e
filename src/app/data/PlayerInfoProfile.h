#pragma once

#include <cstdint>
#include <string>

class VisitedHomeDataMessage;

namespace kv {

// One deck entry of a visited player's profile; an empty slot keeps -1.
struct PlayerInfoCard {
    int32_t cardId = -1;
    int32_t level = -1;
    int32_t count = -1;
    int32_t rarity = -1;
    // The card could be upgraded / is at its maximum level (1 or 0).
    int32_t upgradable = -1;
    int32_t star = -1;
};

// The visited player's profile the player-info menu reads.
struct PlayerInfoProfile {
    static constexpr int32_t DeckSize = 8;
    bool valid = false;
    int32_t arena = -1;
    PlayerInfoCard deck[DeckSize];
    int32_t deckScore = 0;
    std::string name;
    std::string clanName;
    int32_t clanBadge = -1;
    int32_t clanRole = -1;
    int32_t level = 0;
    int32_t trophies = 0;
    int32_t bestScore = 0;
    int32_t seasonScore = 0;
    int32_t wins = 0;
    int32_t losses = 0;
    int32_t threeCrownWins = 0;
    int32_t cardsFound = 0;
    int32_t donations = 0;
};

// Copies the profile out of the message (at most the deck's eight slots);
// without an avatar the profile is cleared and false returned.
bool readPlayerInfoProfile(const VisitedHomeDataMessage& message, PlayerInfoProfile& profile);
// The process-wide profile of the last visited home.
PlayerInfoProfile& playerInfoProfile();

}  // namespace kv
