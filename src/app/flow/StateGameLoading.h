#pragma once

#include <cstdint>

#include "engine/ui/state/StateI.h"

namespace kv {

// The black screen pushed while the client switches between the home and a
// battle, a replay or a training battle. The caller sets the loading mode
// before the push; one step of the mode runs per frame once no transition
// runs:
//   0 tell the server the home logic stopped -> 8
//   1 back to the hub (drop what lies between, the results, pop) -> 8
//   2 wait for the replay data, then start the replay offline -> 4
//   3 remove the results and the battle screen -> 4
//   4 send the go-home message -> 7
//   5 start a training battle -> 6
//   6 pop (repeated until accepted)
//   7 pop once the home runs; a lost connection goes to the client logic
//   8 and above: nothing
class StateGameLoading : public f::StateI {
public:
    static constexpr int32_t Id = 29;
    static constexpr int32_t ResultsId = 28;
    static constexpr int32_t BattleScreenId = 45;

    static void setMode(int32_t mode);
    static int32_t mode();
    // Replay data could not be had: say so and go home instead of waiting.
    static void failReplay();

    void enter(bool resumed) override;
    void update(float dt) override;
    void render() override;
};

}  // namespace kv
