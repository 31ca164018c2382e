#pragma once

// A battle mode with the objective panel (the ladder's own shows none) put
// on a match for one test and the match's own given back after it; the
// battle screen is told the battle is ready and started again.
#include "app/fight/StateProtoFootball.h"
#include "battle/match/Challenge.h"
#include "battle/match/Match.h"

namespace apptest {

class ObjectivePanelMode {
public:
    ObjectivePanelMode(kv::Match& match, kv::StateProtoFootball& screen) : m_match(match), m_own(match.challenge)
    {
        m_match.challenge = &m_mode;
        screen.onBattleReady();
        screen.onBattleStarted(false);
    }
    ~ObjectivePanelMode() { m_match.challenge = m_own; }
    ObjectivePanelMode(const ObjectivePanelMode&) = delete;
    ObjectivePanelMode& operator=(const ObjectivePanelMode&) = delete;

private:
    struct Mode : kv::Challenge {
        bool hasObjectivePanel(int32_t) const override { return true; }
    };
    kv::Match& m_match;
    kv::Challenge* m_own;
    Mode m_mode;
};

}  // namespace apptest
