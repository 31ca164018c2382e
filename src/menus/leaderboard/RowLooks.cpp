/*
 * Fills the parts of a ranking row that rows share. Both functions are stateless: one sets the
 * nodes it is handed, the other returns a new string.
 */
#include "menus/leaderboard/RowLooks.h"

#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "screens/main/MainNodes.h"

namespace kv::rowlooks {

void showMovement(f::UINode* up, f::UINode* down, f::UINode* arrow, int32_t rank, int32_t previousRank)
{
    // Ranks come from the server: their difference may not fit 32 bits.
    const int64_t moved = static_cast<int64_t>(previousRank) - rank;
    // A previousRank below 1 counts as no earlier rank and keeps this steady look. From 5 to 2,
    // moved is 3 and up shows "3"; from 2 to 5 it is -3 and down shows "3".
    int32_t frame = ArrowSteady;
    float y = 0.0f;
    mainnodes::show(up, false);
    mainnodes::show(down, false);
    if (previousRank >= 1 && moved > 0) {
        mainnodes::setText(up, std::to_string(moved));
        mainnodes::show(up, true);
        frame = ArrowUp;
        y = ArrowShift;
    } else if (previousRank >= 1 && moved < 0) {
        mainnodes::setText(down, std::to_string(-moved));
        mainnodes::show(down, true);
        frame = ArrowDown;
        y = -ArrowShift;
    }
    if (auto* sprite = dynamic_cast<f::UINodeItemSprite*>(arrow)) {
        sprite->frame = frame;
        sprite->y = y;
    }
}

std::string formatted(const std::string& text, const char* value)
{
    std::string out = text;
    const size_t at = out.find("%s");
    if (at != std::string::npos) {
        // Both characters of "%s" give way to the value, or to nothing when it is null.
        out.replace(at, 2, value != nullptr ? value : "");
    }
    return out;
}

}  // namespace kv::rowlooks
