#pragma once

#include <cstdint>
#include <string>

#include "battle/ai/BattleHome.h"

namespace kv {

class ClientLogic;

// The battle's view of the player's home: asked at every call, so it always
// answers from the client logic's current home (owned cards, the tier of the
// challenge in progress, bot names). One process-wide object, so a match
// never holds a home that went away; without a logic or home it answers as
// the empty base.
class ClientBattleHome : public BattleHome {
public:
    static ClientBattleHome& instance();

    void setLogic(const ClientLogic* logic) { m_logic = logic; }
    const ClientLogic* logic() const { return m_logic; }

    int32_t getOwnedCardCount() const override;
    OwnedCard getOwnedCard(int32_t index) const override;
    int32_t getChallengeDifficulty(int32_t challengeId) const override;
    std::string getBotName(int32_t mood, int32_t index) const override;

private:
    const ClientLogic* m_logic = nullptr;
};

}  // namespace kv
