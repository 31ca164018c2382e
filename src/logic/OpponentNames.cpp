/*
 * Builds a computer opponent's display name from two fixed word tables, so mood 1 with index 3
 * gives "Angry Rory".
 */
#include "logic/OpponentNames.h"

namespace {

const char* const kMoods[] = {"Chill ", "Angry ", "Badass "};
constexpr int32_t kMoodCount = static_cast<int32_t>(sizeof(kMoods) / sizeof(kMoods[0]));

// Names of indexes 1..13; lower indexes take the first.
const char* const kNames[] = {"Max", "Jett", "Rory", "Butch", "Rocco", "Viva", "Roxy",
                              "Zane", "Axel", "Ruby", "Jax", "Cleo", "Neo"};
constexpr int32_t kNameCount = static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]));

} // namespace

String getBotName(int32_t mood, int32_t index)
{
    String name;
    if (mood >= 0 && mood < kMoodCount) {
        name += String(kMoods[mood]);
    }
    // Tested against the table's size because index 13 reads slot 12; above it nothing is
    // appended.
    if (index <= kNameCount) {
        name += String(kNames[index <= 1 ? 0 : index - 1]);
    }
    return name;
}
