// The shop tab in the korvane program, driven by a script against its local
// server on a fixture account with a shop day: the tab reports its visit, a
// bought item says so, the gem shortcut scrolls to the gem packs and a pack
// is bought through the store and the server's validation, the gold
// shortcut scrolls to the gold packs and a pack asks for the confirmation;
// a second start taps the day's card.
#include "support/app/GamePeerFixture.h"

#include <filesystem>
#include <fstream>

#include <cstring>

#include "app/main/KorvaneProcess.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/shop/LogicShop.h"
#include "server/AccountStore.h"
#include "protocol/wire/session/OwnHomeDataMessage.h"
#include "support/app/AccountFixtures.h"
#include "support/gfx/GoldenImage.h"

namespace {

// The gems of the server's saved account 0-1 (-1: it does not load).
int32_t savedGems(const std::string& folder)
{
    AccountStore store(folder);
    AccountStore::Record record;
    const AccountStore::LoadResult loaded = store.load(0, 1, record);
    if (loaded != AccountStore::LoadResult::Loaded && loaded != AccountStore::LoadResult::LoadedPrevious)
        return -1;
    OwnHomeDataMessage message;
    auto* bytes = new uint8_t[record.home.size() + 1];  // the message owns them
    std::memcpy(bytes, record.home.data(), record.home.size());
    int32_t gems = -1;
    if (message.decodePayload(0, bytes, static_cast<int32_t>(record.home.size())) == MessageDecodeResult::Ok) {
        std::unique_ptr<LogicClientAvatar> avatar = message.takeAvatar();
        gems = avatar != nullptr ? avatar->getDiamonds() : -1;
    }
    message.destruct();
    return gems;
}

class KorvaneShop : public gamepeer::GamePeerFixture {
protected:
    std::string run(const std::string& name, const std::string& taps, const std::vector<std::string>& shots = {})
    {
        const std::string script = m_home + "/" + name + ".txt";
        // The notice a first start shows is answered whenever it is up; the
        // social reminder the player of 59 battles is shown after login is
        // closed by a tap beside it.
        std::ofstream(script) << "1000 alert 0\n2000 alert 0\n4000 alert 0\n8000 alert 0\n16000 alert 0\n"
                                 "17000 mouse down 30 200\n17100 mouse up 30 200\n"
                              << taps;
        kvtest::KorvaneProcess korvane;
        std::vector<std::string> arguments = {"--width", "667", "--height", "375", "--script", script,
                                              "--screenshot-dir", m_home};
        for (const std::string& shot : shots) {
            arguments.push_back("--screenshot-at");
            arguments.push_back(shot);
        }
        EXPECT_TRUE(korvane.start(arguments, m_home, m_home + "/" + name + ".log"));
        const int exitCode = korvane.wait(std::chrono::minutes(4));
        const std::string output = korvane.output();
        EXPECT_EQ(exitCode, 0) << output;
        return output;
    }
};

TEST_F(KorvaneShop, ScriptedPurchasesFromTheShopTab)
{
    const std::string documents = m_home + "/korvane";
    std::filesystem::create_directories(documents);
    f::File::setUserDirectories(documents.c_str(), documents.c_str());
    const accountfixtures::Written written = accountfixtures::writeAccountFile("shop_day", documents + "/server", 1);
    f::File::setUserDirectories(m_home.c_str(), m_home.c_str());
    ASSERT_TRUE(written.ok) << written.refusal;

    const std::string server = documents + "/server";
    const int32_t gemsBefore = savedGems(server);
    ASSERT_GE(gemsBefore, 0);

    // Game time (the first start's notice is answered by 16 s); at 667 x 375
    // a pixel is two UI units. The shop's tab, the bought item (the day's sixth), the gold
    // shortcut and the first gold pack (its confirmation, left by the back
    // key), the gem shortcut and the first gem pack (80 gems).
    const std::string first = run("shop", "18000 mouse down 48 348\n18100 mouse up 48 348\n"
                                          "20000 mouse down 528 280\n20100 mouse up 528 280\n"
                                          "21000 mouse down 500 20\n21100 mouse up 500 20\n"
                                          "23000 mouse down 312 300\n23100 mouse up 312 300\n"
                                          "25000 key down Escape\n25100 key up Escape\n"
                                          "27000 mouse down 618 20\n27100 mouse up 618 20\n"
                                          "29000 mouse down 312 280\n29100 mouse up 312 280\n"
                                          "30500 alert 1\n"
                                          "33000 quit\n");
    for (const char* line : {"account 0-1: loaded its save", "shop: Shop Visited", "toast: You bought this today",
                             "shop: confirmation mode 0 id 0", "state: kv::StateMenuShopConfirm (26)"})
        EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;
    EXPECT_EQ(first.find("account 0-1: new"), std::string::npos) << "the fixture's account, no new one\n" << first;
    EXPECT_EQ(savedGems(server), gemsBefore + 80) << "the store's purchase, validated by the server, is kept";

    // A second start: the day's card.
    const std::string second = run("card", "18000 mouse down 48 348\n18100 mouse up 48 348\n"
                                           "20000 mouse down 420 166\n20100 mouse up 420 166\n"
                                           "22000 quit\n");
    for (const char* line : {"shop: Shop Visited", "shop: confirmation mode 200 id 1",
                             "state: kv::StateMenuShopConfirm (26)"})
        EXPECT_NE(second.find(line), std::string::npos) << line << "\n" << second;
}

// A fresh player's starter pack, a real-money offer: the tap asks the
// store's confirmation first (naming the pack and its price); Cancel buys
// nothing. The second tap's Buy goes through the server's validation: the
// pack's chest opens reward by reward to its summary, and the saved home has
// the pack bought once, with its gems.
TEST_F(KorvaneShop, TheStarterPackIsBoughtOnlyThroughTheStoresConfirmation)
{
    kvtest::KorvaneProcess korvane;
    // The seed fixes the chest's rewards.
    ASSERT_TRUE(korvane.start({"--width", "667", "--height", "375", "--seed", "7", "--script",
                               std::string(KV_TEST_DATA_DIR) + "/scripts/shop_starter_pack.txt", "--screenshot-dir",
                               m_home, "--screenshot-at", "starter_confirm:script:2130", "--screenshot-at",
                               "starter_summary:mark:chest-reward summary+30"},
                              m_home, m_home + "/starter.log"));
    const int exitCode = korvane.wait(std::chrono::minutes(5));
    const std::string output = korvane.output();
    ASSERT_EQ(exitCode, 0) << output;
    // Cancelled, then bought: one chest scene, after the Buy.
    const size_t cancelled = output.find("SKPaymentTransactionStateFailed error: SKErrorDomain 2");
    ASSERT_NE(cancelled, std::string::npos) << output;
    const size_t chest = output.find("state: kv::StateMenuChestReward (5)");
    ASSERT_NE(chest, std::string::npos) << output;
    EXPECT_LT(cancelled, chest);
    EXPECT_EQ(output.find("state: kv::StateMenuChestReward (5)", chest + 1), std::string::npos) << output;
    EXPECT_EQ(output.find("not raised"), std::string::npos) << output;

    std::unique_ptr<LogicClientAvatar> avatar;
    OwnHomeDataMessage::OwnedHome home = accountfixtures::savedHome(m_home + "/korvane/server", 1, &avatar);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(home->getShop(), nullptr);
    ASSERT_EQ(home->getShop()->getStarterPacksPurchased().size(), 1);
    const int32_t pack = home->getShop()->getStarterPacksPurchased().get(0);
    int32_t packGems = 0;
    for (int32_t e = 0; e < LogicStaticData::getShopItemElementCount(pack); ++e) {
        if (LogicStaticData::getShopItemElementKind(pack, e) == 3)
            packGems += LogicStaticData::getShopItemElementValue(pack, e);
    }
    EXPECT_GT(packGems, 0);
    EXPECT_EQ(avatar->getDiamonds(), packGems) << "credited once";
    EXPECT_EQ(home->getClientHome() != nullptr ? home->getClientHome()->getPurchasedChest() : nullptr, nullptr)
        << "the pack's chest was opened";

    for (const char* name : {"starter_confirm", "starter_summary"}) {
        f::ImageBuffer image;
        ASSERT_TRUE(kvtest::readRgbaPng(m_home + "/" + name + ".png", image)) << name;
        EXPECT_TRUE(kvtest::matchesGolden(image, std::string("app/main/golden/shop/") + name + ".png",
                                          kvtest::GoldenTolerance{12, 0.05}))
            << name;
    }
}

}  // namespace
