#include "platform/shell/ShellHooks.h"

namespace f {

namespace {

ShellHooks g_nullShellHooks;
ShellHooks* g_shellHooks = &g_nullShellHooks;

}  // namespace

ShellHooks& shellHooks() { return *g_shellHooks; }

void setShellHooks(ShellHooks* hooks) { g_shellHooks = hooks ? hooks : &g_nullShellHooks; }

}  // namespace f
