#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menus/frame/MenuState.h"
#include "screens/ScreenServices.h"

namespace f::Ui {
struct Grid9Def;
}

class LogicClientAvatar;

namespace kv {

// What a support request carries: the metadata pairs in order and the tags.
struct SupportMetadata {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::string> tags;
    std::string userId;
    bool newPlayer = false;
    bool spender = false;
};

// The options menu (20): the sound and vibration switches, the language
// menu, the social login and community links, customer support with its
// legal pages, and the version and player id. The hub keeps running below.
class StateMenuOptions : public MenuState {
public:
    static constexpr int32_t Id = 20;
    static constexpr int32_t LanguageMenuId = 21;
    static constexpr int32_t DeviceLinkId = 22;
    static constexpr int32_t ReminderId = 61;
    static constexpr int32_t ClickSound = 168;
    static constexpr int32_t OpenSound = 167;
    static constexpr uint32_t DebugHoldMs = 2000;
    static constexpr int32_t NewPlayerBattles = 20;
    // The support client's pages (configuration of whoever runs the game).
    static const char* const PrivacyFaq;
    static const char* const ParentsFaq;
    static const char* const TermsFaq;
    static const char* const CommunityInvite;

    StateMenuOptions();

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void update(float dt) override;
    void render() override;

    // The support request's metadata and tags for an avatar (null: none),
    // the login reply's record and the current language.
    static SupportMetadata buildSupportMetadata(const LogicClientAvatar* avatar, const ScreenServices::SupportLoginData& login,
                                                int32_t language, const std::string& version);
    // The badge of unread support replies (hide: always hidden).
    void refreshSupportBadge(bool hide);

    bool newPlayer() const { return m_newPlayer; }
    bool spender() const { return m_spender; }
    // The debug node's press time; tests set it to stand for a long hold.
    uint32_t& debugPressTime() { return m_debugPress; }

private:
    void bindNodes() override;
    void onOpen(bool resumed) override;
    void refreshSwitches();
    void refreshLogin();
    void refreshTexts();
    void refreshRewardIcons();
    void setSwitch(f::UINode* button, bool on, int32_t onText, int32_t offText);
    void onButton(f::UINode* sender, int32_t event, void* extra);
    void onDebug(f::UINode* sender, int32_t event, void* extra);

    f::Ui::Grid9Def* m_red = nullptr;
    f::Ui::Grid9Def* m_green = nullptr;
    f::UINode* m_playerId = nullptr;
    f::UINode* m_language = nullptr;
    f::UINode* m_music = nullptr;
    f::UINode* m_sfx = nullptr;
    f::UINode* m_ambient = nullptr;
    f::UINode* m_vibration = nullptr;
    f::UINode* m_version = nullptr;
    f::UINode* m_facebook = nullptr;
    f::UINode* m_googlePlay = nullptr;
    f::UINode* m_discord = nullptr;
    f::UINode* m_support = nullptr;
    f::UINode* m_badge = nullptr;
    f::UINode* m_badgeNumber = nullptr;
    bool m_newPlayer = false;
    bool m_spender = false;
    bool m_languageRequested = false;
    uint32_t m_debugPress = 0;
};

}  // namespace kv
