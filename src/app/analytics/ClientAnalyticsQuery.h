#pragma once

#include "platform/analytics/AnalyticsQuery.h"

#include <functional>
#include <string>

namespace kv {

class ClientLogic;
class Match;

// What the analytics reports read of the running game: the home, avatar,
// deck and tutorial of the client logic and the local player of the current
// match. What neither can tell (the state stack, matchmaking wait, server
// environment, connection, push permission, clock, player names, unit
// rarities) comes from the fallback query, by default the null one.
class ClientAnalyticsQuery : public AnalyticsQuery {
public:
    explicit ClientAnalyticsQuery(const ClientLogic* logic = nullptr, const AnalyticsQuery* fallback = nullptr);

    void setClientLogic(const ClientLogic* logic) { m_logic = logic; }
    void setMatch(const Match* match) { m_match = match; }
    void setFallback(const AnalyticsQuery* fallback);

    uint32_t nowMilliseconds() const override;
    bool hasHome() const override;
    bool isTutorialComplete() const override;
    int32_t tutorialNextStep() const override;
    bool hasAvatar() const override;
    int32_t avatarScore() const override;
    int32_t avatarExpLevel() const override;
    int32_t avatarBattleCount() const override;
    int32_t tutorialBattleCount() const override;
    bool hasDeck() const override;
    int32_t deckScore() const override;
    bool isInClan() const override;
    int32_t unitRarity(int32_t unitId) const override;
    bool stackHolds(int32_t stateId) const override;
    float matchmakingWaitSeconds() const override;
    int32_t clientState() const override;
    int32_t localPlayerIndex() const override;
    std::string matchPlayerName(int32_t index) const override;
    bool getEnvironment(int32_t& code) const override;
    int32_t connectionType() const override;
    bool arePushNotificationsEnabled() const override;

private:
    const ClientLogic* m_logic;
    const Match* m_match = nullptr;
    const AnalyticsQuery* m_fallback;
};

} // namespace kv
