// The story scrolls in the korvane program: a player holding two unread
// scrolls taps the hub's story button; the first (in the bundle) is
// presented, its seal broken and the paper dragged open, and it settles;
// the second is downloaded from the local server's content first, then
// unrolled the same way; the list slides in and a tap outside closes the
// menu. The paper sealed (cord, wax and emblem on the table), the seal
// breaking (wax and emblem flying off in the effect's chips and glints), half
// and fully open match their goldens. The download takes real time: the
// second scroll's drag comes 23 s of game time after the first, the
// pictures of it only once it is read.
#include "app/main/KorvaneScriptFixture.h"

#include <filesystem>

namespace {

class KorvaneStory : public kvtest::KorvaneScriptFixture {};

TEST_F(KorvaneStory, TwoScrollsAreUnrolledTheSecondAfterItsDownload)
{
    const Run run = runScript("story_scrolls", std::string(KV_TEST_DATA_DIR) + "/scripts/story.txt", {},
                              {"story_sealed:frame:3360", "story_break:frame:3426", "story_half:frame:3435",
                               "story_open:frame:5100"}, 4, 375);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    size_t at = 0;
    for (const char* line : {"state: kv::StateMain (0)", "toast: New story scroll!", "state: kv::StateMenuStoryScroll (3)",
                             "toast: New story scroll!", "state: kv::StateMain (0)"}) {
        at = run.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
    }
    EXPECT_EQ(run.output.find("Could not connect"), std::string::npos) << run.output;
    // The second scroll's file came from the server's content into the documents.
    EXPECT_TRUE(std::filesystem::exists(m_home + "/korvane/story_001.bin"));
    for (const char* name : {"story_sealed", "story_break", "story_half", "story_open"})
        expectGolden("menus", name);
}

}  // namespace
