#pragma once

#include <cstdint>

#include "engine/ui/UIWidgets.h"
#include "online/services/Alliance.h"
#include "online/social/ClanStream.h"
#include "screens/ScreenStateI.h"
#include "screens/social/UISocialTimeline.h"

namespace kv {

class UINodeItemChest;

// The hub's clan tab: the clan's header or the invitation to join one, the
// clan chest with its progress and timers, the clan stream with its buttons,
// and the joinable clans while searching.
class ScreenSocial : public ScreenStateI, public ClanSettingsListener, public f::UINodeItemList::Provider {
public:
    static constexpr int32_t Tab = 3;
    static constexpr int32_t PageClan = 1;
    static constexpr int32_t PageSearch = 2;
    // Joinable clans are asked for again only after this many seconds.
    static constexpr uint32_t JoinableSeconds = 60;
    // Unread: a message counts when this much newer than the last seen.
    static constexpr int32_t UnreadSlack = 120;
    static constexpr int32_t UnreadCap = 100;
    static constexpr float CollectDelay = 0.5f;
    // Chest analytics states.
    enum ChestState : int32_t { Available = 0, Inactive = 1, Active = 2, Completed = 3, Claimed = 4 };

    // The stored chest record, its wall-clock end and the own wait's end.
    struct Chest {
        bool valid = false;
        th::Alliance::ChestRecord record;
        int64_t chestEnd = 0;
        int64_t waitEnd = 0;
    };

    ScreenSocial();
    ~ScreenSocial() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void loadIntoParent(f::UINode* page, float scale) override;
    void unload() override;
    void update(float dt) override;
    void render() override {}
    void onBack() override {}
    void onShow(int32_t value) override;
    int32_t onHide() override;

    void onClanSettingsChanged(int32_t badge) override;
    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;

    void setPage(int32_t page);
    void leaveSearchMode(f::UINode* sender, int32_t event, void* extra);
    void updateFriendlyBattleButtons();
    void refreshPage();
    void refreshHeader();
    void refreshClanPanel();
    void refreshRequestButton();
    // The unread rule for a message added to the clan stream.
    void countUnread(int32_t messageTime, int32_t event);

    // The clan chest panel.
    void refreshClanChest(bool animate);
    // The chest faces the front again when it was held at an angle.
    void resetChestTurn();
    // A panel's sweeping shine: its texture (null: none) and offset.
    static void setShine(f::UINode* node, f::Texture* texture, float offset);
    void updateChestTimer(float dt);
    void flagClanChestRefresh() { m_chestRefresh = true; }
    void onOwnClanChest(const th::Alliance::ChestRecord& record);
    void onClanChestRefresh(const th::Alliance::ChestRecord& record);
    void storeClanChest(const th::Alliance::ChestRecord& record, bool withWait);

    // Clan status.
    void onClanOnlineCount(int32_t count);
    void onJoinedClan();
    void onLeftClan();

    // The clan tab of the running hub (null when none).
    static ScreenSocial* instance();

    int32_t page() const { return m_page; }
    UISocialTimeline& timeline() { return m_timeline; }
    f::UINode* root() const { return m_root; }
    UINodeItemChest* chestWidget() const { return m_chestWidget; }
    const Chest& chest() const { return m_chest; }
    int32_t chestProgress() const { return m_progress; }
    int32_t chestRange() const { return m_range; }
    int32_t levelIndex() const { return m_levelIndex; }
    int32_t levelNumber() const { return m_levelNumber; }
    bool collectable() const { return m_collectable; }
    int32_t reportedChestState() const { return m_reportedState; }
    bool teamButtonArmed() const { return m_teamArmed; }
    int32_t newestTime() const { return m_newestTime; }

private:
    void onHeader(f::UINode* sender, int32_t event, void* extra);
    void onSay(f::UINode* sender, int32_t event, void* extra);
    void onRequest(f::UINode* sender, int32_t event, void* extra);
    void onFriendly(f::UINode* sender, int32_t event, void* extra);
    void onFind(f::UINode* sender, int32_t event, void* extra);
    void onCreate(f::UINode* sender, int32_t event, void* extra);
    void onTeam(f::UINode* sender, int32_t event, void* extra);
    void onChest(f::UINode* sender, int32_t event, void* extra);
    void onRow(f::UINode* sender, int32_t event, void* extra);
    void updateRequestTimer(float dt);
    void updateGlow(float dt);
    void reportChest(int32_t state, int32_t level);
    void setupSearchList();

    f::UINode* m_root = nullptr;
    int32_t m_page = -1;
    f::UINode* m_header = nullptr;
    f::UINode* m_inClan = nullptr;
    f::UINode* m_outClan = nullptr;
    f::UINode* m_players = nullptr;
    f::UINode* m_trophies = nullptr;
    f::UINode* m_noClan = nullptr;
    f::UINode* m_timelineNode = nullptr;
    int32_t m_badgeOverride = -1;
    f::UINode* m_find = nullptr;
    f::UINode* m_say = nullptr;
    f::UINode* m_request = nullptr;
    f::UINode* m_friendly = nullptr;
    f::UINode* m_team = nullptr;
    float m_flySource[3] = {0.0f, 0.0f, 0.0f};
    bool m_teamArmed = true;
    bool m_requestAvailable = false;
    f::UINode* m_requestTimerBg = nullptr;
    float m_requestShine = 0.0f;
    f::Texture* m_timerGradient = nullptr;
    f::Texture* m_glowTexture = nullptr;
    float m_glowOffset = 0.0f;
    f::UINodeItemList* m_list = nullptr;
    // The search page's row (the clan search fills it).
    f::UINode m_rowHolder;
    float m_glowTime = 0.0f;
    uint32_t m_lastJoinableAsk = 0;
    bool m_joinableAsked = false;
    int32_t m_newestTime = 0;
    // Membership as the last update saw it (-1: not seen yet).
    int32_t m_memberSeen = -1;
    int64_t m_ownChallengeSeen = 0;

    // The chest panel.
    f::UINode* m_chestBase = nullptr;
    f::UINode* m_chestAnchor = nullptr;
    UINodeItemChest* m_chestWidget = nullptr;
    f::UINode* m_statusTotal = nullptr;
    f::UINode* m_statusBase = nullptr;
    f::UINode* m_status = nullptr;
    f::UINode* m_crowns = nullptr;
    f::UINode* m_chestLevel = nullptr;
    f::UINode* m_openBase = nullptr;
    f::UINode* m_timerNode = nullptr;
    f::UINode* m_timerText = nullptr;
    f::UINode* m_timerBg = nullptr;
    float m_refreshDelay = 0.0f;
    bool m_chestRefresh = false;
    Chest m_chest;
    bool m_collectable = false;
    int32_t m_levelIndex = -1;
    int32_t m_levelNumber = 0;
    int32_t m_progress = 0;
    int32_t m_range = 10;
    bool m_timerActive = false;
    float m_timerShine = 0.0f;
    bool m_clanReasked = false;
    bool m_labelDirty = false;
    int32_t m_labelLevel = -1;
    int32_t m_chestState = -1;
    int32_t m_reportedState = -1;
    int32_t m_reportedLevel = -1;

    UISocialTimeline m_timeline;
};

}  // namespace kv
