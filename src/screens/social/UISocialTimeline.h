#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/UIKeyboard.h"
#include "online/social/ClanStream.h"

namespace f {
class UINode;
class UINodeItemScrolling;
}

namespace kv {

class ScreenSocial;

// The clan stream column of the clan tab: one item per stream message,
// newest on top, the buttons that act on them and the chat input. The
// messages stay in the clan store; items keep their ids only.
class UISocialTimeline : public f::UIKeyboardListener, public ClanListener {
public:
    // Items stand this far apart; a new one slides in from above.
    static constexpr float Gap = 8.0f;
    static constexpr int32_t ChatField = 1;
    static constexpr int32_t MaxChatLength = 128;
    // Item dates are written again once a minute.
    static constexpr int32_t DateSeconds = 60;
    // The global social flags' bits this widget reads.
    static constexpr int32_t FlagRebuild = 0x1;
    static constexpr int32_t FlagCardRequests = 0x8;

    struct Item {
        f::UINode* node = nullptr;
        float targetY = 0.0f;
        int32_t kind = 0;
        int64_t messageId = 0;
        int32_t stamp = 0;
        int32_t messageTime = 0;
    };

    UISocialTimeline();
    ~UISocialTimeline() override;

    void load(f::UINode* timeline, ScreenSocial* screen);
    void unload();
    void clear();
    void update(float dt);
    void openChat();
    void refreshFriendlyItems();

    void onTextEntered(const std::string& text, int32_t fieldId) override;

    void onSocialMessageAdded(SocialMessage* message, int32_t event) override;
    void onSocialMessageUpdated(SocialMessage* message, int32_t event) override;
    void onSocialMessagesChanged(SocialMessage* message) override;

    void onMessageAdded(SocialMessage* message, int32_t event);
    void onMessageUpdated(SocialMessage* message, int32_t event);
    void requestRebuild();
    void rebuild();

    const std::vector<Item>& items() const { return m_items; }
    f::UINode* content() const { return m_content; }
    float contentExtent() const;
    bool chatOpen() const { return m_keyboard != nullptr; }

private:
    // The item of a message placed with its top at `top` (null: none).
    f::UINode* buildItem(const SocialMessage& message, float top);
    f::UINode* templateFor(const SocialMessage& message) const;
    // TEXT (growing the owner by what it grew), NAME, DATE and ROLE.
    void fillCommon(f::UINode* owner, const SocialMessage& message);
    bool fillFriendly(f::UINode* item, const SocialMessage& message);
    void fillJoinRequest(f::UINode* item, const SocialMessage& message, bool update);
    bool fillCardRequest(f::UINode* item, const SocialMessage& message, bool build);
    void fillReplay(f::UINode* item, const SocialMessageReplay& replay, float top);
    void fillResult(f::UINode* item, const SocialMessageReplay& result);
    void fillReplayButton(f::UINode* item, const SocialMessageReplay& replay);
    static std::string clanNameText(const std::string& name);
    Item* findItem(int64_t messageId, int32_t kind);
    void setExtent(float extent);
    void closeChat();

    void onNameTap(f::UINode* sender, int32_t event, void* extra);
    void onDonate(f::UINode* sender, int32_t event, void* extra);
    void onFriendlyAccept(f::UINode* sender, int32_t event, void* extra);
    void onFriendlyCancel(f::UINode* sender, int32_t event, void* extra);
    void onReplay(f::UINode* sender, int32_t event, void* extra);
    void onResultReplay(f::UINode* sender, int32_t event, void* extra);
    // Hands the message's battle to the playback and asks for its recording.
    void startReplay(f::UINode* sender, int32_t kind);
    void onMemberAccept(f::UINode* sender, int32_t event, void* extra);
    void onMemberDecline(f::UINode* sender, int32_t event, void* extra);
    void respondToMember(f::UINode* sender, int32_t accept);

    std::vector<Item> m_items;
    f::UINode* m_timeline = nullptr;
    f::UINodeItemScrolling* m_content = nullptr;
    f::UINode* m_holder = nullptr;
    ScreenSocial* m_screen = nullptr;
    f::UILayerKeyboard* m_keyboard = nullptr;
    float m_extent = 0.0f;
};

}  // namespace kv
