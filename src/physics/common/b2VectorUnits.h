#pragma once

// Whether the solver may use the processor's vector units. The vector paths
// are integer code that computes exactly what the scalar paths compute, so
// switching them off changes speed only; tests turn them off to prove that.
bool b2VectorUnitsAvailable();
bool b2VectorUnitsEnabled();
void b2SetVectorUnitsEnabled(bool enabled);
