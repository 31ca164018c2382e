#include "protocol/session/DeviceIdentity.h"

namespace Zenthar {

DeviceIdentity::~DeviceIdentity() = default;

} // namespace Zenthar
