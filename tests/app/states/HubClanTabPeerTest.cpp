// The hub's clan tab in the running game against the local server: its
// chest panel's preview, the main page's chests while the tab shows, and a
// clan mate's profile leading back to the clan page.
#include "support/app/GamePeerFixture.h"

#include <algorithm>
#include <string>

#include "app/states/StateRegistry.h"
#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "menus/clan/StateMenuClanInfo.h"
#include "menus/hub/StateMain.h"
#include "menus/shop/StateMenuShopConfirm.h"
#include "online/services/Alliance.h"
#include "online/social/ClanData.h"
#include "online/web/WebProfile.h"
#include "screens/ScreenServices.h"
#include "screens/ToolTip.h"
#include "screens/main/ChestManager.h"
#include "screens/social/ScreenSocial.h"
#include "server/PeerServices.h"

namespace {

class HubClanTabPeer : public gamepeer::GamePeerFixture {
protected:
    static constexpr int32_t SocialTab = 3;

    // Whatever popped up over the hub closed.
    bool backOnHub()
    {
        return framesUntil([] {
            if (f::StateMachine::isTransitioning())
                return false;
            if (f::StateMachine::topStateId() == kv::StateIdMain)
                return true;
            f::StateMachine::topState()->onBack();
            return false;
        });
    }
    // The clan tab shown, its chest panel built.
    kv::ScreenSocial* showClanTab()
    {
        if (!backOnHub())
            return nullptr;
        kv::StateMain* hub = kv::StateMain::instance();
        if (hub == nullptr)
            return nullptr;
        hub->selectTab(SocialTab);
        auto* social = dynamic_cast<kv::ScreenSocial*>(hub->getTabEntry(SocialTab).screen);
        if (social == nullptr || !framesUntil([social] { return social->chestWidget() != nullptr; }))
            return nullptr;
        return social;
    }
    static void tapNode(f::UINode* node)
    {
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getListener(), nullptr);
        node->getListener()->invoke(node, f::UIFunctorBase::Up, nullptr);
    }
    bool previewOnTop()
    {
        return framesUntil([] {
            return f::StateMachine::topStateId() == kv::StateMenuShopConfirm::Id && !f::StateMachine::isTransitioning();
        });
    }
};

// A tap on the clan chest that has nothing to collect previews the clan's
// chest at the reached level (the clan chest's kind, its chest type, the
// level index as the arena); an inactive chest previews level index 0;
// below the first level the tip says so.
TEST_F(HubClanTabPeer, TheClanChestPreviewsTheClanChestAtItsLevel)
{
    startAs("hub_clan");
    kv::ScreenSocial* social = showClanTab();
    ASSERT_NE(social, nullptr);
    ASSERT_TRUE(framesUntil([social] { return social->chest().valid && social->chestRange() > 0; }));
    int32_t levelled = 0;
    while (LogicStaticData::getClanChestLevel(levelled) < 1 && levelled < 1000000)
        ++levelled;
    const struct {
        int32_t state;
        int32_t points;
        int32_t previewLevel; // -1: the tip instead
    } cases[] = {
        {1, PeerServices::SAMPLE_CHEST_POINTS, LogicStaticData::getClanChestLevel(PeerServices::SAMPLE_CHEST_POINTS)},
        {1, levelled, LogicStaticData::getClanChestLevel(levelled)},
        {0, 0, 0},
    };
    ASSERT_EQ(cases[0].previewLevel, -1) << "the sample clan's points reach no level";
    const kv::StateMenuShopConfirm::Request& request = kv::StateMenuShopConfirm::request();
    for (const auto& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + ", " + std::to_string(c.points) + " points");
        th::Alliance::ChestRecord record = social->chest().record;
        record.present = 1;
        record.clanHigh = 0;
        record.clanLow = PeerServices::SAMPLE_CLAN_ID;
        record.state = c.state;
        record.points = c.points;
        social->onOwnClanChest(record);
        ASSERT_TRUE(framesUntil([social, &c] {
            return social->chest().record.points == c.points && social->chest().record.state == c.state &&
                   social->levelIndex() == std::max(c.previewLevel, c.state == 0 ? 0 : -1);
        }));
        const size_t tips = kv::ToolTipManager::openCount();
        tapNode(social->root()->findChild("CHEST_BASE", true));
        if (c.previewLevel < 0) {
            for (int i = 0; i < 30; ++i)
                frame();
            EXPECT_EQ(kv::ToolTipManager::openCount(), tips + 1);
            EXPECT_EQ(f::StateMachine::findInStack(kv::StateMenuShopConfirm::Id), -1);
            continue;
        }
        ASSERT_TRUE(previewOnTop());
        EXPECT_EQ(kv::ToolTipManager::openCount(), tips);
        EXPECT_EQ(request.kind, LogicStaticData::getClanChestId());
        EXPECT_EQ(request.typeOrSlot, 14);
        EXPECT_EQ(request.arena, c.previewLevel);
        EXPECT_EQ(request.boost, 0);
        ASSERT_TRUE(backOnHub());
    }
}

// The hub updates only the shown tab: on the clan tab the main page's chest
// slots still take their refresh request.
TEST_F(HubClanTabPeer, TheChestSlotsKeepRefreshingOnTheClanTab)
{
    startAs("hub_clan");
    ASSERT_NE(showClanTab(), nullptr);
    ASSERT_TRUE(framesUntil([] { return !f::StateMachine::isTransitioning(); }));
    kv::webProfile().flags |= static_cast<int32_t>(kv::ChestManager::ChestPanelsFlag);
    EXPECT_TRUE(framesUntil(
        [] { return (static_cast<uint32_t>(kv::webProfile().flags) & kv::ChestManager::ChestPanelsFlag) == 0; },
        1.0));
}

// In the clan information menu, a member's profile's clan block leads back
// to the clan page instead of opening the menu a second time.
TEST_F(HubClanTabPeer, AMembersClanBlockReturnsToTheClanPage)
{
    using kv::StateMenuClanInfo;
    startAs("hub_clan");
    ASSERT_TRUE(backOnHub());
    kv::screenServices().openClanInfo(PeerServices::SAMPLE_CLAN_ID);
    ASSERT_TRUE(framesUntil([] {
        auto* info = dynamic_cast<StateMenuClanInfo*>(f::StateMachine::getState(StateMenuClanInfo::Id));
        return f::StateMachine::topStateId() == StateMenuClanInfo::Id && info != nullptr && info->filled() &&
               !f::StateMachine::isTransitioning();
    }));
    auto* info = dynamic_cast<StateMenuClanInfo*>(f::StateMachine::getState(StateMenuClanInfo::Id));
    const auto& members = kv::shownClanData().members;
    ASSERT_FALSE(members.empty());
    info->onMemberSelected(nullptr, 0, nullptr);
    ASSERT_TRUE(info->profileOpen());
    f::UINode* clanBlock = info->root()->findChild("CLAN_INFO", true);
    ASSERT_NE(clanBlock, nullptr);
    ASSERT_TRUE(framesUntil([info, clanBlock] { return info->profile().clanId() != 0 && clanBlock->getListener() != nullptr; }));
    const int32_t depth = f::StateMachine::stackCount();

    tapNode(clanBlock);
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_FALSE(info->profileOpen());
    EXPECT_EQ(f::StateMachine::topStateId(), StateMenuClanInfo::Id);
    EXPECT_EQ(f::StateMachine::stackCount(), depth);
}

}  // namespace
