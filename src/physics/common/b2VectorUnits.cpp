#include "physics/common/b2VectorUnits.h"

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

}  // namespace

// Before this is initialised (a world stepped from another file's static
// initialiser) it reads false: the scalar paths, with the same results.
std::atomic<bool> b2VectorUnitsState::g_enabled{b2VectorUnitsAvailable()};

bool b2VectorUnitsAvailable()
{
    static const bool available = detectVectorUnits();
    return available;
}

void b2SetVectorUnitsEnabled(bool enabled)
{
    b2VectorUnitsState::g_enabled.store(enabled && b2VectorUnitsAvailable(), std::memory_order_relaxed);
}
