#pragma once

#include <cstdint>

#include "engine/ui/UIWidgets.h"
#include "menus/frame/MenuState.h"
#include "menus/leaderboard/SocialPlayerList.h"
#include "online/services/LeaderBoard.h"
#include "screens/profile/PlayerUI.h"

namespace kv {

struct SocialPlayer;

// The leaderboard (51): players worldwide or in the region, the player with
// his friends, clans worldwide or in the region. The five lists live for the
// process; each server list is asked for once until the hub marks them stale.
class StateMenuLeaderboard : public MenuState,
                             public f::UINodeItemList::Provider,
                             public PlayerUI::Listener,
                             public th::LeaderBoard::Listener {
public:
    static constexpr int32_t Id = 51;
    static constexpr int32_t ClanInfoId = 14;
    static constexpr int32_t ReminderId = 61;
    static constexpr int32_t ClickSound = 168;
    static constexpr int32_t RowSound = 167;
    // The hub raises it on return to the foreground, at its load and at a
    // season change: the server lists are asked for again.
    static constexpr uint32_t StaleFlag = 0x200000;
    static constexpr float SpinnerSpeed = 4.0f;
    static constexpr float SpinnerTimeout = 10.0f;
    static constexpr int32_t TopTenSize = 10;

    enum Type : int32_t { PlayerGlobal = 0, PlayerLocal = 1, PlayerSocial = 2, ClanGlobal = 3, ClanLocal = 4, Profile = 5 };
    static constexpr int32_t ListCount = 5;

    StateMenuLeaderboard();
    ~StateMenuLeaderboard() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    // A list asked of the server has not come (its spinner shows).
    bool filling() const override;
    void render() override;
    void onBack() override { closeBoard(); }
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;

    void onMemberKicked(int64_t) override {}
    void onKickRefused(int64_t, int32_t) override {}

    void leaderBoardDataReceived(int32_t kind, const RankingEntry* entry, void* extra) override;
    void leaderBoardDirectCallback(int32_t code, int32_t a, int32_t b) override;

    // The process-wide lists by type 0-4 (null for other types).
    static SocialPlayerList* list(int32_t type);
    // The player and his friends of the merged social list, by trophies.
    static void rebuildSocialList(const std::vector<SocialPlayer>& combined);
    // Index 0-2 of the id among the first three global (local) players, or -1.
    static int32_t findInGlobalTop3(int64_t id);
    static int32_t findInLocalTop3(int64_t id);
    // Empties every list (a new session, tests).
    static void clearLists();

    // Fills the row template for an entry of a list type.
    void fillRow(const SocialPlayerEntry& entry, int32_t type);
    void selectTab(int32_t tab);
    void toggleScope();
    void onRow(f::UINode* sender, int32_t item, void* extra);
    void closeBoard();

    int32_t type() const { return m_type; }
    int32_t tab() const { return m_tab; }
    int32_t scope() const { return m_scope; }
    f::UINode* rowTemplate() const { return m_item; }

private:
    void addPictureNodes();
    void onTypeButton(f::UINode* sender, int32_t event, void* extra);
    void onTabPlayers(f::UINode* sender, int32_t event, void* extra);
    void onTabSocial(f::UINode* sender, int32_t event, void* extra);
    void onTabClans(f::UINode* sender, int32_t event, void* extra);
    void onFacebook(f::UINode* sender, int32_t event, void* extra);
    void computeType();
    void request();
    void refresh(bool fromData);
    void refreshFacebook();
    void showLoading(bool on);
    void timeOut();

    f::UINode m_templateRoot;
    f::UINode* m_base = nullptr;
    f::UINode* m_playerInfo = nullptr;
    f::UINode* m_header = nullptr;
    f::UINode* m_typeButton = nullptr;
    f::UINode* m_typeText = nullptr;
    f::UINode* m_tabs[3] = {};
    f::UINode* m_facebook = nullptr;
    f::UINode* m_loading = nullptr;
    f::UINode* m_empty = nullptr;
    f::UINode* m_timerHeader = nullptr;
    f::UINode* m_timer = nullptr;
    f::UINode* m_members = nullptr;
    f::UINode* m_item = nullptr;
    // A friend's picture and its frame, beside the row's PROFILE_ICON.
    f::UINode* m_picture = nullptr;
    f::UINode* m_pictureFrame = nullptr;
    PlayerUI m_profile;
    int32_t m_tab = 0;
    int32_t m_scope = 0;
    int32_t m_type = PlayerGlobal;
    int32_t m_previousType = PlayerGlobal;
    bool m_requested[ListCount] = {};
    float m_spinnerTime = 0.0f;
    bool m_closingBoard = false;
    bool m_keepDimming = false;
};

}  // namespace kv
