#pragma once

#include <cstdint>

namespace f {

class StateI;

// The process-wide state machine: a table of states by id, a stack of at
// most eight {id, flag} entries (flag 1 = overlay, the state below stays
// drawn), and push, pop and replace either at once or after a fade-out,
// followed by a fade-in. Main thread only; no allocation after init.
class StateMachine {
public:
    static constexpr int32_t MaxStack = 8;
    // In a request: keep the remembered flag.
    static constexpr int32_t KeepFlag = 2;

    enum Phase : int32_t { FadeOutPush = 0, FadeOutReplace = 1, FadeOutPop = 2, Idle = 3, FadeIn = 4 };

    class TransitionRenderer {
    public:
        virtual ~TransitionRenderer() = default;
        // progress rises 0 -> 1 while fading out and falls 1 -> 0 while
        // fading in; flag is the remembered flag (1 for an overlay).
        virtual void render(int32_t flag, float progress) = 0;
    };

    static void init(int32_t count);
    // Stores state under id (owned) and loads it at once. Refused (the
    // state deleted, false returned) for an id outside the table or taken.
    static bool registerState(int32_t id, StateI* state);

    // Immediate stack changes. Ids without a registered state are refused.
    static void pushInitial(int32_t id);
    static void push(int32_t id, int32_t flag);
    static void pop();
    static void replace(int32_t id);
    static void popUntil(int32_t id, int32_t keep);
    static void removeFromStack(int32_t id, bool silent);
    static int32_t findInStack(int32_t id);

    // Requests performed at the end of a fade-out. A push or pop asked for
    // while a transition runs waits for it to end (a pop closes the state
    // that asked, once it is on top); a replace overrides a running
    // transition and whatever waited.
    static void requestPush(int32_t id, int32_t flag);
    static void requestReplace(int32_t id, int32_t flag);
    static void requestPop();

    static bool isTransitioning();
    static float getFadeAlpha();

    static void update(float dt);
    static void render();

    static void unloadAll();
    static void reloadAll();
    static void deleteAllStates();

    static void setTransitionRenderer(TransitionRenderer* renderer);

    // Inspection.
    static StateI* getState(int32_t id);
    static StateI* topState();
    static int32_t topStateId();     // -1 on an empty stack
    static int32_t stackCount();
    static int32_t stackId(int32_t position);    // -1 outside the stack
    static int32_t stackFlag(int32_t position);  // -1 outside the stack
    static int32_t phase();
    static int32_t pendingId();
    static int32_t rememberedFlag();
    static float timer();
    static float duration();
    static bool isActive();
    static int32_t tableSize();
};

}  // namespace f
