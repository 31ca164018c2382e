#pragma once

#include <cstdint>
#include <vector>

namespace Json {
class Value;
}

namespace kv {

// Reads a tool's JSON input into root. On failure prints
// "<tool>: cannot read <path>" or "<path>: <parser messages>" and gives false.
bool readToolJson(const char* tool, const char* path, Json::Value& root);

// Writes a tool's output file whole: its folder is made when missing, the
// bytes go to a temporary file that is synced and renamed over the output,
// so a failed run never leaves a half-written file for the next build step.
// On failure prints "<tool>: cannot write <path>: <reason>" and gives false.
bool writeToolOutput(const char* tool, const char* path, const std::vector<uint8_t>& bytes);

} // namespace kv
