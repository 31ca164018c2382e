#pragma once

#include "app/flow/FlowServices.h"
#include "battle/match/MatchSettings.h"
#include "online/services/ReplayPlayback.h"
#include "visual/world/BattleStarts.h"

namespace kv {

// The flow states' services as the game runs them: sounds through the
// battle screen's sound door, toasts and tooltips to the client platform's
// queues, vibration, links and the update prompt through the platform,
// reports to analytics, and what the screens show of the player's home
// (deck, deck score, trophies) read from the attached client logic. The
// session's set-up and the battle's creation are the connection's.
class GameFlowServices : public FlowServices {
public:
    void reportActiveState(const char* name) override;
    void reportEvent(const std::string& name, const std::string& detail) override;
    void playSound(int32_t id) override;
    void showToast(const std::string& text, int32_t style) override;
    void vibrate() override;
    void openNoticePage() override;
    void offerUpdatePrompt(const std::string& title, const std::string& message, const std::string& button) override;
    void loadProviderFriends() override;
    void reportPushNotificationsEnabled() override;
    void showTooltip(const char* node, f::UINode* anchor) override;
    SquadLook squadLook() override;

    int32_t trophies() override;
    int32_t combinedTrophies() override;
    std::vector<int32_t> deckCards() override;
    int32_t deckScore() override;
    int32_t battleCount() override;
    int32_t tutorialBattleCount() override;

    void startReplayBattle(const std::vector<uint8_t>& data) override;
    void startTrainingBattle() override;
};

// The next training battle's own side (0 first, 1 second) and options, as
// the main screen's training button asks; the next training start takes
// them (without, the first side and the default options).
void setNextTraining(int32_t localPlayer, const MatchSettings& options);

// The battle start's replay: the handed-over players (at most the count)
// with the fetched recording.
ReplayRecord replayRecordOf(const ReplayPlayback& playback, const std::vector<uint8_t>& data);

}  // namespace kv
