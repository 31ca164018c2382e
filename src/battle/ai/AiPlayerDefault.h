#pragma once

#include "battle/ai/AiPlayer.h"

#include <climits>

namespace kv {

// The opponent of ordinary matches against the computer, the tutorial
// battles and training. Its mode picks a fixed script (1..6) or the general
// procedure (7), which paces itself by the opponent's rating, answers
// threats near its towers with counter cards and sends emotes. The same
// procedure answers the host's requests for a suggested move.
class AiPlayerDefault : public AiPlayer {
public:
    static constexpr int SHORT_STATE_SIZE = AiPlayer::SHORT_STATE_SIZE + 8;

    // The general procedure's pace against an opponent rating.
    struct Pace {
        int32_t waitBase;
        int32_t randBase;
        int32_t minGap;
    };
    static Pace paceFor(int32_t rating);

    AiPlayerDefault(Match& match, int side, uint32_t seed, int32_t profile);

    void reset(Match& match, int32_t rating) override;
    void think(Match& match, AiDecision& decision, float dt) override;
    int32_t getProfile() const override { return profile; }
    void writeShortState(b2StateStream& stream) const override;
    bool readShortState(b2StateStream& stream) override;
    void onTutorialEvent(int32_t event) override;

    // The general procedure once, on the caller's decision.
    void decide(Match& match, AiDecision& decision);
    // What the procedure would do now for a player, from an adviser brain of
    // the match that never plays: the match does not change.
    static AiDecision suggest(Match& match, int playerIndex);

    void resetIdentity();
    void applyProfile();
    // The eight packed deck entries (unit + level * 65536, -1 empty).
    void chooseDeckRandom(int32_t deck[8]);
    void chooseDeckFromCollection(const Match& match, int32_t deck[8]);
    // The x distance to the nearest object not of this team and its position.
    float findNearestEnemy(const Match& match, int32_t& px, int32_t& py) const;
    // A hand slot (0..3) by the lists; sets the placement for some choices.
    int chooseCard(const Match& match, bool counterMode, bool generalMode, bool allowLastResort, int32_t& placement);
    void playHandSlot(Match& match, int slot, int32_t placement, AiDecision& decision);
    bool tryCounter(Match& match, int32_t enemyType, int32_t primary, int32_t secondary, int32_t mask,
                    int32_t special, float f0, float f1);

    int32_t profile = -1;
    // 0 or more: the opponent rating value the pace follows instead of the
    // match's (an adviser playing for a player sets its own pace).
    int32_t paceRating = -1;
    int32_t thinkTicks = 0;
    int32_t scriptStep = 0;
    int32_t nextPlayTick = -1;
    int32_t lastPlayTick = -10000;
    int32_t usedMask = 0;
    int32_t oppValueSnap = -1;
    int32_t ownValueSnap = -1;
    int32_t nextEmoteTick = INT32_MAX;
    int32_t emoteInterval = 0;
    int32_t reactionTick = INT32_MAX;
    int32_t reactionEmote = 0;
    bool quickCard = false;
    uint8_t cooldowns[UNIT_TYPES] = {};

protected:
    void writeExtension(b2StateStream& stream) const override;
    bool readExtension(b2StateStream& stream) override;

private:
    void readOpponent(const Match& match);
    void runScript(Match& match);
    void runMode1(Match& match);
    void runMode2(Match& match);
    void runMode3(Match& match);
    void runMode4(Match& match);
    void runMode5(Match& match);
    void runMode6(Match& match);
    bool playScripted(Match& match, int32_t unitType, int32_t placement, bool payMana, float aimX, float aimY);
};

} // namespace kv
