#include "foundation/system/Debugger.h"

#include "foundation/text/String.h"

namespace {

void* g_debugHud = nullptr;

// The text a log line would carry: format characters are dropped. The
// operands are local (inline, no allocation) since searching moves a String's
// cursor and these channels may be called from any thread.
void discardText(const String& text) {
    const String percent("%");
    const String nothing;
    (void)text.replace(percent, nothing);
}

} // namespace

void Debugger::print(const String& text) {
    discardText(text);
}

void Debugger::warning(const String& text) {
    discardText(text);
}

void Debugger::error(const String& text) {
    discardText(text);
}

void Debugger::print(const char*) {}

void Debugger::warning(const char*) {}

void Debugger::error(const char*) {}

void Debugger::hudPrint(const String&, int32_t) {}

void Debugger::hudPrint(const char*, int32_t) {}

void Debugger::doAssert(bool, const char*) {}

void Debugger::setDebugHud(void* hud) {
    g_debugHud = hud;
}

void* Debugger::getDebugHud() {
    return g_debugHud;
}
