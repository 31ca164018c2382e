#pragma once

namespace f {

// The application object the shell drives: initialised by the first frame,
// updated and rendered every frame, told about touches and about the
// application going to the background (0) or coming back (1).
class AppInterface {
public:
    virtual ~AppInterface() = default;

    virtual void init() = 0;
    virtual void deinit() = 0;
    virtual void update() = 0;
    virtual void render() = 0;

    virtual void touchBegan(int id, int x, int y, float pressure) = 0;
    virtual void touchEnded(int id, int x, int y) = 0;
    virtual void touchMoved(int id, int x, int y, int dx, int dy, float pressure) = 0;

    virtual void onAppStateChanged(int state) = 0;

    // The frame is whole (the platform's own overlay drawn too), just before
    // it is presented: where a program reads it back.
    virtual void frameDrawn() {}

    // A desktop keyboard key by its SDL name ("Escape", "Return", "A"), down or
    // up. Phones have no keys, so the default drops them.
    virtual void keyEvent(const char* name, bool down) {
        (void)name;
        (void)down;
    }
};

// Seconds of the current frame, limited to 1/60 .. 0.05 (set by every frame).
extern float frameDeltaTime;

}  // namespace f
