#pragma once

#include <cstdint>

#include "menus/account/SocialReminder.h"
#include "menus/frame/MenuState.h"

namespace kv {

// The social reminder popup (61): asks the player to connect Facebook or to
// join the Discord community and, once the matching achievement is done,
// claims its gems. The checks below fill it before its push; it cannot be
// closed in its first half second after each fill.
class StateMenuPopupReminder : public MenuState {
public:
    static constexpr int32_t Id = 61;
    // Kinds: Facebook reminder and claim, Discord reminder and claim.
    enum Kind : int32_t { None = 0, FacebookShow = 1, FacebookClaim = 2, DiscordShow = 3, DiscordClaim = 4 };
    static constexpr float CloseGuardSeconds = 0.5f;
    static constexpr int32_t FacebookMinimumBattles = 5;
    static constexpr int32_t DiscordMinimumBattles = 10;
    // Where the Discord action sends the player (a build setting).
    static const char* const DiscordInvite;

    StateMenuPopupReminder();

    void enter(bool resumed) override;
    void update(float dt) override;
    void onBack() override { closePopup(); }
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    // The checks: true when the popup was filled and should be pushed (the
    // caller pushes 61 with flag 1).
    static bool prepareFacebook(bool force);
    static bool prepareDiscord(bool force);
    // Neither during a transition nor when 61 is stacked: the Facebook check,
    // else the Discord one.
    static bool shouldShow(bool force);
    // The registered popup, or null.
    static StateMenuPopupReminder* instance();

    void refresh();
    // The frame's close, once the popup was shown long enough.
    void closePopup();

    int32_t kind() const { return m_kind; }
    const ReminderClaim& claim() const { return m_claim; }
    bool mayClose() const { return m_mayClose; }

private:
    void bindNodes() override;
    void onAction(f::UINode* sender, int32_t event, void* extra);
    void onClaim(f::UINode* sender, int32_t event, void* extra);
    void onCancel(f::UINode* sender, int32_t event, void* extra);
    // The shared part of the two checks.
    static bool prepare(int32_t which, bool force);

    f::UINode* m_header = nullptr;
    f::UINode* m_message = nullptr;
    f::UINode* m_iconFacebook = nullptr;
    f::UINode* m_iconDiscord = nullptr;
    f::UINode* m_rewardLabel = nullptr;
    f::UINode* m_reward = nullptr;
    f::UINode* m_action = nullptr;
    f::UINode* m_actionText = nullptr;
    f::UINode* m_claimButton = nullptr;
    f::UINode* m_cancel = nullptr;
    bool m_mayClose = false;
    float m_shownTime = 0.0f;
    int32_t m_kind = None;
    ReminderClaim m_claim;
    bool m_cancelHidden = false;
};

}  // namespace kv
