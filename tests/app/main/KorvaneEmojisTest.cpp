// Emojis in a korvane battle against the local server's built-in AI: the
// emoji button opens the popup, and an icon emoji goes out and shows in the
// player's own bubble beside its leader.
#include "app/main/KorvaneScriptFixture.h"

#include <string>

namespace {

class KorvaneEmojis : public kvtest::KorvaneScriptFixture {
protected:
    void expectGolden(const std::string& name) { KorvaneScriptFixture::expectGolden("replays", name); }
};

TEST_F(KorvaneEmojis, TheEmojiButtonOpensThePopupAndAnIconShowsInTheOwnBubble)
{
    const std::vector<std::pair<std::string, int>> shots = {{"em_popup", 4260}, {"em_bubble", 4350}};
    std::vector<std::string> specs;
    for (const auto& shot : shots)
        specs.push_back(frameShot(shot.first, shot.second));
    const Run result = runScript("challenge_run", std::string(KV_TEST_DATA_DIR) + "/scripts/emojis.txt",
                                 {"--battle-ticks", "6000", "--opponent-wait", "0"}, specs, 6);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("state: kv::StateProtoFootball (45)"), std::string::npos) << result.output;
    for (const auto& shot : shots)
        expectGolden(shot.first);
}

}  // namespace
