#pragma once

#include <string>
#include <string_view>

namespace f {

// Named points of the program's progress a scripted run can wait on ("wait
// mark NAME") or picture ("NAME:mark:MARK"): the game raises and lowers them
// where a script cannot tell by time alone (an answer from the server, an
// animation's end). Main thread only.
class ScriptMarks {
public:
    static void raise(std::string_view name);
    static void lower(std::string_view name);
    static bool isRaised(std::string_view name);
    // Lowers every mark whose name starts with prefix.
    static void lowerAll(std::string_view prefix);

    // The script's clock as the frame being drawn sees it: frames counted
    // from the first, less those its waits held (0 without a script).
    static void setScriptFrame(long frame);
    static long scriptFrame();

    // How far the frame just run moves the script's clock, in 1/60 s ticks
    // (1 unless set): 0 where it left the game's time where it was (an
    // unpaced run waiting for its server), the battle ticks it ran while a
    // battle follows the frames; so a script's times and waits count game
    // time, not the frames spun meanwhile.
    static void setFrameTicks(long ticks);
    // The frame's count, once (1 when none was set).
    static long takeFrameTicks();
};

}  // namespace f
