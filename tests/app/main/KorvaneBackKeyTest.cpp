// Escape as the back key in the korvane program over screens that own a
// text entry or a scene of their own: the name entry, a menu pushed over it,
// the chest reward and the cheats.
#include "app/main/KorvaneScriptFixture.h"

#include <string>

namespace {

class KorvaneBackKey : public kvtest::KorvaneScriptFixture {
protected:
    static size_t count(const std::string& text, const std::string& what, size_t from = 0, size_t to = std::string::npos)
    {
        size_t n = 0;
        for (size_t at = text.find(what, from); at != std::string::npos && at < to; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

// An unnamed player past the naming step gets the name entry. Escape ends
// the typing without a name (its own message, the keyboard back) and never
// leaves it. A menu pushed over it takes the keys: its Escape closes it and
// the entry is back on top, typing again; the name typed then closes the
// entry, and a later menu closes on Escape too: no key reaches an entry
// that is covered or gone.
TEST_F(KorvaneBackKey, TheNameEntryKeepsItsKeysToItselfWhileCovered)
{
    const Run result = runScript("name_entry", std::string(KV_TEST_DATA_DIR) + "/scripts/name_entry_back.txt",
                                 {"--cheats"}, {"name_entry_cheats:mark:state kv::StateMenuCheats+40"}, 4);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::string& out = result.output;
    EXPECT_EQ(out.find("not raised"), std::string::npos) << out;
    const size_t entry = out.find("state: kv::StateMenuProfile (4)");
    ASSERT_NE(entry, std::string::npos) << out;
    const size_t cheats = out.find("state: kv::StateMenuCheats (49)", entry);
    ASSERT_NE(cheats, std::string::npos) << out;
    // The first Escape: the entry's own message, and the entry stays.
    EXPECT_EQ(count(out, "toast: A name needs at least 3 letters.", entry, cheats), 1u) << out;
    EXPECT_EQ(count(out, "state: kv::StateMain (0)", entry, cheats), 0u) << out;
    // The cheats' Escape closes them, not the covered entry's typing.
    const size_t back = out.find("state: kv::StateMenuProfile (4)", cheats);
    ASSERT_NE(back, std::string::npos) << out;
    EXPECT_EQ(count(out, "toast: A name needs at least 3 letters.", cheats, back), 0u) << out;
    // The name closes the entry; the next menu's Escape closes it.
    const size_t named = out.find("state: kv::StateMain (0)", back);
    ASSERT_NE(named, std::string::npos) << out;
    const size_t later = out.find("state: kv::StateMenuCheats (49)", named);
    ASSERT_NE(later, std::string::npos) << out;
    // The hub's guide bubble for the next step is what the menu covered.
    EXPECT_NE(out.find("state: kv::StateGameTutorialBubble (33)", later), std::string::npos) << out;
    EXPECT_EQ(count(out, "toast: A name needs at least 3 letters.", back), 0u) << out;
    expectGolden("back_key", "name_entry_cheats");
}

}  // namespace
