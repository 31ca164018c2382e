#pragma once

#include <cstdint>
#include <string>

namespace kv {

// The text of the results' trophy tip: the local player's banner record
// (bit 31: a team bonus; byte 0: base score + 70, byte 1: party trophies +
// 100, byte 2: total trophies + 100), the player's score and the own team's
// crowns against the other's. Empty when there is nothing to tell (no bonus,
// or neither count). The texts come from text(index); those used as formats
// go through the checked formatter, so a translation cannot misuse them.
using TrophyInfoTextLookup = std::string (*)(int32_t index);
std::string formatTrophyInfo(uint32_t record, int32_t score, int32_t ownCrowns, int32_t otherCrowns,
                             TrophyInfoTextLookup text = nullptr);

}  // namespace kv
