/*
 * Empty default for the contact hook, so overriding it is optional.
 */
#include "battle/world/WorldMatch.h"

namespace kv {

void WorldMatch::onImpact(GameObject*, GameObject*, const ContactEvent&) {}

} // namespace kv
