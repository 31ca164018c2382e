// The main screen on a client logic at home (the played-in sample home,
// tutorial done): its layout from the packs, English texts, a 1334 x 750
// screen, recording screen services and a UI host whose clocks the test
// sets. Chests come from the home's saved form.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UILayoutLoader.h"
#include "engine/ui/UINode.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/localisation/Localization.h"
#include "foundation/resources/ResourcePack.h"
#include "foundation/system/File.h"
#include "logic/home/chests/LogicClientHome.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/main/ChestManager.h"
#include "screens/main/MainNodes.h"
#include "screens/main/ScreenMain.h"
#include "support/LogicJSONTestSupport.h"
#include "support/logic/ClientLogicFixture.h"
#include "support/ui/HubScreenFixture.h"
#include "support/ui/RecordingUIHost.h"
#include "support/ui/MenuPacks.h"
#include "visual/menu/UINodeItemChest.h"

namespace maintest {

// One slot chest of the saved form: type, level, boost, unlocked, unlock
// timer (total and remaining seconds; none when total is 0).
inline std::string slotChest(int32_t slot, int32_t type, bool unlocked = false, int32_t total = 0,
                             int32_t remaining = 0, int32_t boost = 0, int32_t level = 2)
{
    std::string out = "{\"d\": 1, \"ty\": " + std::to_string(type) + ", \"bo\": " + std::to_string(boost) +
                      ", \"boe\": true, \"l\": " + std::to_string(level) + ", \"s\": 1, \"slot\": " +
                      std::to_string(slot) + ", \"n\": false, \"x\": " + (unlocked ? "true" : "false") +
                      ", \"id\": " + std::to_string(100 + slot);
    if (total != 0) {
        out += ", \"t\": {\"ticks\": " + std::to_string(int64_t{total} * 20) +
               ", \"remaining\": " + std::to_string(int64_t{remaining} * 20) + ", \"timestamp\": -1}";
    }
    return out + "}";
}

// Replaces the home's chests with the saved form's slots and the rest of
// its members (free and crown chests).
inline void loadChests(LogicGameHome* home, const std::string& slots, const std::string& rest)
{
    const std::string text =
        "{\"running_chest\": 200, \"slots\": [" + slots + "]" + (rest.empty() ? "" : ", " + rest) + "}";
    jsontest::Owned<> json = jsontest::parse(text);
    ASSERT_NE(json, nullptr) << text;
    home->getClientHome()->loadFromJSON(static_cast<const LogicJSONObject*>(json.get()));
}

class MainScreenTest : public uitest::HubScreenTest<kv::ScreenMain> {
protected:
    MainScreenTest() : uitest::HubScreenTest<kv::ScreenMain>("/ui/menu/screen/main.txt", "SCREEN2") {}
    static void SetUpTestSuite() { uitest::openMenuPacks(); }
    static void TearDownTestSuite() { uitest::closeMenuPacks(); }
    void SetUp() override
    {
        kv::ScreenMain::slotsFullWarningShown() = false;
        services.step = 50;
        uitest::HubScreenTest<kv::ScreenMain>::SetUp();
    }
    // The chests part of the home's saved form (slots, free and crown chests).
    void setChests(const std::string& slots, const std::string& rest = "") { loadChests(clientHome(), slots, rest); }
    // Enters as the hub does and runs frames of dt.
    void enter(bool resumed)
    {
        screen->enter(resumed);
        if (!resumed) {
            screen->onShow(0);
        }
    }
    f::UINode* node(const char* name, const char* in = nullptr) const
    {
        const f::UINode* parent = in != nullptr ? root.findChild(in, true) : &root;
        return parent != nullptr ? parent->findChild(name, false) : nullptr;
    }
    static bool shown(const f::UINode* n) { return kv::mainnodes::shown(n); }
    static std::string text(const f::UINode* n) { return kv::mainnodes::textOf(n); }
    void tap(const char* name, const char* in = nullptr)
    {
        f::UINode* target = node(name, in);
        ASSERT_NE(target, nullptr) << name;
        ASSERT_NE(target->getListener(), nullptr) << name;
        target->getListener()->invoke(target, f::UIFunctorBase::Down, nullptr);
        target->getListener()->invoke(target, f::UIFunctorBase::Up, nullptr);
    }
    kv::UINodeItemChest* slotWidget(int32_t slot) const { return kv::chestManager().widget(3 + slot); }
    std::vector<int32_t> sentTypes() const
    {
        std::vector<int32_t> types;
        for (const auto& record : session.sent) {
            types.push_back(record->getType());
        }
        return types;
    }

};

}  // namespace maintest
