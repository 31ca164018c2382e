#pragma once

// What the application's screen services share across their files, one file
// per concern: the home and its avatar, ids and colours packed as the screens
// take them, the state ids they open and the records kept for tests.

#include <cstdint>

#include "app/states/AppScreenServices.h"

class LogicClientAvatar;
class LogicGameHome;
class LogicLong;

namespace kv {
namespace appservices {

// The fly-in's kind of the home's crown counter.
inline constexpr int32_t kCrownKind = 4;
inline constexpr int32_t kCardInfoState = 1;
inline constexpr int32_t kShopConfirmState = 26;
inline constexpr int32_t kFreeChestBoostState = 64;
inline constexpr int32_t kSlotsFullState = 65;
inline constexpr int32_t kMissingGemsState = 53;
inline constexpr int32_t kTutorialBubbleState = 33;
inline constexpr int32_t kTrainingSound = 131;

LogicGameHome* appHome();
const LogicClientAvatar* appAvatar();
// A 64-bit id as (high << 32) | low, the low half unsigned.
int64_t packedId(const LogicLong* id);
uint32_t packColour(const float colour[4]);

extern ChestConfirmRequest g_chestConfirm;
extern MissingGemsRequest g_missingGems;
extern ShopConfirmRecord g_shopConfirm;
extern bool g_slotsFullDailyLimit;

}  // namespace appservices
}  // namespace kv
