// Founding a clan and changing its settings: the form's record travels in
// its message (the name only with a creation) and nothing leaves while the
// home does not run.
#include <memory>

#include "online/services/Alliance.h"
#include "protocol/wire/clan/ChangeAllianceSettingsMessage.h"
#include "protocol/wire/clan/CreateAllianceMessage.h"
#include "ServicesTestSupport.h"

namespace {

class ClanSettingsRequestTest : public services_test::ServicesFixture {
protected:
    // The numbers all differ (2, 1400, 57000007 and 12), so a value that lands in the wrong
    // message field shows up as a mismatch.
    static kv::ClanSettingsRequest request()
    {
        kv::ClanSettingsRequest settings;
        settings.name = "Keepers";
        settings.description = "We donate";
        settings.joinType = 2;
        settings.requiredTrophies = 1400;
        settings.region = 57000007;
        settings.badge = 12;
        return settings;
    }
};

// Both calls get an equal record, and the messages are expected in call order: the creation at
// index 0, the change at index 1.
TEST_F(ClanSettingsRequestTest, CreationAndSettingsCarryTheFormsRecord)
{
    th::Alliance::createAlliance(request());
    th::Alliance::changeAllianceSettings(request());
    ASSERT_EQ(sent.size(), 2u);
    const auto* create = sentAs<CreateAllianceMessage>(0);
    ASSERT_NE(create, nullptr);
    // The getter returns a pointer, so it is checked before the text behind it is read; a missing
    // name then fails the test instead of crashing it.
    ASSERT_NE(create->getName(), nullptr);
    EXPECT_STREQ(create->getName()->c_str(), "Keepers");
    EXPECT_STREQ(create->getDescription()->c_str(), "We donate");
    EXPECT_EQ(create->getAllianceType(), 2);
    EXPECT_EQ(create->getRequiredScore(), 1400);
    EXPECT_EQ(create->getLocation(), 57000007);
    EXPECT_EQ(create->getBadge(), 12);
    const auto* change = sentAs<ChangeAllianceSettingsMessage>(1);
    ASSERT_NE(change, nullptr);
    EXPECT_STREQ(change->getDescription()->c_str(), "We donate");
    EXPECT_EQ(change->getAllianceType(), 2);
    EXPECT_EQ(change->getRequiredScore(), 1400);
    EXPECT_EQ(change->getLocation(), 57000007);
    EXPECT_EQ(change->getBadge(), 12);
}

TEST_F(ClanSettingsRequestTest, NothingLeavesWhileTheHomeDoesNotRun)
{
    // The test above sends without touching the state, so the fixture starts with the home
    // running. This step back is what has to stop both messages.
    Zenthar::setState(Zenthar::RUN_STATE_INITIALISED);
    th::Alliance::createAlliance(request());
    th::Alliance::changeAllianceSettings(request());
    EXPECT_TRUE(sent.empty());
}

}  // namespace
