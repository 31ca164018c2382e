/*
 * Draws nothing: each call of the batch returns at once without effect.
 */
#include "battle/world/DebugLineBatch.h"

namespace kv {

DebugLineBatch::~DebugLineBatch() = default;

void DebugLineBatch::begin(float) {}

void DebugLineBatch::drawLine(const float[3], const float[3], const float[4]) {}

void DebugLineBatch::end() {}

} // namespace kv
