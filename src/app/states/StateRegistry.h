#pragma once

#include <cstdint>

#include "engine/ui/state/StateMachine.h"

namespace f {
class UIAnimList;
}

namespace kv {

// Every game state by id, created once at start-up and registered in a
// fixed order (registering loads the state, so this is also the order in
// which layouts are built).
constexpr int32_t StateCount = 67;
constexpr int32_t StateIdMain = 0;
constexpr int32_t StateIdMatchMake = 30;
constexpr int32_t StateIdLogin = 34;
constexpr int32_t StateIdWait = 35;

struct StateRegistration {
    int32_t id;
    const char* className;
};
// The registration order (57 states; ids 37-44, 46 and 47 have none).
const StateRegistration* stateRegistrations(int32_t& count);

// Builds the state for an id. A later module swaps its id's entry for the
// real state; until then every id gets a stand-in.
using StateFactory = f::StateI* (*)(int32_t id, const char* className);
void setStateFactory(int32_t id, StateFactory factory);

// The UI animation list, the table, every state, the fade renderer and the
// first state: login (34) when the compressed-texture pack is open and
// valid, else the wait state (35) switched to error mode 1.
void createStates();
// Unloads every state, drops the animation list and the deferred nodes,
// then deletes the states.
void destroyStates();
// After a language change: unload, reload, enter the top once more.
void resetStates();

f::UIAnimList* uiAnimList();

// The fade to black between full-screen states: one screen-sized black
// rectangle of alpha = progress; overlays fade nothing.
class MyTransitionRenderer : public f::StateMachine::TransitionRenderer {
public:
    void render(int32_t flag, float progress) override;

    // Where the rectangle goes (centre and size in UI units); the default
    // draws it with the 2D drawing layer.
    using RectDrawer = void (*)(float cx, float cy, float w, float h, float r, float g, float b, float a);
    static void setRectDrawer(RectDrawer drawer);
};

}  // namespace kv
