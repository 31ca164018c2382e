#pragma once

namespace f {

// Where a frame's time goes. The frame loop opens a record per frame; the
// drawing code names the pass it is in with a FramePassScope, and the time
// up to the next change of pass is that pass's. Time in no named pass is
// Other (events, the fatal screen, the message log).
enum class FramePass : int { Update, Shadow, Main, Silhouette, Ui, Post, Swap, Other, Count };

class FramePasses {
public:
    static constexpr int kCount = int(FramePass::Count);

    struct Times {
        // Wall time of each pass in milliseconds.
        double ms[kCount] = {};
        // The process's CPU time (every thread: the software rasteriser's
        // too) of each pass; measured only with a sync set.
        double cpuMs[kCount] = {};
        bool cpuMeasured = false;
    };

    // The pass's name in reports ("shadow", "UI", ...).
    static const char* name(FramePass pass);

    // Opens a frame's record; its time is Other until a pass is entered.
    static void beginFrame();
    // Closes it: its times are then last()'s. A frame never opened keeps
    // the previous record.
    static void endFrame();
    // The pass time goes to from now; returns the one it went to before.
    static FramePass enter(FramePass pass);
    static FramePass current();
    // The times of the last closed frame and how many frames were closed.
    static const Times& last();
    static long framesClosed();

    // Called at every change of pass before the clock is read: a measuring
    // run waits there for the renderer (glFinish), so each pass's work is
    // its own and not the next one's. Null (the default): frames run as
    // they would unmeasured, and the renderer's queued work is seen where
    // the frame waits for it (the swap).
    static void setSync(void (*sync)());
    static bool syncing();
};

// Names the pass of a scope; the pass around it resumes at its end.
class FramePassScope {
public:
    explicit FramePassScope(FramePass pass) : m_previous(FramePasses::enter(pass)) {}
    ~FramePassScope() { FramePasses::enter(m_previous); }
    FramePassScope(const FramePassScope&) = delete;
    FramePassScope& operator=(const FramePassScope&) = delete;

private:
    FramePass m_previous;
};

}  // namespace f
