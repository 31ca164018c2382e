#include "protocol/session/TurnSync.h"

namespace Zenthar {

TurnSync::~TurnSync() = default;

} // namespace Zenthar
