#pragma once

#include "foundation/text/String.h"

#include <cstdint>

// Display name of a computer opponent: the mood prefix (0 "Chill ", 1
// "Angry ", 2 "Badass ", none for another mood) followed by the name of the
// index (1 or less "Max" .. 13 "Neo", none above 13).
String getBotName(int32_t mood, int32_t index);
