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
bool g_frameHeld = false;

}  // namespace

void ScriptMarks::setScriptFrame(long frame) { g_scriptFrame = frame; }

long ScriptMarks::scriptFrame() { return g_scriptFrame; }

void ScriptMarks::holdFrame() { g_frameHeld = true; }

bool ScriptMarks::takeHeldFrame()
{
    const bool held = g_frameHeld;
    g_frameHeld = false;
    return held;
}

void ScriptMarks::raise(std::string_view name) { marks().emplace(name); }

void ScriptMarks::lower(std::string_view name)
{
    const auto found = marks().find(name);
    if (found != marks().end())
        marks().erase(found);
}

bool ScriptMarks::isRaised(std::string_view name) { return marks().find(name) != marks().end(); }

void ScriptMarks::lowerAll(std::string_view prefix)
{
    for (auto it = marks().lower_bound(prefix); it != marks().end() && it->compare(0, prefix.size(), prefix) == 0;)
        it = marks().erase(it);
}

}  // namespace f
