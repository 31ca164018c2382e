// The language menu's buttons and its deferred switch, and the news menu's
// page, web view rectangle, news count file and the page's words under the
// view.
#include "menus/MenuLogicFixture.h"

#include <string>

#include "menus/options/StateMenuNews.h"
#include "menus/options/StateMenuOptionsLanguage.h"
#include "foundation/data/tables/LogicLanguageData.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "platform/services/Platform.h"
#include "screens/bars/ResourceBarMain.h"
#include "screens/main/MainNodes.h"

namespace {

using kv::StateMenuNews;
using kv::StateMenuOptionsLanguage;

// Checks the language and news menus from their static helpers up to the opened menus. The helpers
// take plain values and need no menu; the opened menus are stepped by frames, and their effects
// are read from the recorded services, the bar requests and the platform's web view count. News
// replies go straight into onDataReceived, where the tag tells the count file from the page. Taps
// on a language take effect at a later frame, so the tests look both before and after it.
TEST(LanguageMenuNames, DigitsAfterThePrefixUpToTheLastLanguage)
{
    // Reading stops at the first character that is no digit, so LANG_1x gives 1, but at least one
    // digit is needed. 21 is the first number past the last language, and a number too large for
    // 32 bits must give -1 instead of wrapping into the valid range.
    const struct {
        const char* name;
        int32_t language;
    } cases[] = {{"LANG_00", 0},  {"LANG_07", 7}, {"LANG_20", 20}, {"LANG_21", -1}, {"LANG_", -1},
                 {"LANG_1x", 1},  {"LANG_99999999999", -1},        {"LANGUAGE", -1}, {"XLANG_01", -1},
                 {nullptr, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(StateMenuOptionsLanguage::languageOfName(c.name), c.language) << (c.name ? c.name : "null");
    }
}

class LanguageMenu : public menutest::MenuLogicTest<StateMenuOptionsLanguage> {};

TEST_F(LanguageMenu, VietnameseAndThaiAreHiddenAndTheLastTapWinsAtTheNextUpdate)
{
    open();
    EXPECT_FALSE(shown("LANG_12"));
    EXPECT_FALSE(shown("LANG_13"));
    EXPECT_TRUE(shown("LANG_01"));
    press("LANG_02");
    press("LANG_01");
    EXPECT_FALSE(services.called("language 2"));
    EXPECT_FALSE(services.called("language 1")) << "nothing during the touch";
    // The first frame applies the choice left by the last tap. The two frames further down must
    // find nothing pending, or the switch would run again.
    frames(1);
    EXPECT_EQ(services.count("language 1"), 1);
    EXPECT_FALSE(services.called("language 2"));
    frames(2);
    EXPECT_EQ(services.count("language 1"), 1) << "applied once";
    // The current language still runs the whole switch.
    press("LANG_00");
    frames(1);
    EXPECT_TRUE(services.called("language 0"));
}

TEST_F(LanguageMenu, ButtonsTakeTheNamesOfTheSettingsLanguageTable)
{
    // The sample's table names fourteen languages; the layout's captions
    // stay for the others.
    int32_t named = 0;
    for (int32_t i = 0; i < LogicLanguageData::LANGUAGE_COUNT; ++i) {
        const LogicLanguageData* language = LogicStaticData::getLanguage(i);
        // A missing row and an empty native name count alike as unnamed.
        named += language != nullptr && language->m_nameNative.getByteLength() > 0 ? 1 : 0;
    }
    EXPECT_EQ(named, 14);
    open();
    // The first caption is split into two literals because a hex escape takes in every hex digit
    // that follows: the a of "ais" would become part of \xa7. The s after \xaa is no hex digit, so
    // the second caption needs no split.
    const struct {
        const char* button;
        const char* caption;
    } cases[] = {{"LANG_01", "Fran\xc3\xa7" "ais"}, {"LANG_06", "Portugu\xc3\xaas"}, {"LANG_14", "Zhongwen (T)"},
                 {"LANG_15", "Nederlands"}, {"LANG_16", "Norsk"}, {"LANG_20", "Melayu"}};
    for (const auto& c : cases) {
        f::UINode* button = node(c.button);
        ASSERT_NE(button, nullptr) << c.button;
        auto* caption = dynamic_cast<f::UINodeItemText*>(button->findChild("TEXT", false));
        // The cast also gives null when TEXT is another kind of node, so this stops the test
        // before the caption is read.
        ASSERT_NE(caption, nullptr) << c.button;
        EXPECT_EQ(caption->text, c.caption) << c.button;
    }
}

TEST_F(LanguageMenu, BackReturnsToTheOptions)
{
    // Back leads to the options by their id, so a bare state has to stand under that id for the
    // push to find.
    f::StateMachine::registerState(StateMenuOptionsLanguage::OptionsId, new f::StateI());
    open();
    frames(40);
    state->onBack();
    EXPECT_TRUE(services.called("sound 166"));
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == StateMenuOptionsLanguage::OptionsId; }));
    // The top of the stack is the last index, and the options must have been pushed there with
    // flag 1.
    EXPECT_EQ(f::StateMachine::stackFlag(f::StateMachine::stackCount() - 1), 1);
}

TEST(NewsMenuPage, LanguageCodeOrEnglish)
{
    EXPECT_EQ(StateMenuNews::pageAddress("http://h", 1), "http://h/news_fr.html");
    // 22 lies past the last language, 20, and so falls back to the English page.
    EXPECT_EQ(StateMenuNews::pageAddress("http://h", 22), "http://h/news_en.html");
}

TEST(NewsMenuPage, TheViewLeavesTheMarginsOfThePanel)
{
    // A 1000 x 640 panel on a 1334 x 750 screen shown in 667 x 375 points.
    const kv::WebViewRect r = StateMenuNews::webViewRect(1334.0f, 750.0f, 1000.0f, 640.0f, 667.0f, 375.0f);
    // In UI units: 37.5 free at the sides, 100 at the top, 37.5 at the bottom.
    EXPECT_FLOAT_EQ(r.x * 2.0f, (1334.0f - 1000.0f) / 2.0f + 37.5f);
    EXPECT_FLOAT_EQ(r.y * 2.0f, (750.0f - 640.0f) / 2.0f + 100.0f);
    EXPECT_FLOAT_EQ(r.width * 2.0f, 1000.0f - 75.0f);
    EXPECT_FLOAT_EQ(r.height * 2.0f, 640.0f - 137.5f);
}

class NewsMenu : public menutest::MenuLogicTest<StateMenuNews> {
protected:
    void SetUp() override
    {
        MenuLogicTest::SetUp();
        // The bar requests and the platform's state are global, so they are cleared on both sides
        // of a test: a badge or a view left by one would falsify the next.
        kv::barRequests() = kv::BarRequests{};
        f::Platform::reset();
    }
    void TearDown() override
    {
        kv::barRequests() = kv::BarRequests{};
        f::Platform::reset();
        MenuLogicTest::TearDown();
    }
    // Hands a body to the menu as a finished download. The size is a field of its own and must
    // match the data; the default tag 0 is the one the count file tests use.
    void receive(const std::string& body, int32_t tag = 0)
    {
        f::NetworkResult result;
        result.data.assign(body.begin(), body.end());
        result.size = static_cast<int32_t>(body.size());
        result.info.tag = tag;
        state->onDataReceived(result);
    }
};

TEST_F(NewsMenu, TheSameCountTwiceSavesOnceAndRaisesTheBadgeTwice)
{
    services.newsLatest = 3;
    receive(R"({"NewsCount":5})");
    EXPECT_EQ(services.newsLatest, 5);
    EXPECT_EQ(services.count("save"), 1);
    EXPECT_TRUE(kv::barRequests().news);
    // The badge is lowered by hand, so that finding it up again proves the second reply raised it
    // although nothing was saved.
    kv::barRequests().news = false;
    receive(R"({"NewsCount":5})");
    EXPECT_EQ(services.count("save"), 1);
    EXPECT_TRUE(kv::barRequests().news);
}

TEST_F(NewsMenu, BrokenOrNullBodiesChangeNothing)
{
    services.newsLatest = 3;
    // The bodies include a number sent as a string, an array at the top and an object without its
    // closing brace. None may be read in part, so the stored 3 stands through the whole loop.
    for (const std::string& body : {std::string(""), std::string("not json"), std::string(R"({"NewsCount":null})"),
                                   std::string(R"({"Other":4})"), std::string(R"({"NewsCount":"7"})"),
                                   std::string("[1,2]"), std::string(R"({"NewsCount":5)")}) {
        receive(body);
        EXPECT_EQ(services.newsLatest, 3) << body;
        EXPECT_FALSE(kv::barRequests().news) << body;
    }
    receive(R"({"NewsCount":5})", 1);
    EXPECT_EQ(services.newsLatest, 3) << "another request's tag";
    // The calls are not cleared in between, so this also covers every broken body above.
    EXPECT_EQ(services.count("save"), 0);
}

// The page's words as the player reads them under the view: headlines and
// paragraphs on their own lines, markup, the page's title and scripts out,
// entities decoded; a broken page keeps what came before the break.
TEST(NewsPageText, HeadlinesAndParagraphsOnTheirOwnLines)
{
    // A headline after a paragraph gets an empty line before it, while a paragraph after a
    // headline or one list item after another gets a plain line break. Runs of white space and br
    // shrink to one space, empty blocks give no line, text outside any block is dropped, and an
    // entity the reader does not know, such as &copy;, stays as written.
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<!doctype html><title>News</title><h2>One</h2><p>First  item.</p><h2>Two</h2><p>Second\n item.</p>",
         "One\nFirst item.\n\nTwo\nSecond item."},
        {"<H1 class=\"big\">Big &amp; bold</H1><P>a <b>strong</b> word<br>next</P>", "Big & bold\na strong word next"},
        {"<ul><li>&lt;one&gt;</li><li>it&#39;s &quot;two&quot; &copy;</li></ul>", "<one>\nit's \"two\" &copy;"},
        {"<script>var x = 1;</script><p> </p><h3></h3>", ""},
        {"<p>kept</p><h2>cut <b", "kept\n\ncut"},
        {"no markup at all", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StateMenuNews::pageText(c.html), c.text) << c.html;
}

// The page's words reach the menu with the page's tag, and the spinner
// stops; the count file's tag never writes them.
TEST_F(NewsMenu, ThePagesWordsShowUnderTheView)
{
    open();
    frames(2);
    receive("<h2>Season</h2><p>It begins.</p>", StateMenuNews::PageTag);
    EXPECT_EQ(kv::mainnodes::textOf(node("PAGE")), "Season\nIt begins.");
    EXPECT_FALSE(shown("LOADING"));
    receive(R"({"NewsCount":5})", StateMenuNews::CountTag);
    EXPECT_EQ(kv::mainnodes::textOf(node("PAGE")), "Season\nIt begins.");
}

TEST_F(NewsMenu, EnteringOpensOneViewAndEveryWayOutClosesIt)
{
    // Raised before the menu opens, to show that entering takes the pending reload with it.
    kv::barRequests().newsReloadPending = true;
    open();
    EXPECT_EQ(f::Platform::webViewCount(), 1);
    EXPECT_FALSE(kv::barRequests().newsReloadPending) << "consumed";
    frames(40);
    state->onBack();
    // The second back arrives while the menu is already closing and must do no harm: the view
    // count is 0 and the menu still leaves.
    state->onBack();
    EXPECT_EQ(f::Platform::webViewCount(), 0);
    ASSERT_TRUE(framesUntil([] { return f::StateMachine::topStateId() == 0; }));
}

}  // namespace
