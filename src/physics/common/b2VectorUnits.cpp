#include "physics/common/b2VectorUnits.h"

#include <atomic>

namespace
{

bool detectVectorUnits()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

std::atomic<bool> g_vectorUnitsWanted{true};

}  // namespace

bool b2VectorUnitsAvailable()
{
    static const bool available = detectVectorUnits();
    return available;
}

bool b2VectorUnitsEnabled()
{
    return b2VectorUnitsAvailable() && g_vectorUnitsWanted.load(std::memory_order_relaxed);
}

void b2SetVectorUnitsEnabled(bool enabled) { g_vectorUnitsWanted.store(enabled, std::memory_order_relaxed); }
