/*
 * Runs one shared stack of states and the fades between them, all held in g_sm. A request records
 * a phase, a target and a timer; update counts the timer down, changes the stack through push, pop
 * or replace once the fade-out has run, then counts a fade-in back to Idle. Pushes and pops asked
 * for in mid-transition wait in a small queue that update empties when the machine is idle. The
 * table owns the states and the stack holds only ids, so init and registerState must come before a
 * push.
 */
#include "engine/ui/state/StateMachine.h"

#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIDrawAudit.h"
#include "engine/ui/UINode.h"
#include "engine/ui/state/StateI.h"

namespace f {

namespace {

struct StackEntry {
    int32_t id;
    int32_t flag;
};

// A push or pop asked for while a transition runs, carried out once the
// machine is idle again. A pop belongs to the state that was on top when it
// was asked: it closes that state only, never the one below it.
struct DeferredRequest {
    bool pop;
    int32_t id;  // pop: the asking state; push: the target
    int32_t flag;
};

constexpr int32_t kMaxDeferred = 4;

// pendingId holds the target of a push or replace fade and is -1 otherwise. timer runs from
// duration to just below zero in both fade directions.
struct StateMachineData {
    StateI** table = nullptr;
    int32_t tableSize = 0;
    StackEntry stack[StateMachine::MaxStack] = {};
    int32_t count = 0;
    int32_t phase = StateMachine::Idle;
    int32_t pendingId = -1;
    int32_t rememberedFlag = 0;
    float timer = 0.0f;
    float duration = 0.25f;
    StateMachine::TransitionRenderer* renderer = nullptr;
    bool active = false;
    DeferredRequest deferred[kMaxDeferred] = {};
    int32_t deferredCount = 0;
};

StateMachineData g_sm;

StateI* smStateOf(int32_t id)
{
    if (id < 0 || id >= g_sm.tableSize || g_sm.table == nullptr) {
        return nullptr;
    }
    return g_sm.table[id];
}

StateI* smTop() { return g_sm.count > 0 ? smStateOf(g_sm.stack[g_sm.count - 1].id) : nullptr; }

// A touch in progress must never reach a node of a state that left the top.
void smStackChanged() { UINode::capturedNode = nullptr; }

// Shifts the entries above the gap down, keeping their order. The position must lie inside the
// stack.
void smRemoveAt(int32_t position)
{
    for (int32_t i = position; i + 1 < g_sm.count; ++i) {
        g_sm.stack[i] = g_sm.stack[i + 1];
    }
    --g_sm.count;
}

float smClamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// A repeat of the same kind and id is ignored, so the flag of the first request stands. Once four
// distinct requests wait, a further one is dropped.
void smDefer(bool pop, int32_t id, int32_t flag)
{
    for (int32_t i = 0; i < g_sm.deferredCount; ++i) {
        if (g_sm.deferred[i].pop == pop && g_sm.deferred[i].id == id) {
            return;
        }
    }
    if (g_sm.deferredCount < kMaxDeferred) {
        g_sm.deferred[g_sm.deferredCount++] = {pop, id, flag};
    }
}

void smDropDeferred(int32_t index)
{
    for (int32_t i = index; i + 1 < g_sm.deferredCount; ++i) {
        g_sm.deferred[i] = g_sm.deferred[i + 1];
    }
    --g_sm.deferredCount;
}

// The caller must have checked that id has a registered state, since the lookup result is used
// unchecked. With KeepFlag the last remembered flag stays and later goes into the new stack entry.
void smBeginPush(int32_t id, int32_t flag)
{
    smStateOf(id)->willEnter(0);
    g_sm.phase = StateMachine::FadeOutPush;
    g_sm.pendingId = id;
    if (flag != StateMachine::KeepFlag) {
        g_sm.rememberedFlag = flag;
    }
    g_sm.timer = g_sm.duration;
}

// The flag comes from the entry about to leave, so the transition renderer learns whether an
// overlay is closing. Both callers make sure that more than one entry exists.
void smBeginPop()
{
    g_sm.phase = StateMachine::FadeOutPop;
    const int32_t flag = g_sm.stack[g_sm.count - 1].flag;
    if (flag != StateMachine::KeepFlag) {
        g_sm.rememberedFlag = flag;
    }
    g_sm.timer = g_sm.duration;
}

// Idle: the oldest deferred request that can run starts its transition. A
// push whose state got onto the stack meanwhile, and a pop whose state left
// it, are dropped; a pop whose state lies under another waits for it.
void smRunDeferred()
{
    // The index moves on only past a waiting pop; after a drop the next request slides into slot
    // i. Starting a transition leaves Idle, which ends the loop.
    for (int32_t i = 0; i < g_sm.deferredCount && g_sm.phase == StateMachine::Idle;) {
        // Copied, because smDropDeferred overwrites the slot.
        const DeferredRequest request = g_sm.deferred[i];
        const int32_t position = StateMachine::findInStack(request.id);
        if (request.pop) {
            if (position < 0 || g_sm.count <= 1) {
                smDropDeferred(i);
            } else if (position == g_sm.count - 1) {
                smDropDeferred(i);
                smBeginPop();
            } else {
                ++i;
            }
        } else {
            smDropDeferred(i);
            if (position < 0 && smStateOf(request.id) != nullptr) {
                smBeginPush(request.id, request.flag);
            }
        }
    }
}

}  // namespace

// An earlier table goes first, together with its states. New slots start as null, which
// registerState reads as free; a count of zero or less leaves no table, so registrations are then
// refused.
void StateMachine::init(int32_t count)
{
    deleteAllStates();
    if (count > 0) {
        g_sm.table = new StateI*[static_cast<size_t>(count)]();
        g_sm.tableSize = count;
    }
    g_sm.duration = 0.25f;
    g_sm.active = true;
}

bool StateMachine::registerState(int32_t id, StateI* state)
{
    if (state == nullptr) {
        return false;
    }
    if (id < 0 || id >= g_sm.tableSize || g_sm.table[id] != nullptr) {
        delete state;
        return false;
    }
    // Stored before load, so the state can already be found by its id while it loads.
    g_sm.table[id] = state;
    state->load();
    return true;
}

// Adds the state with flag 0 and, unlike push, sends no exit to a state that was on top.
void StateMachine::pushInitial(int32_t id)
{
    if (smStateOf(id) == nullptr) {
        return;
    }
    if (g_sm.count < MaxStack) {
        g_sm.stack[g_sm.count++] = {id, 0};
    }
    if (StateI* top = smTop()) {
        top->enter(false);
    }
}

void StateMachine::push(int32_t id, int32_t flag)
{
    if (smStateOf(id) == nullptr) {
        return;
    }
    smStackChanged();
    if (flag != KeepFlag) {
        g_sm.rememberedFlag = flag;
    }
    if (StateI* top = smTop()) {
        top->exit(false);
    }
    if (g_sm.count < MaxStack) {
        g_sm.stack[g_sm.count++] = {id, g_sm.rememberedFlag};
    }
    if (StateI* top = smTop()) {
        top->enter(false);
    }
}

void StateMachine::pop()
{
    // The bottom entry stays: a state machine without a state draws nothing.
    if (g_sm.count <= 1) {
        return;
    }
    smStackChanged();
    StateI* leaving = smTop();
    // The entry goes before exit is called, so a leaving state that inspects the stack sees the
    // one below it on top.
    --g_sm.count;
    if (leaving != nullptr) {
        leaving->exit(true);
    }
    if (StateI* top = smTop()) {
        top->enter(true);
    }
}

void StateMachine::replace(int32_t id)
{
    if (smStateOf(id) == nullptr || g_sm.count == 0) {
        return;
    }
    smStackChanged();
    if (StateI* top = smTop()) {
        top->exit(true);
    }
    // Only the id changes. The entry keeps its flag, so the replacement of an overlay is still
    // drawn over the state below.
    g_sm.stack[g_sm.count - 1].id = id;
    smTop()->enter(false);
}

// Leaves the top keep entries alone and removes those between them and the nearest entry with this
// id. With ids 5, 6, 7, 8 and popUntil(5, 1), start is 2 and target 0: 7 leaves, then 6, and 5, 8
// remain.
void StateMachine::popUntil(int32_t id, int32_t keep)
{
    if (keep < 0) {
        keep = 0;
    }
    int32_t start = g_sm.count - 1 - keep;
    // The target must lie at or below the first entry removed; otherwise the
    // walk would empty the stack, so nothing changes.
    int32_t target = -1;
    for (int32_t i = start; i >= 0; --i) {
        if (g_sm.stack[i].id == id) {
            target = i;
            break;
        }
    }
    if (target < 0) {
        return;
    }
    if (start > target) {
        smStackChanged();
    }
    for (int32_t i = start; i > target; --i) {
        StateI* leaving = smStateOf(g_sm.stack[i].id);
        smRemoveAt(i);
        if (leaving != nullptr) {
            leaving->exit(true);
        }
    }
}

// Works at any depth, the bottom entry included. Unless silent is set, the state gets its exit
// while it is still in the stack.
void StateMachine::removeFromStack(int32_t id, bool silent)
{
    int32_t position = findInStack(id);
    if (position < 0) {
        return;
    }
    smStackChanged();
    if (!silent) {
        if (StateI* state = smStateOf(id)) {
            state->exit(true);
        }
    }
    smRemoveAt(position);
}

int32_t StateMachine::findInStack(int32_t id)
{
    for (int32_t i = 0; i < g_sm.count; ++i) {
        if (g_sm.stack[i].id == id) {
            return i;
        }
    }
    return -1;
}

void StateMachine::requestPush(int32_t id, int32_t flag)
{
    if (smStateOf(id) == nullptr || findInStack(id) >= 0) {
        return;
    }
    if (g_sm.phase != Idle) {
        // A second request for the state already being faded to is dropped; other ids wait their
        // turn.
        if (id != g_sm.pendingId) {
            smDefer(false, id, flag);
        }
        return;
    }
    smBeginPush(id, flag);
}

// Starts a full fade-out even when another transition is running; the new target takes the place
// of the earlier one.
void StateMachine::requestReplace(int32_t id, int32_t flag)
{
    if (smStateOf(id) == nullptr) {
        return;
    }
    // The replace wins over everything asked before it.
    g_sm.deferredCount = 0;
    g_sm.phase = FadeOutReplace;
    g_sm.pendingId = id;
    if (flag != KeepFlag) {
        g_sm.rememberedFlag = flag;
    }
    g_sm.timer = g_sm.duration;
}

void StateMachine::requestPop()
{
    if (g_sm.count <= 1) {
        return;
    }
    if (g_sm.phase != Idle) {
        // A second pop asked by a state already being popped is the same one.
        if (g_sm.phase != FadeOutPop) {
            // Binds the pop to the state now on top, so it still closes that one if a running push
            // covers it first.
            smDefer(true, g_sm.stack[g_sm.count - 1].id, 0);
        }
        return;
    }
    smBeginPop();
}

bool StateMachine::isTransitioning() { return g_sm.phase != Idle; }

// With duration 0.25 and timer 0.05 a fade-out gives 0.2 and a fade-in 0.8. The clamp covers the
// frame in which the timer has passed below zero.
float StateMachine::getFadeAlpha()
{
    if (g_sm.phase == Idle || g_sm.duration <= 0.0f) {
        return 1.0f;
    }
    if (g_sm.phase == FadeIn) {
        return smClamp01((g_sm.duration - g_sm.timer) / g_sm.duration);
    }
    return smClamp01(g_sm.timer / g_sm.duration);
}

void StateMachine::update(float dt)
{
    // The top state keeps updating during fades, and a request it makes here is seen by the code
    // below in the same frame.
    if (StateI* top = smTop()) {
        if (UIPulse* pulse = top->pulse()) {
            pulse->update(dt);
        }
        top->update(dt);
    }
    if (g_sm.phase == Idle) {
        smRunDeferred();
        return;
    }
    // With duration 0.25 and dt 0.1 the timer goes 0.15, 0.05, -0.05, and the fourth update
    // changes the stack. A fully faded frame can thus be drawn before the switch.
    if (g_sm.timer >= 0.0f) {
        g_sm.timer -= dt;
        return;
    }
    switch (g_sm.phase) {
        case FadeOutPop:
        case FadeOutReplace:
        case FadeOutPush:
            if (g_sm.phase == FadeOutPop) {
                pop();
            } else if (g_sm.phase == FadeOutReplace) {
                replace(g_sm.pendingId);
            } else {
                push(g_sm.pendingId, g_sm.rememberedFlag);
            }
            // Set after the stack change, so a push requested from enter or exit still finds a
            // running phase and is queued.
            g_sm.phase = FadeIn;
            g_sm.pendingId = -1;
            g_sm.timer = g_sm.duration - dt;
            break;
        default:
            g_sm.phase = Idle;
            g_sm.timer -= dt;
            break;
    }
    // When a fade-in has just ended, this starts a waiting request in the same frame. After a
    // stack change the phase is FadeIn and the call does nothing.
    smRunDeferred();
}

void StateMachine::render()
{
    if (g_sm.count > 0) {
        // Overlays keep the state below them drawn; the walk stops at the
        // bottom entry whatever its flag.
        int32_t base = g_sm.count - 1;
        // Flags 0, 0, 1 from the bottom up give base 1, so the two upper entries are drawn, the
        // lower one first.
        while (base > 0 && g_sm.stack[base].flag == 1) {
            --base;
        }
        for (int32_t i = base; i < g_sm.count; ++i) {
            if (StateI* state = smStateOf(g_sm.stack[i].id)) {
                if (i > base) {
                    Ui::auditLayer();
                }
                state->render();
            }
        }
    }
    if (g_sm.phase != Idle && g_sm.renderer != nullptr && g_sm.duration > 0.0f) {
        const float progress = g_sm.phase == FadeIn ? g_sm.timer / g_sm.duration
                                                    : (g_sm.duration - g_sm.timer) / g_sm.duration;
        g_sm.renderer->render(g_sm.rememberedFlag, progress);
    }
}

// The stack and the state objects stay, so reloadAll can load them again and enter the same top
// state.
void StateMachine::unloadAll()
{
    for (int32_t i = 0; i < g_sm.tableSize; ++i) {
        if (g_sm.table[i] != nullptr) {
            g_sm.table[i]->unload();
        }
    }
    g_sm.active = false;
}

void StateMachine::reloadAll()
{
    for (int32_t i = 0; i < g_sm.tableSize; ++i) {
        if (g_sm.table[i] != nullptr) {
            g_sm.table[i]->load();
        }
    }
    g_sm.active = true;
    if (StateI* top = smTop()) {
        top->enter(false);
    }
}

void StateMachine::deleteAllStates()
{
    for (int32_t i = 0; i < g_sm.tableSize; ++i) {
        StateI* state = g_sm.table[i];
        // Cleared before the delete, so a lookup of this id from the destructor gives null.
        g_sm.table[i] = nullptr;
        delete state;
    }
    delete[] g_sm.table;
    g_sm.table = nullptr;
    g_sm.tableSize = 0;
    g_sm.count = 0;
    g_sm.phase = Idle;
    g_sm.pendingId = -1;
    g_sm.deferredCount = 0;
    g_sm.active = false;
    smStackChanged();
}

void StateMachine::setTransitionRenderer(TransitionRenderer* renderer) { g_sm.renderer = renderer; }

StateI* StateMachine::getState(int32_t id) { return smStateOf(id); }
StateI* StateMachine::topState() { return smTop(); }
int32_t StateMachine::topStateId() { return g_sm.count > 0 ? g_sm.stack[g_sm.count - 1].id : -1; }
int32_t StateMachine::stackCount() { return g_sm.count; }
int32_t StateMachine::stackId(int32_t position)
{
    return position >= 0 && position < g_sm.count ? g_sm.stack[position].id : -1;
}
int32_t StateMachine::stackFlag(int32_t position)
{
    return position >= 0 && position < g_sm.count ? g_sm.stack[position].flag : -1;
}
int32_t StateMachine::phase() { return g_sm.phase; }
int32_t StateMachine::pendingId() { return g_sm.pendingId; }
int32_t StateMachine::rememberedFlag() { return g_sm.rememberedFlag; }
float StateMachine::timer() { return g_sm.timer; }
float StateMachine::duration() { return g_sm.duration; }
bool StateMachine::isActive() { return g_sm.active; }
int32_t StateMachine::tableSize() { return g_sm.tableSize; }

}  // namespace f
