#pragma once

#include <cstdint>

namespace kv {

// The two social reminders (connect Facebook, join the Discord community),
// each tied to a hidden achievement whose reward the reminder popup claims.
namespace reminders {
constexpr int32_t Facebook = 0;
constexpr int32_t Discord = 1;
// Achievement kinds of the two.
constexpr int32_t FacebookKind = 106;
constexpr int32_t DiscordKind = 107;
// Stored states: never shown, shown, the player pressed the action, done.
constexpr int32_t Never = 0;
constexpr int32_t Shown = 2;
constexpr int32_t Acted = 3;
constexpr int32_t Done = 4;
}  // namespace reminders

// What the claim button claims: the gems of the next tier (0 none), the
// achievement entry and its reference.
struct ReminderClaim {
    int32_t gems = 0;
    int32_t achievement = -1;
    int32_t reference = -1;
};

// Codes: 0 nothing to show, 1 show the reminder, 2 already shown (not
// forced), 3 reached with its reward unclaimed, 4 done.
struct ReminderResult {
    int32_t code = 0;
    ReminderClaim claim;
};

// The check for one achievement kind on the current home (through the screen
// services' client logic), given the reminder's stored state; a forced check
// (from a menu button) ignores the shown state and the battle minimum.
ReminderResult getSocialReminderCode(int32_t kind, int32_t stored, bool force, int32_t minimumBattles);

}  // namespace kv
