/*
 * Writes each request to the hub screens into calls as a short tag followed by its arguments, so a
 * test can compare the whole sequence. isPopupOpen() is the one override that leaves no line: it
 * answers from popupOpen, which the test sets.
 */
#pragma once

#include "foundation/text/String.h"
#include "logic/home/listeners/LogicHubScreen.h"

#include <cstdio>
#include <string>
#include <vector>

// Records what the home listener asks of the hub screens, one line per call
// ("refresh 0x404 0x2"), with a switchable open popup.
class RecordingHubScreen : public LogicHubScreen {
public:
    std::vector<std::string> calls;
    bool popupOpen = false;

    void addRefresh(uint32_t first, uint32_t second) override
    {
        // The longest line has eight hex digits in both values, 29 characters and a terminator, so
        // it always fits.
        char line[64];
        // Hex digits are upper case without leading zeros: 255 and 0 give "refresh 0xFF 0x0".
        std::snprintf(line, sizeof(line), "refresh 0x%X 0x%X", first, second);
        calls.push_back(line);
    }
    void refreshResourceBar() override { calls.push_back("resourceBar"); }
    void markHomeChanged() override { calls.push_back("homeChanged"); }
    void startChestPresentation(int32_t reason, int32_t type, int32_t boost) override
    {
        calls.push_back("chest " + std::to_string(reason) + " " + std::to_string(type) + " " + std::to_string(boost));
    }
    // The bundle is not read, so its contents leave no trace and a null one is recorded the same
    // way.
    void showReward(const LogicRewardBundle*) override { calls.push_back("reward"); }
    void showChallengeReward(int32_t id, int32_t tier) override
    {
        calls.push_back("challengeReward " + std::to_string(id) + " " + std::to_string(tier));
    }
    void setChallengeScreenUpdate() override { calls.push_back("challengeUpdate"); }
    void animateProgressPath(int32_t index) override { calls.push_back("progressPath " + std::to_string(index)); }
    bool isPopupOpen() const override { return popupOpen; }
    void showSpellsReceived(const String& donor, int32_t dataId, int32_t count, int32_t rarity) override
    {
        // Donor "abc", data id 7, count 2 and rarity 1 give "toast abc 7 2 1".
        calls.push_back("toast " + std::string(donor.c_str()) + " " + std::to_string(dataId) + " " +
                        std::to_string(count) + " " + std::to_string(rarity));
    }
};
