/*
 * Passes each line to the one installed observer, or to stderr when there is none. Warnings also
 * go to Debugger first.
 */
#include "platform/sink/PlatformLog.h"

#include "foundation/system/Debugger.h"

#include <cstdio>
#include <utility>

namespace f {

namespace {

PlatformLog::Observer& platformLogObserver() {
    static PlatformLog::Observer observer;
    return observer;
}

void platformLogEmit(PlatformLog::Level level, const std::string& line) {
    // The observer gets the bare line with its level; the "WARNING: " prefix is added only on
    // stderr.
    if (const auto& observer = platformLogObserver()) {
        observer(level, line);
        return;
    }
    std::fprintf(stderr, "%s%s\n", level == PlatformLog::Level::Warning ? "WARNING: " : "", line.c_str());
}

}  // namespace

void PlatformLog::system(const std::string& line) { platformLogEmit(Level::System, line); }

void PlatformLog::warning(const std::string& line) {
    Debugger::warning(line.c_str());
    platformLogEmit(Level::Warning, line);
}

void PlatformLog::setObserver(Observer observer) { platformLogObserver() = std::move(observer); }

}  // namespace f
