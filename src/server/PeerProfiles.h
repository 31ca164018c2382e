#pragma once

#include <cstdint>
#include <string>

class VisitedHomeDataMessage;

// The local server's profiles, answered to a visit: the player itself, the
// sample clan's members (one of each role), a stranger without a clan and
// with an empty deck, and two league players. Unknown ids get no answer.
namespace PeerProfiles {

constexpr int32_t STRANGER_ID = 99990;
// Above the league threshold: a season best just into the first league and
// one in the last.
constexpr int32_t LEAGUE_LOW_ID = 99991;
constexpr int32_t LEAGUE_TOP_ID = 99992;
// The favourite card every generated profile names.
constexpr int32_t FAVOURITE_CARD = 3;

// Fills the answer for the id; the own player (ownLow, ownName) answers
// with its name, a sample clan member with its current role. False when the
// id is nobody's.
bool fill(int32_t idHigh, int32_t idLow, int32_t ownLow, const std::string& ownName, int32_t memberRole,
          VisitedHomeDataMessage& reply);

}  // namespace PeerProfiles
