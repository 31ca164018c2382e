/*
 * Sorts the world's live objects into lists for drawing and refreshes their matrices once per
 * frame. beginFrame steps the stamp, empties the per-frame lists and walks the world's objects;
 * region queries then add more through ReportFixture and onNode, so they must come after it.
 * Objects with a physical component go through gatherPhysicalObject, others through fileVisual,
 * and a set dirty flag leads to refreshMatrix or its child variant. The lists hold plain pointers,
 * so an entry must not outlive its object.
 */
#include "battle/world/ActiveWorld.h"

#include "battle/components/CompPhysical.h"
#include "battle/components/Component.h"
#include "battle/objects/GameObject.h"
#include "physics/dynamics/b2Body.h"
#include "physics/dynamics/b2Fixture.h"

namespace kv {

namespace {

constexpr uint32_t kVisualActive = 0x1;
constexpr uint32_t kVisualFlagged = 0x2;
constexpr uint32_t kVisualMarked = 0x8;
constexpr uint32_t kStateBit9 = 1u << 9;
constexpr uint32_t kStateBits18And22 = (1u << 18) | (1u << 22);

// A full list doubles its room, so no object is ever dropped.
void appendActive(ActiveWorld::ObjectList& list, GameObject* object)
{
    if (list.size() == list.capacity()) {
        list.reserve(list.capacity() == 0 ? 1 : list.capacity() * 2);
    }
    list.push_back(object);
}

// Fills the gap with the last entry, which avoids shifting but changes the list's order. A missing
// object leaves the list as it was.
void removeFirstActive(ActiveWorld::ObjectList& list, const GameObject* object)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == object) {
            list[i] = list.back();
            list.pop_back();
            return;
        }
    }
}

// Swapping in a fresh vector empties the list and sets its room anew; reserve alone would keep the
// old entries and could not shrink.
void reserveActive(ActiveWorld::ObjectList& list, size_t capacity)
{
    ActiveWorld::ObjectList fresh;
    fresh.reserve(capacity);
    list.swap(fresh);
}

} // namespace

ActiveWorld::~ActiveWorld() = default;

void ActiveWorld::init()
{
    for (ObjectList& l : m_layers) {
        reserveActive(l, 512);
    }
    reserveActive(m_kept, 256);
    reserveActive(m_flagged, 64);
    reserveActive(m_marked, 64);
    reserveActive(m_spare, 32);
    reserveActive(m_animated[0], 32);
    reserveActive(m_animated[1], 32);
    m_frameStamp = 1;
}

void ActiveWorld::deinit()
{
    // clear() would keep the storage; the swapped temporary frees it.
    for (ObjectList& l : m_layers) {
        ObjectList().swap(l);
    }
    for (ObjectList* l : {&m_kept, &m_flagged, &m_marked, &m_spare, &m_animated[0], &m_animated[1]}) {
        ObjectList().swap(*l);
    }
}

// m_kept is left alone here, and clear() keeps the room of the others. The stamp counts in
// unsigned arithmetic, so it passes from the largest int32 to the smallest without signed
// overflow.
void ActiveWorld::beginFrame(Match* match, float factor, const ObjectList& worldObjects)
{
    m_frameFactor = factor;
    // Never 0, the stamp of a new object.
    m_frameStamp = m_frameStamp == -1 ? 1 : static_cast<int32_t>(static_cast<uint32_t>(m_frameStamp) + 1u);
    for (ObjectList& l : m_layers) {
        l.clear();
    }
    for (ObjectList* l : {&m_flagged, &m_marked, &m_spare, &m_animated[0], &m_animated[1]}) {
        l->clear();
    }
    gatherObjects(match, worldObjects);
}

// Needs a visual, which the callers check first. An object may land in a layer, the flagged list
// and the marked list at once.
void ActiveWorld::fileVisual(GameObject* object)
{
    if (!m_drawing) {
        return;
    }
    const uint32_t visualFlags = object->visual->savedWord(0);
    const int32_t layer = static_cast<int32_t>(object->visual->savedWord(1));
    // A layer outside 0..12 from a file is drawn nowhere rather than past the lists.
    if (layer >= 0 && layer < LAYERS) {
        appendActive(m_layers[layer], object);
    }
    if ((visualFlags & kVisualFlagged) != 0) {
        appendActive(m_flagged, object);
    }
    if ((visualFlags & kVisualMarked) != 0) {
        appendActive(m_marked, object);
    }
}

void ActiveWorld::gatherObjects(Match* match, const ObjectList& objects)
{
    // By index: a tick may append to the list it walks.
    for (size_t i = 0; i < objects.size(); ++i) {
        GameObject* object = objects[i];
        if ((object->flags & GameObject::FLAG_REMOVING) != 0) {
            continue;
        }
        // Objects with a physical component are not ticked here. The null fixture leaves nothing
        // to stand in for a missing body, so such an object may be filed but gets no matrix.
        if (object->physical != nullptr) {
            gatherPhysicalObject(object, nullptr);
            continue;
        }
        if (object->visual == nullptr) {
            continue;
        }
        // Ticked before filing, so a flag or layer the tick changes counts in this same frame.
        object->tick(match);
        fileVisual(object);
        if ((object->flags & GameObject::FLAG_MATRIX_DIRTY) == 0) {
            continue;
        }
        object->flags &= ~GameObject::FLAG_MATRIX_DIRTY;
        if (object->root != object) {
            // An attached object follows its parent on every frame.
            refreshChildMatrix(object);
            object->flags |= GameObject::FLAG_MATRIX_DIRTY;
        } else {
            refreshMatrix(object);
        }
    }
}

void ActiveWorld::gatherPhysicalObject(GameObject* object, b2Fixture* fixture)
{
    if (object->visual == nullptr || (object->visual->savedWord(0) & kVisualActive) == 0) {
        return;
    }
    const uint32_t state = object->flags;
    if (m_drawing) {
        if (object->unitAnimation != nullptr && (object->unitAnimation->liveWord(0) & 1u) != 0) {
            // Row 1 needs bit 18 or 22 set and bit 9 clear: flags 0x40000 give row 1, 0x40200 give
            // row 0. An animated unit goes into a row instead of a draw layer.
            const bool second = (state & kStateBits18And22) != 0 && (state & kStateBit9) == 0;
            appendActive(m_animated[second ? 1 : 0], object);
        } else {
            const int32_t layer = static_cast<int32_t>(object->visual->savedWord(1));
            if (layer >= 0 && layer < LAYERS) {
                appendActive(m_layers[layer], object);
            }
        }
        if ((object->visual->savedWord(0) & kVisualFlagged) != 0 && (state & kStateBits18And22) == 0) {
            appendActive(m_flagged, object);
        }
    }
    CompPhysical* physical = static_cast<CompPhysical*>(object->physical);
    b2Body* body = physical->getBody();
    // Without its own body the object borrows the fixture's, and from here on object is that
    // body's owner. The lists above keep the object passed in, while the matrix and FLAG_GATHERED
    // go to the owner.
    if (body == nullptr) {
        if (fixture == nullptr || fixture->GetBody()->GetUserData() == nullptr) {
            return;
        }
        body = fixture->GetBody();
        object = toGameObject(body->GetUserData());
        if (object->physical == nullptr) {
            return;
        }
        physical = static_cast<CompPhysical*>(object->physical);
    }
    if (body->GetType() != b2_staticBody) {
        object->flags |= GameObject::FLAG_MATRIX_DIRTY;
    }
    if ((object->flags & GameObject::FLAG_MATRIX_DIRTY) != 0) {
        // refreshMatrix reads the object's transform, so the pose has to be computed first.
        physical->computeVisualTransform(m_sounds);
        refreshMatrix(object);
    }
    object->flags |= GameObject::FLAG_GATHERED;
}

// Does not tick the object, and one without a visual still gets its matrix and FLAG_GATHERED.
void ActiveWorld::gatherTreeObject(GameObject* object)
{
    if (object->visual != nullptr) {
        fileVisual(object);
    }
    if ((object->flags & GameObject::FLAG_MATRIX_DIRTY) != 0) {
        refreshMatrix(object);
        object->flags &= ~GameObject::FLAG_MATRIX_DIRTY;
    }
    object->flags |= GameObject::FLAG_GATHERED;
}

void ActiveWorld::refreshMatrix(GameObject* object) const
{
    if (m_drawing) {
        const ObjectTransform t = object->transform;
        object->computeRenderMatrix(t.position, t.rotation, t.scale, m_frameFactor);
    } else {
        object->settleTransform();
    }
}

void ActiveWorld::refreshChildMatrix(GameObject* object) const
{
    if (m_drawing) {
        object->computeChildRenderMatrix(m_frameFactor);
    } else {
        object->settleChildTransform();
    }
}

bool ActiveWorld::onNode(VisualBoundsTree& tree, int32_t node)
{
    if (GameObject* object = tree.getUserData(node)) {
        gatherTreeObject(object);
    }
    return true;
}

// The stamp is set before filing, so further fixtures of the object are skipped even when
// gatherPhysicalObject returned early. Returning true lets the query go on; false would end it.
bool ActiveWorld::ReportFixture(b2Fixture* fixture)
{
    GameObject* object = toGameObject(fixture->GetUserData());
    if (object != nullptr && object->frameStamp != m_frameStamp && object->physical != nullptr) {
        object->frameStamp = m_frameStamp;
        gatherPhysicalObject(object, fixture);
    }
    return true;
}

void ActiveWorld::removeObject(GameObject* object)
{
    removeFirstActive(m_kept, object);
    removeFirstActive(m_flagged, object);
    removeFirstActive(m_animated[0], object);
    removeFirstActive(m_animated[1], object);
    for (ObjectList& l : m_layers) {
        removeFirstActive(l, object);
    }
}

} // namespace kv
