/*
 * Keeps the raised mark names, the script's frame and the last frame's tick count in process-wide
 * state, which the static functions read and change without locking.
 */
#include "platform/input/ScriptMarks.h"

#include <set>

namespace f {

namespace {

std::set<std::string, std::less<>>& marks()
{
    static std::set<std::string, std::less<>> raised;
    return raised;
}

long g_scriptFrame = 0;
long g_frameTicks = 1;

}  // namespace

void ScriptMarks::setScriptFrame(long frame) { g_scriptFrame = frame; }

long ScriptMarks::scriptFrame() { return g_scriptFrame; }

void ScriptMarks::setFrameTicks(long ticks) { g_frameTicks = ticks > 0 ? ticks : 0; }

long ScriptMarks::takeFrameTicks()
{
    // Taking the count puts it back to 1, so a 0 or a 5 set for one frame does not carry into the
    // next take.
    const long ticks = g_frameTicks;
    g_frameTicks = 1;
    return ticks;
}

void ScriptMarks::raise(std::string_view name)
{
    // Raised again every frame it holds: no new string unless it is new.
    if (marks().find(name) == marks().end())
        marks().emplace(name);
}

void ScriptMarks::lower(std::string_view name)
{
    const auto found = marks().find(name);
    if (found != marks().end())
        marks().erase(found);
}

bool ScriptMarks::isRaised(std::string_view name) { return marks().find(name) != marks().end(); }

void ScriptMarks::lowerAll(std::string_view prefix)
{
    // The set is sorted, so names sharing the prefix sit together from lower_bound on and the loop
    // can stop at the first mismatch.
    for (auto it = marks().lower_bound(prefix); it != marks().end() && it->compare(0, prefix.size(), prefix) == 0;)
        it = marks().erase(it);
}

}  // namespace f
