#pragma once

#include <functional>
#include <string>

namespace f {

// The platform's own log lines: what a phone writes to its system log, and
// the warnings a bridge raises for its callers. Debugger's channels are
// silent in this build, so bridges that must be heard (a damaged key store, a
// refused control file) write here. Lines go to stderr unless an observer is
// installed; secrets never reach this log, callers name keys only.
class PlatformLog {
public:
    enum class Level { System, Warning };
    using Observer = std::function<void(Level, const std::string&)>;

    static void system(const std::string& line);
    static void warning(const std::string& line);
    // Replaces stderr output; an empty observer restores it.
    static void setObserver(Observer observer);
};

}  // namespace f
