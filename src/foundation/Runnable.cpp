#include "foundation/Runnable.h"

namespace f {

Runnable::~Runnable() = default;

} // namespace f
