#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UINode.h"
#include "engine/ui/UIWidgets.h"
#include "online/services/ActivityLog.h"
#include "online/web/NetworkEngine.h"
#include "online/web/VideoFeed.h"
#include "screens/ScreenStateI.h"

namespace kv {

// The hub's replays tab: the TV list of notable battles (with one highlight)
// and the player's battle log. Each row shows the players with their decks
// or partners, the score, the result or the content type, views, shares and
// age, and watches, shares or opens a player's profile. While another tab
// is current it counts new TV replays for the tab's badge. When the video
// feed says so, the TV tab's top area is a web view of the video page.
class ScreenReplays : public ScreenStateI,
                      public f::UINodeItemList::Provider,
                      public th::ActivityLog::Listener,
                      public f::NetworkDataListener {
public:
    static constexpr int32_t Tab = 5;
    static constexpr int32_t BattleLog = 0;
    static constexpr int32_t Tv = 1;
    static constexpr float MarginHeight = 90.0f;
    static constexpr float LoadingGiveUp = 10.0f;
    static constexpr float DragLimit = 32.0f;
    // The hub's navigation bar along the bottom, and the list's gap to its
    // neighbours.
    static constexpr float NavBarHeight = 110.0f;
    static constexpr float ListGap = 10.0f;
    static constexpr int32_t BadgeCap = 100;
    // The hub's refresh bit that has both lists asked for again.
    static constexpr uint32_t ListsRefresh = 0x100000;
    enum RowKind : int32_t { LogRow = 0, TvRow = 1, HighlightRow = 2 };
    enum Button : int32_t { Watch = 0, Share = 1, Player0 = 2 };
    // The video view: off (the highlight shows) or on.
    static constexpr int32_t VideoOff = 1;
    static constexpr int32_t VideoOn = 2;
    // The web view opens this long after the opening delay has run out.
    static constexpr float VideoOpenWait = 0.5f;
    // The delay a watched replay leaves before the page may open again.
    static constexpr float VideoWatchDelay = 0.5f;

    // The record's values by their meaning.
    struct View {
        int32_t views = -1;
        int32_t shares = -1;
        int32_t tvEntry = -1;
        int32_t shareValue = -1;
    };
    static View viewOf(const th::ActivityLog::BattleReplay& record);

    ScreenReplays();
    ~ScreenReplays() override;

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void loadIntoParent(f::UINode* page, float scale) override;
    void unload() override;
    void update(float dt) override;
    void render() override {}
    void onBack() override {}
    void onShow(int32_t value) override;
    int32_t onHide() override;
    void onEnterBackground() override;
    void touchDown(int32_t, int32_t, int32_t, float) override {}
    // A touch let go shows another battle log tip.
    void touchUp(int32_t, int32_t, int32_t) override { showLogTip(); }
    void touchMove(int32_t, int32_t, int32_t, int32_t, int32_t, float) override {}

    // List provider (count + 2 rows: a margin above and below).
    float getItemHeight(int32_t row) override;
    void drawItem(int32_t row, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;
    bool onTouchDown(int32_t id, float x, float y) override;
    bool onTouchMove(int32_t id, float x, float y, float dx, float dy) override;
    bool onTouchUp(int32_t id, float x, float y) override;

    // Activity log listener.
    void battleReplayReceived(int32_t listKind, const th::ActivityLog::BattleReplay& record) override;
    void battleReplayUpdated(int32_t listKind, const th::ActivityLog::BattleReplay& record) override;
    void replayCountReceived(int32_t code, int32_t count, int32_t extra) override;
    void replayListDone(int32_t listKind) override;

    // The video feed's replies (sub-tag 5), decoded and handed on.
    void onDataReceived(const f::NetworkResult& result) override;
    void onError(const f::NetworkRequestInfo&, const f::NetworkError&) override {}
    void onProgress(const f::NetworkRequestInfo&, uint32_t, uint32_t) override {}
    void onFeedInfoReceived(const VideoFeedInfo& info);

    // The TV record to highlight (-1 none): the most viewed between 6 and
    // 24 hours old, else with three records or more the most viewed; ties
    // go to the later record.
    static int32_t pickHighlight(const std::vector<th::ActivityLog::BattleReplay>& records, int64_t now);
    // The results of a TV replay ask for its seen command a second later.
    static void requestTvReplaySeen(int32_t source, int32_t entry, float delaySeconds);

    // Fills a row item from record index of the list of kind (0 battle log,
    // 1 TV row, 2 highlight).
    void fillRow(f::UINode* item, int32_t kind, int32_t index);
    // Starts the replay (false without a home); shares it with the clan;
    // opens a player's profile.
    bool watch(const th::ActivityLog::BattleReplay& record);
    void share(const th::ActivityLog::BattleReplay& record);
    // A replay already in the clan stream is not shared again (a toast
    // says so).
    void shareUnlessShared(const th::ActivityLog::BattleReplay& record);
    // A row's button pressed at the end of a touch (the list's row and the
    // button index); what a tap on a row does.
    void rowAction(int32_t row, int32_t button);

    void switchTab(int32_t tab, bool fromClick = false);
    // The tip bubbles: the TV's top area's and the battle log's (a random
    // shop tip, never the same twice running).
    static constexpr int32_t LogTipCount = 83;
    void showLogTip();
    const std::string& tipShown(bool battleLog) const { return battleLog ? m_logTipId : m_highTipId; }
    // While a viewed account is set (the device menu's), only its battle
    // log shows, without tab buttons or the screen's own requests.
    static bool viewingAccount();
    // Home data arrived: the highlight is filled again at the next update.
    static void markHighlightChanged();
    int32_t currentTab() const { return m_tab; }
    int32_t highlight() const { return m_highlight; }
    f::UINode* templateItem() const { return m_item; }
    f::UINode* highlightItem() const { return m_highItem; }
    f::UINode* page() const { return m_page; }
    bool loadingShown() const;
    int32_t videoState() const { return m_videoState; }
    bool webViewOpen() const { return m_webOpen; }
    // The page the web view last opened and whether it bypassed the cache.
    const std::string& webViewAddress() const { return m_webAddress; }
    bool webViewReloaded() const { return m_webReload; }
    f::UINode* videoNode(const char* name) const;
    // Removes the web view when it is open; it may open again after the delay.
    void closeWebView();

private:
    const std::vector<th::ActivityLog::BattleReplay>& currentList() const;
    int32_t listKind() const { return m_tab == Tv ? 1 : 0; }
    bool available(const th::ActivityLog::BattleReplay& record) const;
    void requestTv();
    void requestBattleLog();
    void attachList();
    void fitList();
    void layoutTop(bool fromClick);
    void showVideoView(bool shown);
    void updateVideo(float dt);
    void openWebView();
    void setEmptyText();
    struct Bubble {
        f::UINode* node = nullptr;  // what is sized and animated
        f::UINode* holder = nullptr;
        f::UINode* text = nullptr;
        float rest[3] = {0.0f, 0.0f, 0.0f};
        float size[2] = {0.0f, 0.0f};
    };
    void layoutBubble(Bubble& bubble, const std::string& textId, float offset);
    void hideBubble(Bubble& bubble);
    void openProfile(const th::ActivityLog::BattleReplay& record, int32_t button);
    void onTvTab(f::UINode* sender, int32_t event, void* extra);
    void onLogTab(f::UINode* sender, int32_t event, void* extra);
    void onHighlightButton(f::UINode* sender, int32_t event, void* extra);

    f::UINode* m_page = nullptr;
    f::UINode m_templates;
    f::UINodeItemList* m_list = nullptr;
    f::UINode* m_loading = nullptr;
    f::UINode* m_empty = nullptr;
    f::UINode* m_item = nullptr;
    f::UINode* m_header = nullptr;
    f::UINode* m_tvButton = nullptr;
    f::UINode* m_logButton = nullptr;
    f::UINode* m_highAnchor = nullptr;
    f::UINode* m_highItem = nullptr;
    f::UINode* m_highGlow = nullptr;
    f::UINode* m_rowButtons[6] = {};
    Bubble m_highBubble;
    Bubble m_logBubble;
    std::string m_highTipId;
    std::string m_logTipId;
    float m_touch[2] = {0.0f, 0.0f};
    float m_touchStart[2] = {0.0f, 0.0f};
    bool m_dragged = false;
    int32_t m_pressed = -1;
    // Per row button: current and target press scale.
    float m_buttonScale[6][2] = {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}};
    int32_t m_tab = Tv;
    int32_t m_highlight = -1;
    bool m_highlightDirty = false;
    float m_loadingTime = 0.0f;
    bool m_tvRequested = false;
    bool m_logRequested = false;
    uint32_t m_newest = 0;
    int32_t m_videoState = VideoOn;
    f::UINode* m_videoAnchor = nullptr;
    f::UINode* m_videoBase = nullptr;
    f::UINode* m_videoGlow = nullptr;
    f::UINode* m_videoNew = nullptr;
    f::UINode* m_videoLoading = nullptr;
    f::UINode* m_videoContent = nullptr;
    bool m_webOpen = false;
    bool m_webReload = false;
    std::string m_webAddress;
    float m_openDelay = 0.0f;
    float m_openWait = 0.0f;
};

}  // namespace kv
