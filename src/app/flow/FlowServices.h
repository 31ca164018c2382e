#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace f {
class UINode;
}

namespace kv {

class ClientLogic;
class DataDownloader;
class Match;

// What the start-up and match-flow states need of the rest of the client.
// The defaults reach the pieces that exist (session requests, the save
// file, the battle runner, the client logic when one is attached) and do
// nothing for those that do not yet (sounds, toasts, analytics, vibration,
// the battle screen's hooks). Tests install a recording set.
class FlowServices {
public:
    virtual ~FlowServices() = default;

    // Reports, sounds, toasts (style 0 white info, 1 white notice).
    virtual void reportActiveState(const char* /*name*/) {}
    virtual void reportEvent(const std::string& /*name*/, const std::string& /*detail*/) {}
    virtual void playSound(int32_t /*id*/) {}
    virtual void showToast(const std::string& /*text*/, int32_t /*style*/) {}
    virtual void vibrate() {}
    virtual void openNoticePage() {}
    // The platform's new-version prompt (the platform decides when to show it).
    virtual void offerUpdatePrompt(const std::string& /*title*/, const std::string& /*message*/,
                                   const std::string& /*button*/) {}

    // Session. The client state is the client logic's (0 while none runs).
    virtual void setupServerConnection() {}
    virtual void teardownServerConnection(int32_t mode);
    virtual int32_t clientState();
    virtual void setClientState(int32_t state);
    virtual bool serverConnected();
    virtual void dropConnection();
    virtual void handleConnectionLost();
    virtual void clearInboxRewardRecord();
    virtual void closeContentPack();
    virtual void loginAllPending();
    virtual void loadProviderFriends() {}
    virtual void planLocalNotifications();

    // Home. Without a home: no name check, tutorial complete, no trophies.
    virtual bool hasHome();
    virtual bool avatarNameEmpty();
    virtual bool tutorialComplete();
    virtual int32_t trophies() { return 0; }
    virtual int32_t combinedTrophies() { return 0; }
    // The current deck (up to eight card ids) and its total score.
    virtual std::vector<int32_t> deckCards() { return {}; }
    virtual int32_t deckScore() { return 0; }
    // The mode's up to four survival cards (-1 entries are skipped).
    virtual std::vector<int32_t> survivalCards(int32_t /*modeId*/) { return {}; }
    // 1 team, 2 survival event, anything else one-on-one.
    virtual int32_t matchKind(int32_t /*modeId*/) { return 0; }
    virtual int32_t battleCount() { return 0; }
    virtual int32_t tutorialBattleCount() { return -1; }
    virtual void reportPushNotificationsEnabled() {}
    // How the squad's trophies and score look: the trophy icon's frame (name
    // hash in the "UI" atlas, 0 keeps the layout's) and the score's colour.
    // The deck screen and the resource bar show them the same way.
    struct SquadLook {
        uint32_t trophyFrame = 0;
        float scoreColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    };
    virtual SquadLook squadLook() { return {}; }
    // The explanation bubble of a node (by its name), standing on the anchor
    // the player tapped.
    virtual void showTooltip(const char* /*node*/, f::UINode* /*anchor*/) {}

    // Matchmaking requests.
    virtual void startMatchmaking(int32_t modeId);
    virtual void cancelMatchmaking();
    virtual void cancelTeamChallenge() {}
    virtual void stopHomeLogic();
    virtual void goHomeAfterMatchmaking();
    virtual void sendGoHome();
    virtual int64_t selectedSocialEntry() { return 0; }
    virtual void clearSelectedSocialEntry() {}
    virtual void setTeamWaitingMode() {}

    // Battle start and the battle underneath the pre-match overlay.
    virtual void resetBattleVisuals();
    virtual void createBattle();
    virtual Match* currentMatch();
    // What the pre-match overlay reads of the running battle (from the
    // runner's match; present false without one).
    struct BattleInfo {
        bool present = false;
        int32_t tick = 0;
        int32_t aiProfile = 0;
        int32_t mode = 0;
        int32_t playerCount = 2;
        int32_t objective = 0;
    };
    virtual BattleInfo battleInfo();
    virtual void updateBattle(float dt);
    virtual void processBattleTick() {}
    // The world's camera, particles and banners of a battle the server steps.
    virtual void updateBattleEffects(float dt);
    // The battle screen's reveal: the hand, timer and HUD slide in.
    virtual void onBattleStarted();
    virtual void showEventIntro(int32_t objective, int32_t kind, int32_t tick, int32_t duration);
    virtual void startReplayBattle(const std::vector<uint8_t>& /*data*/) {}
    virtual void startTrainingBattle() {}

    // The client logic the defaults use (borrowed; null detaches it).
    void attachClientLogic(ClientLogic* logic) { m_logic = logic; }
    ClientLogic* clientLogic() const { return m_logic; }

private:
    ClientLogic* m_logic = nullptr;
};

FlowServices& flowServices();
// Null restores the defaults.
void setFlowServices(FlowServices* services);

// One replay's inflated bytes, kept for the replay start; a new one frees the
// previous.
class ReplayDataStore {
public:
    static void take(std::vector<uint8_t> bytes);
    static const std::vector<uint8_t>& data();
    static size_t length();
    static void clear();
};

}  // namespace kv
