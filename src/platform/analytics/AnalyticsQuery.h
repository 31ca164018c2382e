#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// What the analytics reports read of the game, all through one door so the
// platform layer needs no game header. This base is the null game: no home,
// an empty state stack, no match, no server environment, an unknown
// connection; only the clock is real (the wall clock).
class AnalyticsQuery {
public:
    virtual ~AnalyticsQuery();

    // The analytics clock: 32-bit milliseconds; only differences mean anything.
    virtual uint32_t nowMilliseconds() const;

    // Home, avatar and tutorial.
    virtual bool hasHome() const;
    // True with no home, or once the tutorial record has reached its end.
    virtual bool isTutorialComplete() const;
    virtual int32_t tutorialNextStep() const;
    virtual bool hasAvatar() const;
    virtual int32_t avatarScore() const;
    virtual int32_t avatarExpLevel() const;
    virtual int32_t avatarBattleCount() const;
    virtual int32_t tutorialBattleCount() const;
    virtual bool hasDeck() const;
    virtual int32_t deckScore() const;
    virtual bool isInClan() const;
    // Rarity of a unit in the battle configuration; -1 when unknown.
    virtual int32_t unitRarity(int32_t unitId) const;

    // State stack and match flow.
    virtual bool stackHolds(int32_t stateId) const;
    virtual float matchmakingWaitSeconds() const;
    virtual int32_t clientState() const;

    // The current match: the local player's index (-1 without a match) and
    // the display name of a player block.
    virtual int32_t localPlayerIndex() const;
    virtual std::string matchPlayerName(int32_t index) const;

    // Server environment code of the session (0 local, 1 integration,
    // 2 production, 4 stage, 5 to 7 further integration); false when the
    // session has none.
    virtual bool getEnvironment(int32_t& code) const;
    // Connection type 0..6 (no internet, GPRS, 2G, 3G, 4G, WiFi, unknown).
    virtual int32_t connectionType() const;
    virtual bool arePushNotificationsEnabled() const;
};

// A query whose answers are plain values a test or a scripted run sets; it
// records which states it was asked about.
class RecordingAnalyticsQuery : public AnalyticsQuery {
public:
    uint32_t now = 0;
    bool home = false;
    bool tutorialComplete = true;
    int32_t nextStep = 0;
    bool avatar = false;
    int32_t score = 0;
    int32_t expLevel = 0;
    int32_t battleCount = 0;
    int32_t tutorialBattles = 3;
    bool deck = false;
    int32_t deckTotal = 0;
    bool inClan = false;
    std::vector<std::pair<int32_t, int32_t>> rarities; // unit id, rarity
    std::vector<int32_t> stack;
    float matchmakingWait = 0.0f;
    int32_t state = 0;
    int32_t localIndex = -1;
    std::vector<std::string> playerNames;
    bool environment = false;
    int32_t environmentCode = 0;
    int32_t connection = 6;
    bool pushEnabled = false;

    mutable std::vector<int32_t> askedStates;

    uint32_t nowMilliseconds() const override { return now; }
    bool hasHome() const override { return home; }
    bool isTutorialComplete() const override { return !home || tutorialComplete; }
    int32_t tutorialNextStep() const override { return nextStep; }
    bool hasAvatar() const override { return home && avatar; }
    int32_t avatarScore() const override { return score; }
    int32_t avatarExpLevel() const override { return expLevel; }
    int32_t avatarBattleCount() const override { return battleCount; }
    int32_t tutorialBattleCount() const override { return tutorialBattles; }
    bool hasDeck() const override { return home && deck; }
    int32_t deckScore() const override { return deckTotal; }
    bool isInClan() const override { return inClan; }
    int32_t unitRarity(int32_t unitId) const override;
    bool stackHolds(int32_t stateId) const override;
    float matchmakingWaitSeconds() const override { return matchmakingWait; }
    int32_t clientState() const override { return state; }
    int32_t localPlayerIndex() const override { return localIndex; }
    std::string matchPlayerName(int32_t index) const override;
    bool getEnvironment(int32_t& code) const override;
    int32_t connectionType() const override { return connection; }
    bool arePushNotificationsEnabled() const override { return pushEnabled; }
};

} // namespace kv
