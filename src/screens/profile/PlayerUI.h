#pragma once

#include <cstdint>
#include <string>

namespace f {
class UINode;
}

namespace kv {

struct VisitedProfile;

// The player profile panel that menus embed: asks the server for a profile,
// turns a spinner until it arrives, then shows name, level, league,
// statistics, deck, tower values and clan, with the friendly-battle button
// and, for clan officers, kick and promote.
class PlayerUI {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // The kick of that member was confirmed and sent.
        virtual void onMemberKicked(int64_t playerId) = 0;
        // Reason 0: the member is the viewer; 1: the viewer's role is too low.
        virtual void onKickRefused(int64_t playerId, int32_t reason) = 0;
    };

    static constexpr int32_t CardCount = 8;
    static constexpr int32_t EmptyCardId = 999;
    static constexpr int32_t CardIdBase = 1000;
    static constexpr int32_t RoleIdBase = 1000;
    static constexpr float SpinnerSpeed = 4.0f;
    // The unit whose level rows give the towers' damage.
    static constexpr int32_t TowerUnit = 0;

    // Tower values at a player level: texts as the panel shows them.
    struct TowerValues {
        std::string health;
        std::string damage;
        std::string firstInterval;
        std::string secondInterval;
    };

    PlayerUI() = default;

    void load(f::UINode* owner, Listener* listener);
    void unload();
    void enter();
    void exit();
    void close();
    void requestProfile(int64_t playerId, int32_t status);
    void update(float dt);
    // Still waiting for a profile whose request failed (it will not come).
    bool profileFailed() const;
    void setAdminVisible(bool on);
    void setLoaded(bool loaded);
    // A requested profile has not come yet (its spinner shows).
    bool loading() const;
    void fill(const VisitedProfile& profile);
    void onRoleChanged(int64_t playerId, int32_t role);
    void setMemberRole(int64_t playerId, int32_t role) { onRoleChanged(playerId, role); }
    void notifyKicked();

    // The league icon's frame for a trophy count, -1 for none.
    static int32_t leagueIconFrame(int32_t trophies);
    // Whether a viewer (clan, role, id) may kick or promote the shown player.
    static bool adminAllowed(int64_t viewerClan, int32_t viewerRole, int64_t viewerId, int64_t shownClan,
                             int32_t shownRole, int64_t shownId);
    // Level 1-25; other levels give zeros.
    static TowerValues towerValues(int32_t experienceLevel);
    // The deck's average mana cost, "0.0" for an empty deck.
    static std::string averageCost(const VisitedProfile& profile);

    int64_t playerId() const { return m_playerId; }
    int64_t clanId() const { return m_clanId; }
    int32_t role() const { return m_role; }
    int32_t status() const { return m_status; }
    f::UINode* nameNode() const { return m_nameNode; }
    f::UINode* adminNode() const { return m_admin; }
    // The slot's card node (its name hash carries the card, so it is not
    // found by name after a fill).
    f::UINode* cardNode(int32_t slot) const { return slot >= 0 && slot < CardCount ? m_cards[slot] : nullptr; }

private:
    void onCard(f::UINode* sender, int32_t event, void* extra);
    void onClan(f::UINode* sender, int32_t event, void* extra);
    void onFriendly(f::UINode* sender, int32_t event, void* extra);
    void onKick(f::UINode* sender, int32_t event, void* extra);
    void onPromote(f::UINode* sender, int32_t event, void* extra);
    void onCancel(f::UINode* sender, int32_t event, void* extra);
    void onRole(f::UINode* sender, int32_t event, void* extra);
    void playRoles(bool show);
    void checkAdmin();

    f::UINode* m_baseInfo = nullptr;
    f::UINode* m_info = nullptr;
    f::UINode* m_seasonInfo = nullptr;
    f::UINode* m_towerInfo = nullptr;
    f::UINode* m_clanInfo = nullptr;
    f::UINode* m_squadInfo = nullptr;
    f::UINode* m_admin = nullptr;
    f::UINode* m_adminRole = nullptr;
    f::UINode* m_loading = nullptr;
    f::UINode* m_cards[CardCount] = {};
    f::UINode* m_levels[CardCount] = {};
    f::UINode* m_online = nullptr;
    f::UINode* m_inBattle = nullptr;
    f::UINode* m_leagueIcon = nullptr;
    f::UINode* m_friendly = nullptr;
    f::UINode* m_nameNode = nullptr;
    int64_t m_playerId = 0;
    int64_t m_clanId = 0;
    int32_t m_role = 0;
    int32_t m_status = -1;
    Listener* m_listener = nullptr;
};

// The localised name of a clan role 0-4 (none, member, leader, elder,
// co-leader); empty for other values.
std::string clanRoleName(int32_t role);

}  // namespace kv
