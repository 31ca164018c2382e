#pragma once

// A UI host for tests: a scripted state stack, touch travel and clock, and
// a record of what the toolkit asked of it. Installed while alive; the
// fixture also empties the process-wide UI state around each test.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIDefs.h"
#include "engine/ui/UIHost.h"
#include "engine/ui/UINode.h"

namespace uitest {

class RecordingUIHost : public f::UIHost {
public:
    RecordingUIHost() { f::setUIHost(this); }
    ~RecordingUIHost() override { f::setUIHost(nullptr); }

    bool isTransitioning() const override { return transitioning; }
    int32_t topStateId() const override { return stack.empty() ? -1 : stack.back(); }
    void popState() override
    {
        calls.push_back("pop");
        if (!stack.empty()) {
            stack.pop_back();
        }
    }
    void removeFromStack(int32_t stateId) override
    {
        calls.push_back("remove " + std::to_string(stateId));
        for (auto it = stack.begin(); it != stack.end(); ++it) {
            if (*it == stateId) {
                stack.erase(it);
                return;
            }
        }
    }
    f::UINode* stateRoot(int32_t stateId) override
    {
        auto it = roots.find(stateId);
        return it != roots.end() ? it->second : nullptr;
    }
    float touchTravelSquared(int32_t touchId) const override
    {
        auto it = travel.find(touchId);
        return it != travel.end() ? it->second * it->second : 0.0f;
    }
    bool firstTouchHeld() const override { return fingerHeld; }
    bool firstTouchMoved() const override { return fingerMoved; }
    int64_t milliseconds() const override { return ms; }
    float frameDeltaTime() const override { return frameTime; }
    int64_t wallClockSeconds() const override { return now; }
    void showSpeechText(const char* text, float seconds) override
    {
        calls.push_back("speech " + std::string(text) + " " + std::to_string(seconds));
    }

    bool transitioning = false;
    std::vector<int32_t> stack;
    std::map<int32_t, f::UINode*> roots;
    std::map<int32_t, float> travel;  // UI units from the start of each touch
    float frameTime = 1.0f / 60.0f;
    bool fingerHeld = false;
    bool fingerMoved = false;  // the first touch counts as a drag
    int64_t ms = 100000;
    int64_t now = 1000;
    std::vector<std::string> calls;
};

// Screen 400 x 300 UI units at UI scale 1, empty definitions, no modal
// layer or capture, a recording host.
class UITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f::setScreenSize(400, 300, 1.0f);
        f::Ui::initDefs();
        resetGlobals();
    }
    void TearDown() override
    {
        f::UINode::processDeferred();
        resetGlobals();
        f::Ui::freeDefs();
    }
    static void resetGlobals()
    {
        f::UINode::modalLayer = nullptr;
        f::UINode::capturedNode = nullptr;
        f::UINode::lastTouchedNode = nullptr;
    }

    RecordingUIHost host;
};

// The built-in entries the engine's UI start-up registers before the
// definitions file (the system skin is not loaded here: its grids share one
// whole-texture frame and the atlas has no frames).
inline void registerSystemEntries()
{
    f::Ui::addAtlas("System:UI", nullptr, nullptr);
    static const f::Ui::AtlasFrames::Frame whole{{0, 0, 1, 1}, 64, 64, 0};
    for (const char* grid : {"System:Popup", "System:Button"}) {
        f::Ui::addGrid9(grid, nullptr, &whole, 0, 0.25f, 0.25f, 0.25f, 0.25f, 1);
        f::Ui::addGrid3(grid, nullptr, &whole, 0, 0.25f, 0.25f, 1);
    }
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    const struct {
        const char* name;
        float scale;
        int32_t align;
    } texts[] = {{"System:S:Left", 0.2f, 1},   {"System:S:Center", 0.2f, 0}, {"System:S:Right", 0.2f, 2},
                 {"System:M:Left", 0.3f, 1},   {"System:M:Center", 0.3f, 0}, {"System:L:Left", 0.4f, 1},
                 {"System:L:Center", 0.4f, 0}};
    for (const auto& t : texts) {
        f::Ui::addTextDef(t.name, nullptr, t.scale, white, t.align);
    }
    f::Ui::addColor("System:White", white);
    f::Ui::addColor("System:Black", black);
}

// A node of the given name and geometry under parent (when given).
inline f::UINode* makeNode(f::UINode* parent, const char* name, float x, float y, float w, float h, uint32_t flags = 0)
{
    f::UINode* node = new f::UINode();
    node->setName(name);
    node->x = x;
    node->y = y;
    node->w = w;
    node->h = h;
    node->flags = flags;
    if (parent != nullptr) {
        parent->addChild(node);
    }
    return node;
}

// Counts listener events per code; counts its own deletion.
class CountingListener : public f::UIFunctorBase {
public:
    explicit CountingListener(int* deleted = nullptr) : m_deleted(deleted) {}
    ~CountingListener() override
    {
        if (m_deleted != nullptr) {
            ++*m_deleted;
        }
    }
    void invoke(f::UINode* sender, int32_t event, void*) override
    {
        events.push_back(event);
        senders.push_back(sender);
    }
    std::vector<int32_t> events;
    std::vector<f::UINode*> senders;

private:
    int* m_deleted;
};

}  // namespace uitest
