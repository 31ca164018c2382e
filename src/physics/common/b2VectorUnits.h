#pragma once

#include <atomic>

// Whether the solver may use the processor's vector units. The vector paths
// are integer code that computes exactly what the scalar paths compute, so
// switching them off changes speed only; tests turn them off to prove that.
bool b2VectorUnitsAvailable();
void b2SetVectorUnitsEnabled(bool enabled);

namespace b2VectorUnitsState
{
// Available and wanted; read inline because the colliders ask for every pair.
extern std::atomic<bool> g_enabled;
}  // namespace b2VectorUnitsState

inline bool b2VectorUnitsEnabled() { return b2VectorUnitsState::g_enabled.load(std::memory_order_relaxed); }
