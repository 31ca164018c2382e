#pragma once

#include <cstdint>
#include <memory>

#include "protocol/client/ServerMessageDispatcher.h"

class LogicChest;
class LogicClientAvatar;
class LogicCommand;
class LogicHubScreen;

namespace th {
class AvatarEffects;
}

namespace kv {

class AppAvatarEffects;
class ClientLogic;

// The game's handling of the server messages that reach it: an own home
// becomes the client logic's current home (a running battle stays), the
// session runs and every hub screen refreshes; a battle result goes to the
// results seam, then the session leaves the battle and asks for the next
// home; a visited home fills the player-info profile (kv::playerInfoProfile).
// The own avatar gets the client's avatar listener.
class AppServerDispatcher : public ServerMessageDispatcher {
public:
    static constexpr int32_t OwnHomeDataType = 24101;
    static constexpr int32_t BattleResultType = 20225;
    static constexpr int32_t VisitedHomeDataType = 24113;
    static constexpr uint32_t HomeRefreshBits = 0xF800CEu;
    // The second refresh word: the navigation bar's two badges. Its bit 4
    // opens the season's summary, so a home never raises it (a whole deck
    // once did, opening the summary at every login and battle's end); the
    // deck's rebuild is the first word's 0x4.
    static constexpr uint32_t HomeSecondRefreshBits = 3u;

    // Where a battle result goes (the results state, later).
    class ResultsSeam {
    public:
        virtual ~ResultsSeam() = default;
        virtual void onBattleResult(QuillonMessage& /*message*/) {}
        // The own avatar's listener heard a battle's reward record.
        virtual void onBattleRewards(const LogicCommand* /*rewards*/, const LogicChest* /*chest*/) {}
    };

    // The logic is set after construction when it is built with this
    // dispatcher's decoder; without one every message is dropped.
    explicit AppServerDispatcher(ClientLogic* logic = nullptr);
    void setLogic(ClientLogic* logic) { m_logic = logic; }
    ~AppServerDispatcher() override;

    void dispatchServerMessage(QuillonMessage& message) override;

    void setResultsSeam(ResultsSeam* seam) { m_results = seam; }
    ResultsSeam* resultsSeam() const { return m_results; }
    // The effects of the next homes' avatar listeners (default: the
    // application's, AppAvatarEffects; null: the listener's null effects).
    void setAvatarEffects(th::AvatarEffects* effects) { m_effects = effects; }
    // Where a home's changes and the refresh words go (default: the
    // application's hub seam; null: nowhere).
    void setHubScreen(LogicHubScreen* hub) { m_hub = hub; }
    int32_t homesInstalled() const { return m_homes; }
    int32_t resultsReceived() const { return m_resultCount; }
    int32_t messagesDropped() const { return m_dropped; }
    const LogicClientAvatar* avatar() const { return m_avatar.get(); }

private:
    void installOwnHome(QuillonMessage& message);

    ClientLogic* m_logic;
    // The current home refers to it, so the dispatcher must outlive the
    // logic's home (build it before the logic, as its decoder needs it).
    std::unique_ptr<LogicClientAvatar> m_avatar;
    ResultsSeam* m_results = nullptr;
    LogicHubScreen* m_hub;
    std::unique_ptr<AppAvatarEffects> m_appEffects;
    th::AvatarEffects* m_effects;
    int32_t m_homes = 0;
    // The highest arena of the player's homes so far (-1: no home yet).
    int32_t m_highestArenaSeen = -1;
    int32_t m_resultCount = 0;
    int32_t m_dropped = 0;
};

}  // namespace kv
