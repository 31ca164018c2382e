#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace f {
class UINode;
}

namespace kv {

// A statistics row's icon (a "UI:Menu" frame) and its name's text index.
struct CardPropertyName {
    int32_t icon = -1;
    int32_t text = -1;
};

// Built once at start-up, never changed.
extern const std::map<std::string, CardPropertyName> g_cardPropertyNames;
// The unit types that spawn others, to the row naming the spawned unit's level.
extern const std::map<int32_t, std::string> g_spawnedUnitLevelNames;
extern const std::map<int32_t, std::string> g_unitSpeedNames;
extern const std::map<int32_t, std::string> g_unitMovementNames;

const std::string& getUnitMovementName(int32_t unitType);
const std::string& getUnitSpeedName(int32_t unitType);
// A localised word.
std::string getUnitSlingDistanceText(int32_t unitType);

namespace cardprops {

constexpr int32_t RowCount = 12;
constexpr int32_t TypeText = 1042;
constexpr int32_t RaiseSound = 75;

// What a number row shows: the value between the level's and the next's at
// progress x, ticks as seconds for the timed names, the damage per second
// or the crit share in brackets.
std::string valueText(const std::string& name, int32_t current, int32_t next, float x, const int32_t* interval);
// The increment still to come (0: none) and its text.
int32_t increment(int32_t current, int32_t next, float x);
std::string incrementText(const std::string& name, int32_t delta);
bool isTickName(const std::string& name);
// The shown word of a worded property ("Fast" and the others), localised.
std::string wordText(const std::string& word);
int32_t movementIcon(const std::string& word);

// A sprite's atlas frame (other nodes and negative frames are left alone).
void setSpriteFrame(f::UINode* node, int32_t frame);

// The row node "PROP" + n under the container (null when absent).
f::UINode* rowNode(f::UINode* container, int32_t n);

}  // namespace cardprops

}  // namespace kv
