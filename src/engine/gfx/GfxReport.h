#pragma once

namespace f {

// Reports a graphics fault to the application's error record the first time
// `key` is seen in the process, so a per-frame fault does not flood it.
void reportGfxOnce(const char* key, const char* text);
// Forgets which faults were reported (tests).
void resetGfxReports();

}  // namespace f
