#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/UIKeyboard.h"
#include "engine/ui/UIWidgets.h"
#include "menus/frame/MenuState.h"
#include "online/services/Alliance.h"
#include "online/social/ClanData.h"
#include "online/social/ClanStream.h"
#include "screens/profile/PlayerUI.h"

namespace kv {

class UINodeItemChest;

// The clan information popup (14): one clan's header, chest progress and
// members, with the actions that fit the viewer (join, request, leave,
// edit, mail, a member's profile with kick and role). The opener asks for
// the clan's data; the popup fills from the shown clan record as it arrives.
class StateMenuClanInfo : public MenuState,
                          public f::UIKeyboardListener,
                          public f::UINodeItemList::Provider,
                          public PlayerUI::Listener,
                          public ClanSettingsListener,
                          public ClanDataListener {
public:
    static constexpr int32_t Id = 14;
    static constexpr int32_t OpenSound = 167;
    static constexpr int32_t ClickSound = 168;
    static constexpr int32_t MemberLimit = 50;
    static constexpr int32_t ExtendedMemberLimit = 200;
    static constexpr int32_t MaxMessageLength = 120;
    static constexpr int32_t ClanCreateState = 15;

    // What the chest panel shows: the bar's fraction and the level label.
    struct ChestView {
        float progress = 0.0f;
        int32_t levelNumber = 0;
    };
    // The clan chest's bar for a chest state and its points. An empty or
    // flat threshold range shows full instead of dividing by nothing.
    static ChestView chestView(int32_t chestState, int32_t points);

    StateMenuClanInfo();
    ~StateMenuClanInfo() override;

    void enter(bool resumed) override;
    void willEnter(int32_t flag) override;
    void exit(bool removed) override;
    void load() override;
    void unload() override;
    void update(float dt) override;
    void onBack() override { close(); }
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    // Back: the open profile panel first, else the popup.
    void close();
    void fillClanInfo();
    void setClanChest(const th::Alliance::ChestRecord& chest);

    // The clan data's entry points.
    void onClanDataReceived(bool ownClan) override;
    void onClanMemberReceived(bool complete) override;
    void onMemberRoleChanged(int64_t memberId, int32_t role) override;
    void onClanChestReceived(const th::Alliance::ChestRecord& chest) override;

    void onMemberKicked(int64_t playerId) override;
    void onKickRefused(int64_t playerId, int32_t reason) override;
    void onClanSettingsChanged(int32_t badge) override;
    float getItemHeight(int32_t index) override;
    void drawItem(int32_t index, const f::Vector3& position, f::Size2 size, const float colour[4], bool pressed,
                  float scale) override;
    void onTextEdited(const std::string& text, int32_t fieldId) override;
    void onTextEntered(const std::string& text, int32_t fieldId) override;

    void fillMemberRow(const ClanMemberData& member, bool ownClanShown);
    void onMemberSelected(f::UINode* sender, int32_t index, void* extra);

    bool ownClanShown() const;
    bool filled() const { return m_filled; }
    bool profileOpen() const { return m_profileOpen; }
    bool keyboardOpen() const { return m_keyboard != nullptr; }
    const ChestView& chest() const { return m_chestView; }
    bool chestShown() const { return m_chestPresent; }
    f::UINode* memberTemplate() const { return m_itemTemplate; }
    PlayerUI& profile() { return m_profile; }

private:
    void showMemberCount();
    void bindNodes() override;
    void onOpen(bool resumed) override;
    void onJoin(f::UINode* sender, int32_t event, void* extra);
    void onEdit(f::UINode* sender, int32_t event, void* extra);
    void onMail(f::UINode* sender, int32_t event, void* extra);
    void onJoinCancel(f::UINode* sender, int32_t event, void* extra);
    void onJoinOk(f::UINode* sender, int32_t event, void* extra);
    void onLeaveCancel(f::UINode* sender, int32_t event, void* extra);
    void onLeaveOk(f::UINode* sender, int32_t event, void* extra);
    void onMessageText(f::UINode* sender, int32_t event, void* extra);
    void onMessageCancel(f::UINode* sender, int32_t event, void* extra);
    void onMessageOk(f::UINode* sender, int32_t event, void* extra);
    void showPanel(f::UINode* node, bool shown);
    void clearClan();
    void openKeyboard(f::UINode* target);
    void closeKeyboard();
    void writeSettings(const std::string& description, int32_t badge, bool open, int32_t requiredTrophies,
                       int32_t region);
    void updateClanChest();

    f::UINode m_templateRoot;
    f::UINode* m_header = nullptr;
    f::UINode* m_join = nullptr;
    f::UINode* m_edit = nullptr;
    f::UINode* m_mail = nullptr;
    f::UINode* m_popJoin = nullptr;
    f::UINode* m_popLeave = nullptr;
    f::UINode* m_popMessage = nullptr;
    f::UINode* m_playerInfo = nullptr;
    f::UINodeItemList* m_list = nullptr;
    f::UINode* m_itemTemplate = nullptr;
    f::UINode* m_joinText = nullptr;
    f::UINode* m_messageText = nullptr;
    f::UINode* m_chestBase = nullptr;
    f::UINode* m_chestAnchor = nullptr;
    UINodeItemChest* m_chestNode = nullptr;
    f::UINode* m_keyboardTarget = nullptr;
    f::UILayerKeyboard* m_keyboard = nullptr;
    PlayerUI m_profile;
    bool m_profileOpen = false;
    bool m_filled = false;
    bool m_chestPresent = false;
    int32_t m_chestState = 0;
    int32_t m_chestPoints = 0;
    ChestView m_chestView;
    int64_t m_enterTime = 0;
    int64_t m_now = 0;
};

}  // namespace kv
