#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/state/StateI.h"

namespace kv {

// Serves every state id that no module registered (ids the game never
// opens, or all of them in tests that install no states): it records each
// slot call ("enter 0", "touchDown 1 10 20", ...) so that tests and the
// debug log can follow the flow. Later work swaps one registry entry each.
class StandInState : public f::StateI {
public:
    StandInState(int32_t id, const char* className);
    ~StandInState() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void willEnter(int32_t flag) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void onPause() override;
    void onResume() override;
    void onBack() override;
    void touchDown(int32_t id, int32_t x, int32_t y, float pressure) override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;
    void touchMove(int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy, float pressure) override;
    void buttonInput(int32_t button, int32_t state) override;
    void keyInput(int32_t key) override;

    int32_t id() const { return m_id; }
    const char* className() const { return m_className; }
    // Every call but update and render (one per frame each, counted instead).
    const std::vector<std::string>& calls() const { return m_calls; }
    int32_t updates() const { return m_updates; }
    int32_t renders() const { return m_renders; }
    void clearCalls();

protected:
    void note(std::string call);
    // The state's tree from a layout of the core pack, handed over as its
    // root (a previous one goes first); false when it cannot be read.
    bool loadLayout(const char* path);
    void releaseLayout();

private:
    int32_t m_id;
    const char* m_className;
    std::vector<std::string> m_calls;
    int32_t m_updates = 0;
    int32_t m_renders = 0;
    f::UINode* m_layoutRoot = nullptr;
};

// The results (28) until the real screen lands: a moment, then back to the
// hub (the battle's result already sent the session home).
class StandInResultsState : public StandInState {
public:
    static constexpr int32_t Id = 28;
    static constexpr float ShownSeconds = 1.0f;
    StandInResultsState() : StandInState(Id, "kv::StateGameResults") {}
    void enter(bool resumed) override;
    void update(float dt) override;

private:
    float m_shown = 0.0f;
    bool m_leaving = false;
};

// The popups the hub opens (chest reward 5, arena info 9, level up 11,
// donations 12, gems 24, user collision 36, free gems 54, 59-63) where the
// menus are not installed (tests of the flow alone): shown for a moment, then
// closed as a player would.
class StandInPopupState : public StandInState {
public:
    static constexpr float ShownSeconds = 0.5f;
    static const int32_t Ids[12];
    StandInPopupState(int32_t id, const char* className) : StandInState(id, className) {}
    void enter(bool resumed) override;
    void update(float dt) override;

private:
    float m_shown = 0.0f;
    bool m_leaving = false;
};

// The cheat screen (32): registered and loaded with its layout like every
// state; nothing pushes it.
class StateGameCheat : public StandInState {
public:
    static constexpr int32_t Id = 32;
    static constexpr const char* Layout = "/ui/game/cheat.txt";
    StateGameCheat() : StandInState(Id, "kv::StateGameCheat") {}
    void load() override;
    void unload() override;
};

}  // namespace kv
