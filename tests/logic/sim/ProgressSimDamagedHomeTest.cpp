/*
 * Ages a home through a year of simulated play, saves it as JSON text, and checks how loading
 * treats edited copies of that text next to the untouched one. The text helpers change one spot of
 * the saved string, and each changed copy is loaded into a home of its own. The untouched text
 * then goes into a new fixture home, which the simulator plays on. The simulator acts on whatever
 * home the fixture holds at that moment, so the test swaps avatar and home before the second run.
 */
#include "support/HomeFixture.h"

#include "foundation/data/json/LogicJSONObject.h"
#include "logic/sim/LogicProgressSimulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int32_t kDamagedSimDay = LogicProgressSimulator::SECONDS_PER_DAY;

// Homes a year of simulated play old, damaged as saved homes arrive
// damaged: each damage is refused with its field; the intact home goes on
// playing without a failed command.
class ProgressSimDamagedHome : public hometest::HomeTest {
protected:
    // Pass reset as false to continue from the home's present progress; true starts it over as a
    // new player. The run is complete on return, so the counters can be read at once.
    std::unique_ptr<LogicProgressSimulator> simulate(int32_t seconds, bool reset)
    {
        auto simulator = std::make_unique<LogicProgressSimulator>(*home);
        simulator->setRandomSeed(7);
        simulator->setWinRate(52);
        simulator->setBattlesPerDay(12);
        simulator->setDonationsPerDay(3);
        simulator->setSleepHours(6);
        simulator->setInClan(true);
        if (reset) {
            simulator->resetToNewPlayer();
        }
        simulator->run(seconds);
        return simulator;
    }
};

// The saved text with the value of key in the first collection card replaced.
std::string withFirstCardValue(std::string text, const std::string& key, const std::string& value)
{
    // The search starts at the card list because deck entries use the same short keys, such as
    // "d".
    const size_t card = text.find("\"collection\":{\"spells\":[{");
    EXPECT_NE(card, std::string::npos);
    const size_t at = text.find("\"" + key + "\":", card);
    EXPECT_NE(at, std::string::npos);
    // The 3 covers two quotes and the colon: "d": is 4 characters, 1 for the key plus 3.
    const size_t from = at + key.size() + 3;
    // The value ends at the next comma or brace, so this suits plain numbers only.
    const size_t to = text.find_first_of(",}", from);
    return text.replace(from, to - from, value);
}

std::string firstDeckId(const std::string& text)
{
    const size_t at = text.find("\"deck0\":[{\"d\":");
    EXPECT_NE(at, std::string::npos);
    // 14 is the length of the searched text, so from is the id's first digit.
    const size_t from = at + 14;
    return text.substr(from, text.find_first_of(",}", from) - from);
}

std::string replaced(std::string text, const std::string& what, const std::string& with)
{
    // Only the first match is replaced.
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return text.replace(at, what.size(), with);
}

TEST_F(ProgressSimDamagedHome, DamagedHomesAreRefusedAndTheIntactOnePlaysOn)
{
    simulate(365 * kDamagedSimDay, true);
    const std::string saved = hometest::saveHome(*home);
    struct Damage {
        const char* name;
        std::string text;
        const char* field;
    };
    // The first two cases move the real content under "old", so the text still parses and only the
    // type is wrong.
    const Damage damages[] = {
        {"collection of the wrong type", replaced(saved, "\"collection\":{", "\"collection\":[],\"old\":{"),
         "collection"},
        {"deck of the wrong type", replaced(saved, "\"deck0\":[", "\"deck0\":3,\"old\":["), "deck0"},
        {"card id 500", withFirstCardValue(saved, "d", "500"), "collection.spells[0]"},
        {"card id -7", withFirstCardValue(saved, "d", "-7"), "collection.spells[0]"},
        {"level 99", withFirstCardValue(saved, "l", "99"), "collection.spells[0]"},
        {"count -100", withFirstCardValue(saved, "c", "-100"), "collection.spells[0]"},
        {"score -50", withFirstCardValue(saved, "s", "-50"), "collection.spells[0]"},
        {"a deck card twice", withFirstCardValue(saved, "d", firstDeckId(saved)), "collection.spells[0]"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        jsontest::Owned<> json = jsontest::parse(d.text);
        ASSERT_TRUE(json != nullptr);
        hometest::OwnedHome target(new LogicGameHome());
        EXPECT_FALSE(target->loadFromJSON(static_cast<const LogicJSONObject*>(json.get())));
        EXPECT_EQ(target->getLoadRefusal().field, d.field);
    }

    // The intact home, loaded into a new one, plays 20 more days cleanly.
    jsontest::Owned<> json = jsontest::parse(saved);
    ASSERT_TRUE(json != nullptr);
    // Keeps the old avatar alive until the test ends, so it outlives the home destroyed by the
    // reset below.
    std::unique_ptr<LogicClientAvatar> keep(std::move(avatar));
    avatar.reset(LogicClientAvatar::createNewAvatar());
    home.reset(new LogicGameHome());
    home->setAvatar(avatar.get());
    ASSERT_TRUE(home->loadFromJSON(static_cast<const LogicJSONObject*>(json.get())))
        << home->getLoadRefusal().text();
    auto simulator = simulate(20 * kDamagedSimDay, false);
    EXPECT_EQ(simulator->getFailedCommandCount(), 0);
    // Without this, a run that fought no battles would also pass the check for failed commands.
    EXPECT_GT(simulator->getBattleCount(), 0);
}

} // namespace
