#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/gfx/Camera.h"

namespace f {

class TextureOffscreen;
class UINode;

struct UIPoint {
    float x = 0, y = 0;
};

// A node's listener. Shared by reference count: a clone takes the listener
// of its template, and the last node to let go deletes it.
class UIFunctorBase {
public:
    enum Event { Down = 0, Move = 1, Up = 2, Cancel = 3 };
    virtual ~UIFunctorBase() = default;
    // event: one of Event; extra carries nothing for node events.
    virtual void invoke(UINode* sender, int32_t event, void* extra) = 0;

    void retain() { ++m_refs; }
    void release()
    {
        if (--m_refs <= 0) {
            delete this;
        }
    }
    int32_t refCount() const { return m_refs; }

private:
    int32_t m_refs = 0;
};

// The listener that calls a member function of its owner.
template <class Owner>
class UIFunctor final : public UIFunctorBase {
public:
    using Method = void (Owner::*)(UINode* sender, int32_t event, void* extra);
    UIFunctor(Owner* owner, Method method) : m_owner(owner), m_method(method) {}
    void invoke(UINode* sender, int32_t event, void* extra) override { (m_owner->*m_method)(sender, event, extra); }

private:
    Owner* m_owner;
    Method m_method;
};

// Custom drawing of a node, called by the default draw.
class UINodeCustomRenderer {
public:
    virtual ~UINodeCustomRenderer() = default;
    virtual void render(UINode* node, Matrix4& matrix, const float colour[4]) = 0;
};

// The scale animation of a node: a pulse (grow, shrink, maybe repeat) or a
// one-way scale to a target.
struct UIScaleAnim {
    uint8_t easeIn = 0;
    uint8_t easeOut = 0;
    uint8_t phase = 0;  // 0 idle, 1 growing, 2 shrinking, 3 one-way
    uint8_t repeat = 0;
    float speedIn = 0;
    float speedOut = 0;
    float from = 1;
    float progress = 0;
    float peak = 1;
};

// One element of a UI tree: a rectangle placed in its parent, drawn and
// touched with its children. A node owns its children: deleting it deletes
// the nodes still in its child list (a node holding children as members
// takes them out of the list in its own destructor). Deleting a node takes
// it out of its parent's list and out of every process-wide reference.
class UINode {
public:
    enum Flags : uint32_t {
        Touchable = 0x1,
        RelativeWidth = 0x2,
        RelativeHeight = 0x4,
        OwnColour = 0x8,
        Circular = 0x10,
        TextDynamicTexture = 0x20,
        Hidden = 0x40,
        AnimatedScale = 0x80,
        NoPressScale = 0x100,
        DragCancels = 0x8000,
    };
    enum DeferredOp { DeleteNode = 0, DeleteTree = 1, Detach = 2 };
    static constexpr uint32_t ROOT_HASH = 0xFFFFFFFFu;
    static constexpr int32_t TYPE_COUNT = 14;
    static constexpr int32_t NAME_CAPACITY = 16;
    // Drags farther than this (UI units) turn a release into a cancel.
    static constexpr float DRAG_CANCEL_DISTANCE = 256.0f;

    UINode();
    virtual ~UINode();
    UINode(const UINode&) = delete;
    UINode& operator=(const UINode&) = delete;

    virtual void drawEnd();
    virtual void draw(Matrix4& matrix, const float colour[4]);
    virtual void update(float dt);
    virtual bool hitTest(UIPoint point, UIPoint centre) const;
    virtual bool touchDown(int32_t touchId, float x, float y, float pressure);
    virtual bool touchUp(int32_t touchId, float x, float y);
    virtual bool touchMove(int32_t touchId, float x, float y, float dx, float dy, float pressure);
    virtual bool touchCancel(int32_t touchId, float x, float y);
    virtual bool keyDown(int32_t key);
    virtual bool keyUp(int32_t key);
    virtual void onAnimationDone(int32_t direction);
    virtual bool canDraw() const;
    virtual const char* getTypeName() const;
    virtual int32_t getType() const;
    virtual Vector3 getContentOffset() const;
    virtual void scheduleRemove(bool withDelete, int32_t deleteOp);
    // Properties, not children; the listener is shared.
    virtual void copyFrom(const UINode& other);

    // Factory: type ids 0-13, null for any other.
    static UINode* create(int32_t type);

    // Naming and lookup.
    void setName(const char* name);
    const char* getName() const { return name; }
    UINode* findDirectChild(const char* childName) const;
    UINode* findChildByHash(uint32_t hash) const;
    UINode* findChild(const char* childName, bool required) const;

    // Structure. addChild detaches the child from a previous parent first;
    // removeChild clears the child's parent.
    void addChild(UINode* child);
    // As addChild, but first in the list: drawn before the other children.
    void addChildFirst(UINode* child);
    void removeChild(UINode* child);
    void removeAllChildren(bool withDelete, bool flush);
    void bringToFront();
    // A new tree of the same types and properties, parentless.
    UINode* clone() const;
    const std::vector<UINode*>& getChildren() const { return children; }
    UINode* getParent() const { return parent; }

    // Listener (shared, reference counted) and renderer (not owned).
    void setListener(UIFunctorBase* l);
    UIFunctorBase* getListener() const { return listener; }
    void setCustomRenderer(UINodeCustomRenderer* r) { customRenderer = r; }

    // Geometry.
    UIPoint getSize() const;
    Vector3 getWorldPosition() const;
    UIPoint getAnchoredPosition(const UINode* parentNode, UIPoint origin, UIPoint position, float factor) const;
    bool hitTestRect(UIPoint point, UIPoint centre) const;
    bool hitTestCircle(UIPoint point, UIPoint centre) const;
    // The pixel point (x, y) inside the node's rectangle at its world position.
    bool containsScreenPoint(float pixelX, float pixelY) const;
    // The touch search from this root: only visible, non-transparent nodes
    // whose rectangle holds p (UI units) are entered; the last touchable one
    // in drawing order that its own hit test accepts wins and becomes the
    // captured node. candidates, when given, receives every accepted
    // touchable node in order (a refusing winner hands over to the one before).
    // With a modal layer set only that layer is searched, and only when this
    // tree holds it.
    UINode* findTouchTarget(UIPoint p, std::vector<UINode*>* candidates = nullptr);

    // Clears or sets the Hidden flag; a null node is skipped.
    static void setShown(UINode* node, bool shown);

    // Scale.
    void setScale(float value);
    void updateScaleAnimation(float dt);
    void startScaleTo(int32_t curve, float duration, float target, float start);
    void startScaleAnimation(int32_t easeIn, int32_t easeOut, int32_t repeatFlag, float durationIn, float durationOut,
                             float peakScale, float fromScale, float start);

    // The recursive draw of a tree.
    static void render(UINode* node, const Matrix4& parentMatrix, float r, float g, float b, float a);

    // Deletion and the deferred queue.
    static void deleteTree(UINode* node);
    // Deletes the node alone: its children are taken out of its list first
    // and left parentless (their owner keeps them).
    static void deleteNodeOnly(UINode* node);
    static void queueDeferred(UINode* node, int32_t op);
    static void processDeferred();
    static size_t deferredCount();

    // Offscreen text textures, released after 11 s unused.
    static void trackOffscreenTexture(TextureOffscreen* texture);
    static void untrackOffscreenTexture(TextureOffscreen* texture);
    static const std::vector<TextureOffscreen*>& offscreenTextures();

    // Told before any node is destroyed, so holders of node pointers drop them.
    using DeleteObserver = void (*)(UINode* node, void* context);
    static void addDeleteObserver(DeleteObserver observer, void* context);
    static void removeDeleteObserver(DeleteObserver observer, void* context);

    static UINode* modalLayer;
    static UINode* capturedNode;
    static UINode* lastTouchedNode;

    // The record.
    uint32_t nameHash = 0;
    char name[NAME_CAPACITY] = {};
    float x = 0, y = 0, z = 0;
    float w = 0, h = 0;
    float rotation = 0;
    float scale = 1;
    float scaleFactor = 1;
    float targetScale = 1;
    float r = 1, g = 1, b = 1, a = 1;
    float anchorX = 0.5f, anchorY = 0.5f;
    uint8_t blendMode = 1;
    UIScaleAnim anim;
    UINode* parent = nullptr;
    uint32_t flags = 0;
    // Free for the node's owner (ids of what a row or card shows).
    uint64_t userValue = 0;

protected:
    UIFunctorBase* listener = nullptr;
    UINodeCustomRenderer* customRenderer = nullptr;
    std::vector<UINode*> children;

    void notifyListener(int32_t event);
    void pressScale(float value);
};

}  // namespace f
