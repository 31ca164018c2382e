/*
 * Implements an empty tree: no proxy is ever stored, so moving or destroying one has no effect and
 * lookups give null.
 */
#include "battle/world/VisualBoundsTree.h"

namespace kv {

VisualBoundsTree::TraverseListener::~TraverseListener() = default;

VisualBoundsTree::~VisualBoundsTree() = default;

int32_t VisualBoundsTree::createProxy(const float[3], const float[3], GameObject*)
{
    return -1;
}

void VisualBoundsTree::moveProxy(int32_t, const float[3], const float[3]) {}

void VisualBoundsTree::destroyProxy(int32_t) {}

GameObject* VisualBoundsTree::getUserData(int32_t) const
{
    return nullptr;
}

// The listener is not called here.
void VisualBoundsTree::traverse(const float[3], const float[3], TraverseListener&) {}

} // namespace kv
