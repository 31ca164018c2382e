#pragma once

#include <cstdint>
#include <string>

class VisitedHomeDataMessage;

namespace kv {

class ClientLogic;

// One deck entry of a visited player's profile; an empty slot keeps -1.
struct VisitedCard {
    int32_t cardId = -1;
    int32_t level = -1;
    int32_t count = -1;
    int32_t rarity = -1;
    // The card could be upgraded / is at its maximum level (1 or 0).
    int32_t upgradable = -1;
    int32_t star = -1;
};

// The visited player's profile the profile panel reads.
struct VisitedProfile {
    static constexpr int32_t DeckSize = 8;
    bool valid = false;
    int32_t arena = -1;
    VisitedCard deck[DeckSize];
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
    int64_t playerId = 0;
    int64_t clanId = 0;
    // Unit id of the favourite card (the message's value), -1 none.
    int32_t favouriteCard = -1;
    int32_t prestige = 0;
    int32_t previousSeasonTrophies = 0;
    int32_t bestSeasonTrophies = 0;
    int32_t squadTrophies = 0;
};

// Copies the profile out of the message (at most the deck's eight slots);
// without an avatar the profile is cleared and false returned.
bool readVisitedProfile(const VisitedHomeDataMessage& message, VisitedProfile& profile);
// The process-wide profile of the last visited home.
VisitedProfile& visitedProfile();
// Whether the answer to the last request has arrived.
bool visitedProfileReceived();
// Whether the last request was answered with a home that is not the one
// asked for (another account, or no player in it): it will not come.
bool visitedProfileFailed();
// Clears the received flag, remembers the id and asks the server (nothing
// without a logic or a home).
void requestPlayerProfile(ClientLogic* logic, int64_t playerId);
// The server's answer: taken only when it is for the player last asked for
// (a late reply for an earlier request is ignored, any other one fails the
// request); true when taken.
bool receiveVisitedHome(const VisitedHomeDataMessage& message);
// Forgets the profile, the asked id and the flag.
void resetVisitedProfile();

}  // namespace kv
