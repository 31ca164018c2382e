#pragma once

#include <cstdint>
#include <string>

#include "platform/shell/ShellHooks.h"

namespace kv {

// The client's answers to the shell: audio pause and resume, the top
// state's pause and resume, the save file, notifications, screen metrics
// after a layout and the system alerts' buttons. The life-cycle reports
// keep the shell's defaults. Installed by the application object's init.
class AppShellHooks : public f::ShellHooks {
public:
    void audioPause() override;
    void audioResume() override;
    bool hasStateMachine() override;
    void topStatePause() override;
    void topStateResume() override;
    void saveLocalData() override;
    void scheduleLocalNotifications() override;
    float uiScale() override;
    void updateScreenMetrics(const f::ViewMetrics& metrics) override;
    void onSystemAlertButton(int value) override;
    // The update alert's support button opens its FAQ section.
    void openSupport(int faqSection) override;
    // "push STATE [FLAG]" pushes a state at once, "facebook-sign-in ID"
    // signs in to the stand-in social network as ID (builds with the debug commands only;
    // elsewhere nothing).
    void onDebugCommand(const std::string& text) override;
    // A completed or skipped rewarded video boosts the chest being unlocked.
    void onRewardedVideoFinished() override;
};

// A script's debug command "push STATE [FLAG]" read: a registered state id
// (0-66) and a flag 0-2 (default 1); false with the reason otherwise.
bool parseDebugPush(const std::string& text, int32_t& state, int32_t& flag, std::string& reason);
// "facebook-sign-in ID": the Facebook sign-in starts with ID picked on the
// stand-in's page; false with the reason for another command or a bad id.
bool parseDebugFacebookSignIn(const std::string& text, std::string& user, std::string& reason);
// Before a debug push: a menu that shows what its opener prepared gets what
// the game would prepare from the player's own home (the level-up for the
// avatar's level, the gold a card upgrade lacks), never the zeros of a
// menu nobody prepared. Other states are left as they are.
void prepareDebugPush(int32_t state);

// The boost a watched ad grants, checked against the current home first;
// false when there is no home or the check refuses it.
bool onRewardedVideoFinished();

}  // namespace kv
