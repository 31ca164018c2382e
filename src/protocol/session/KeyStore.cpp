/*
 * Anchors the store interface's virtual destructor in one source file.
 */
#include "protocol/session/KeyStore.h"

namespace Zenthar {

KeyStore::~KeyStore() = default;

} // namespace Zenthar
