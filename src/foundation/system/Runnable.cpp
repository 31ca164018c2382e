#include "foundation/system/Runnable.h"

namespace f {

Runnable::~Runnable() = default;

} // namespace f
