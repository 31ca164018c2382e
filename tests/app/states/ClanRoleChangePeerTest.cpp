// Role changes in the running game against the local server: from a clan
// mate's profile in the clan information menu the officer picks a role, the
// server checks it against the officer's saved role (not what the client
// let through) and answers; an accepted change reaches the shown profile.
#include "support/app/GamePeerFixture.h"

#include <string>

#include "engine/ui/UINode.h"
#include "engine/ui/state/StateMachine.h"
#include "menus/clan/StateMenuClanInfo.h"
#include "online/social/ClanData.h"
#include "server/PeerServices.h"
#include "screens/ScreenServices.h"
#include "screens/main/MainNodes.h"
#include "screens/profile/PlayerUI.h"

namespace {

using kv::StateMenuClanInfo;

class ClanRoleChangePeer : public gamepeer::GamePeerFixture {
protected:
    // The clan information menu on the sample clan, filled.
    StateMenuClanInfo* openSampleClan()
    {
        kv::screenServices().openClanInfo(PeerServices::SAMPLE_CLAN_ID);
        if (!framesUntil([] {
                auto* info = dynamic_cast<StateMenuClanInfo*>(f::StateMachine::getState(StateMenuClanInfo::Id));
                return f::StateMachine::topStateId() == StateMenuClanInfo::Id && info != nullptr && info->filled() &&
                       !f::StateMachine::isTransitioning();
            }))
            return nullptr;
        return dynamic_cast<StateMenuClanInfo*>(f::StateMachine::getState(StateMenuClanInfo::Id));
    }
    // The member's profile opened from its row, its clan role shown.
    static bool openProfileOf(StateMenuClanInfo& info, int64_t member)
    {
        const auto& members = kv::shownClanData().members;
        for (size_t i = 0; i < members.size(); ++i) {
            if (members[i]->profileId == member || members[i]->id == member) {
                info.onMemberSelected(nullptr, static_cast<int32_t>(i), nullptr);
                return true;
            }
        }
        return false;
    }
    static std::string shownRole(StateMenuClanInfo& info)
    {
        return kv::mainnodes::textOf(info.root()->findChild("CLAN_ROLE", true));
    }
    // A node below by its id (the role buttons carry theirs in place of
    // their names).
    static f::UINode* withId(f::UINode* node, uint32_t id)
    {
        if (node == nullptr || node->nameHash == id)
            return node;
        for (f::UINode* child : node->getChildren()) {
            if (f::UINode* found = withId(child, id))
                return found;
        }
        return nullptr;
    }
    // Taps the role picker's button for a role (4, 3 or 1).
    static bool pickRole(StateMenuClanInfo& info, int32_t role)
    {
        const uint32_t id = role == 4 ? 1000 : role == 3 ? 1001 : 1002;
        f::UINode* node = withId(info.root()->findChild("ADMIN_ROLE", true), id);
        if (node == nullptr || node->getListener() == nullptr)
            return false;
        node->getListener()->invoke(node, f::UIFunctorBase::Up, nullptr);
        return true;
    }
};

TEST_F(ClanRoleChangePeer, TheServerJudgesEachChangeByTheOfficersSavedRole)
{
    const struct {
        const char* fixture;
        int32_t member;
        int32_t from;
        int32_t to;
        bool changed;
    } cases[] = {
        // A co-leader promotes a member to elder, demotes an elder.
        {"hub_clan", 99902, 1, 3, true},
        {"hub_clan", 99903, 3, 1, true},
        // An elder may not make an elder, nor touch an elder.
        {"hub_clan_elder", 99902, 1, 3, false},
        {"hub_clan_elder", 99903, 3, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " sets 0-" + std::to_string(c.member) + " to " + std::to_string(c.to));
        startAs(c.fixture);
        StateMenuClanInfo* info = openSampleClan();
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(openProfileOf(*info, c.member));
        ASSERT_TRUE(framesUntil([&] { return shownRole(*info) == kv::clanRoleName(c.from); }));
        // The client's own checks are cosmetic: the change is sent whatever
        // the panel showed.
        ASSERT_TRUE(pickRole(*info, c.to));
        if (c.changed) {
            EXPECT_TRUE(framesUntil([&] { return shownRole(*info) == kv::clanRoleName(c.to); }));
            EXPECT_EQ(m_server->services().sampleRole(c.member), c.to);
        } else {
            // Nothing comes back: the role stays on both sides.
            ASSERT_TRUE(framesUntil([this] { return m_server->services().roleChangesRefused() == 1; }));
            for (int i = 0; i < 10; ++i)
                frame();
            EXPECT_EQ(shownRole(*info), kv::clanRoleName(c.from));
            EXPECT_EQ(m_server->services().sampleRole(c.member), c.from);
        }
        stopGame();
        m_server->stop();
        m_server.reset();
    }
}

}  // namespace
