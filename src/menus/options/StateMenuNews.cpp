/*
 * Shows the news page and links to the social pages, and takes in the server's news count. Opening
 * the menu works out one page address and uses it twice: for the platform web view laid over the
 * panel, and for a request whose HTML becomes plain text under that view. The page and the count
 * both come back through onDataReceived, which tells them apart by request tag. The constructor
 * registers the object as the news menu and the destructor takes that back, so counts can arrive
 * while the menu is closed. The web view belongs to the platform, so the ways out of the menu
 * close it explicitly.
 */
#include "menus/options/StateMenuNews.h"

#include <json/json.h>

#include <cctype>

#include "engine/gfx/GfxState.h"
#include "engine/ui/UIAnimList.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIWidgets.h"
#include "engine/ui/state/StateMachine.h"
#include "foundation/localisation/Localization.h"
#include "menus/account/StateMenuPopupReminder.h"
#include "online/web/NetworkEngine.h"
#include "online/web/NewsFeed.h"
#include "online/web/OnlineController.h"
#include "screens/main/MainNodes.h"
#include "platform/analytics/Analytics.h"
#include "platform/input/ScriptMarks.h"
#include "platform/services/Platform.h"
#include "screens/ScreenServices.h"
#include "screens/bars/ResourceBarMain.h"

namespace kv {

namespace {
// The language index that has no page of its own; pageAddress gives it the English one.
constexpr int32_t kNewsUnsupportedLanguage = 22;
// A count file is a few bytes; anything far larger is not one.
constexpr size_t kMaxCountBody = 64 * 1024;
// A news page is a few items; the text under the view keeps this many lines.
constexpr size_t kMaxPageBody = 256 * 1024;
// Counts non-empty blocks of text; the blank line put before a headline does not use up one of
// them.
constexpr int32_t kMaxPageLines = 40;

std::string lowerCase(std::string text)
{
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
    // UTF-8 text can be where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "&amp;" and its kin; an unknown or unterminated one stays as written.
void appendEntity(const std::string& html, size_t& at, std::string& out)
{
    // The no-break space becomes an ordinary space, so pageText later folds it into the white
    // space around it.
    static const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&nbsp;", " "}};
    for (const auto& [name, text] : entities) {
        if (html.compare(at, std::char_traits<char>::length(name), name) == 0) {
            out += text;
            at += std::char_traits<char>::length(name);
            return;
        }
    }
    // With no match only the ampersand is copied and the position moves by one, so the caller's
    // loop still advances and reads the rest as plain text.
    out += '&';
    ++at;
}
}  // namespace

// The app addresses are handed to openUrlWithFallback together with their web partners; the
// services that have only a web address go through openUrl.
const char* const StateMenuNews::FacebookApp = "fb://page/korvane.example.invalid";
const char* const StateMenuNews::FacebookWeb = "https://facebook.example.invalid/korvane";
const char* const StateMenuNews::YoutubeApp = "youtube://korvane.example.invalid";
const char* const StateMenuNews::YoutubeWeb = "https://youtube.example.invalid/korvane";
const char* const StateMenuNews::TwitterWeb = "https://twitter.example.invalid/korvane";
const char* const StateMenuNews::RedditWeb = "https://reddit.example.invalid/r/korvane";
const char* const StateMenuNews::CommunityInvite = "https://discord.example.invalid/korvane";

StateMenuNews::StateMenuNews() : MenuState(Id, "News", "/ui/menu/news.txt")
{
    m_hubRuns = true;
    // The count request names the menu from start-up, on the stack or not.
    setNewsMenu(this);
}

// Withdraws the registration made in the constructor, so that the pointer is not used after this
// object is gone.
StateMenuNews::~StateMenuNews() { setNewsMenu(nullptr); }

WebViewRect StateMenuNews::webViewRect(float screenW, float screenH, float panelW, float panelH, float viewW,
                                       float viewH)
{
    WebViewRect rect;
    // A screen without a size would mean dividing by zero below; the caller gets an all-zero
    // rectangle instead.
    if (screenW <= 0.0f || screenH <= 0.0f) {
        return rect;
    }
    // Scales UI units to view points and centres the view across the screen. With a 1000 x 800
    // screen, a 675 x 600 panel and a 500 x 400 view, x is 250 * (1 - 0.6) = 100 and the width is
    // 300, which leaves 100 on either side.
    rect.x = viewW * 0.5f * (1.0f - (panelW - 75.0f) / screenW);
    // For a panel centred on the screen, the view starts 100 units below the panel's top and ends
    // 37.5 above its bottom, together the 137.5 taken from the height. In the same example y is
    // 400 * (0.5 - 0.25) = 100 and the height is 231.25.
    rect.y = viewH * (0.5f + (100.0f - panelH * 0.5f) / screenH);
    rect.width = viewW * (panelW - 75.0f) / screenW;
    rect.height = viewH * (panelH - 137.5f) / screenH;
    return rect;
}

std::string StateMenuNews::pageAddress(const std::string& host, int32_t language)
{
    // A null or empty code also falls back to "en", so the address names a page whatever the
    // index.
    const char* code = language == kNewsUnsupportedLanguage ? nullptr : Localization::getLanguageCode(language);
    return host + "/news_" + (code != nullptr && code[0] != '\0' ? code : "en") + ".html";
}

std::string StateMenuNews::pageText(const std::string& html)
{
    std::string out;
    std::string block;
    bool inBlock = false;
    bool headline = false;
    int32_t lines = 0;
    // Closes the current block and appends it as one line. It reads headline, which must still
    // describe the block being closed, so the tag handling below calls it before storing the new
    // block's kind.
    auto endBlock = [&] {
        // Runs of white space are one space; none at either end.
        std::string line;
        for (char c : block) {
            const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
            if (space && (line.empty() || line.back() == ' '))
                continue;
            line += space ? ' ' : c;
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        // Blocks with no visible text add neither a line nor a separator, and once the limit is
        // reached later blocks are dropped.
        if (!line.empty() && lines < kMaxPageLines) {
            if (!out.empty())
                out += headline ? "\n\n" : "\n";
            out += line;
            ++lines;
        }
        block.clear();
        inBlock = false;
    };
    size_t at = 0;
    while (at < html.size()) {
        const char c = html[at];
        if (c == '<') {
            // An unterminated tag ends the scan; the block open at that point is still written out
            // after the loop.
            const size_t close = html.find('>', at);
            if (close == std::string::npos)
                break;
            std::string tag = lowerCase(html.substr(at + 1, close - at - 1));
            at = close + 1;
            const bool ending = !tag.empty() && tag[0] == '/';
            if (ending)
                tag.erase(0, 1);
            // Cuts off attributes and a self-closing slash, so "p class=x" becomes "p" and "br/"
            // becomes "br". The leading slash of an ending tag is already gone by then.
            tag = tag.substr(0, tag.find_first_of(" \t\r\n/"));
            const bool heading = tag == "h1" || tag == "h2" || tag == "h3";
            // Inline tags vanish without a space, so "a<b>b</b>" reads "ab"; a line break counts
            // as a space because the words on its two sides are separate.
            if (!heading && tag != "p" && tag != "li") {
                if (tag == "br" && inBlock)
                    block += ' ';
                continue;
            }
            // A new block tag also ends the previous block, so paragraphs without an ending tag
            // still come out as separate lines.
            if (inBlock)
                endBlock();
            if (!ending) {
                inBlock = true;
                headline = heading;
            }
            continue;
        }
        // Text outside a block is skipped, which keeps the title, scripts and styles in the page's
        // head out of the result.
        if (!inBlock) {
            ++at;
            continue;
        }
        if (c == '&')
            appendEntity(html, at, block);
        else {
            block += c;
            ++at;
        }
    }
    if (inBlock)
        endBlock();
    return out;
}

void StateMenuNews::bindNodes()
{
    f::UINode* base = panel();
    m_loading = bind("LOADING", base);
    m_page = base != nullptr ? base->findChild("PAGE", true) : nullptr;
    m_discord = bind("DISCORD", base);
    // The five buttons share one handler, which tells them apart by node name; a name added here
    // needs its branch in onButton.
    for (const char* name : {"DISCORD", "REDDIT", "FACEBOOK", "YOUTUBE", "TWITTER"}) {
        bindUIFunctor(bind(name, base), this, &StateMenuNews::onButton);
    }
}

void StateMenuNews::onOpen(bool resumed)
{
    // Coming back to a menu that is still open keeps its page and text and does not count as
    // another opening in the analytics.
    if (resumed) {
        return;
    }
    f::UINode* gemIcon = m_discord != nullptr ? m_discord->findChild("GEM_ICON", true) : nullptr;
    f::UINode::setShown(gemIcon, StateMenuPopupReminder::prepareDiscord(true));
    f::UINode::setShown(m_discord != nullptr ? m_discord->findChild("GEM_AMOUNT", true) : nullptr, false);
    BarRequests& requests = barRequests();
    const f::UINode* base = panel();
    const WebViewRect rect =
        webViewRect(f::g_screenMetrics.uiWidth, f::g_screenMetrics.uiHeight, base != nullptr ? base->w : 0.0f, base != nullptr ? base->h : 0.0f,
                    f::g_screenMetrics.viewWidthPoints, f::g_screenMetrics.viewHeightPoints);
    // The request is read and cleared in one go, so a pending reload applies to a single opening.
    const bool reload = requests.newsReloadPending;
    requests.newsReloadPending = false;
    const std::string address = pageAddress(newsHost(), screenServices().languageIndex());
    f::Platform::showWebView(address, reload, rect.x, rect.y, rect.width, rect.height);
    // The page's words under the view, read by the menu itself: the spinner
    // turns until they come.
    mainnodes::setText(m_page, "");
    mainnodes::show(m_loading, true);
    // With no engine or no host nothing is requested, and the spinner keeps turning.
    if (f::NetworkEngine* engine = Online::networkEngine(); engine != nullptr && !newsHost().empty())
        engine->request(this, address.c_str(), PageTag, 0, 0);
    Analytics::logNewsOpened(requests.newsOpenedAutomatically ? "Automatic" : "Manual");
    // Cleared after logging, so that a later opening by hand is reported as "Manual".
    requests.newsOpenedAutomatically = false;
}

void StateMenuNews::exit(bool removed)
{
    // A menu that is only covered keeps its web view; it is closed when the menu leaves the stack.
    if (removed) {
        f::Platform::closeWebViews();
    }
    MenuState::exit(removed);
}

void StateMenuNews::update(float dt)
{
    MenuState::update(dt);
    if (m_loading != nullptr) {
        m_loading->rotation += 4.0f * dt;
    }
}

void StateMenuNews::onBack()
{
    f::Platform::closeWebViews();
    close();
}

void StateMenuNews::touchUp(int32_t id, int32_t x, int32_t y)
{
    // A touch the interface did not take closes the menu, except during a transition, when a
    // second close could cut into the one under way.
    if (!UIInput::touchUp(id, x, y) && !f::StateMachine::isTransitioning()) {
        onBack();
    }
}

void StateMenuNews::onButton(f::UINode* sender, int32_t event, void*)
{
    if (event != f::UIFunctorBase::Up || sender == nullptr) {
        return;
    }
    const std::string name = sender->getName();
    struct Link {
        const char* node;
        const char* service;
    };
    static const Link links[] = {{"FACEBOOK", "Facebook"}, {"YOUTUBE", "Youtube"}, {"TWITTER", "Twitter"},
                                 {"REDDIT", "Reddit"},     {"DISCORD", "Discord"}};
    // The click is logged before acting on it, so it counts whether the tap opens a page or the
    // reminder.
    for (const Link& link : links) {
        if (name == link.node) {
            Analytics::logSocialMediaButton(link.service, "News");
        }
    }
    screenServices().playSound(ClickSound, 1.0f);
    if (name == "FACEBOOK") {
        f::Platform::openUrlWithFallback(FacebookApp, FacebookWeb);
    } else if (name == "YOUTUBE") {
        f::Platform::openUrlWithFallback(YoutubeApp, YoutubeWeb);
    } else if (name == "TWITTER") {
        f::Platform::openUrl(TwitterWeb);
    } else if (name == "REDDIT") {
        f::Platform::openUrl(RedditWeb);
    } else if (name == "DISCORD") {
        // The same check that shows the gem icon in onOpen decides here, so the reminder comes up
        // when the reward is on offer and the invite page otherwise.
        if (!StateMenuPopupReminder::prepareDiscord(true)) {
            f::Platform::openUrl(CommunityInvite);
            return;
        }
        // The reminder takes the news' place: it leaves when its hide ends.
        f::Platform::closeWebViews();
        if (f::UIAnimList* list = anims(); list != nullptr && panel() != nullptr) {
            list->hideWithResult(panel(), Id);
        }
        f::StateMachine::requestPush(ReminderId, 1);
    }
}

void StateMenuNews::onDataReceived(const f::NetworkResult& result)
{
    if (result.info.tag == PageTag) {
        if (m_page == nullptr || result.data.empty() || result.data.size() > kMaxPageBody)
            return;
        const std::string text = pageText(std::string(result.data.begin(), result.data.end()));
        mainnodes::setText(m_page, text);
        // A page that yields no words leaves the spinner on; the early return above does the same
        // for an empty or oversized reply.
        mainnodes::show(m_loading, text.empty());
        return;
    }
    if (result.info.tag != CountTag || result.data.empty() || result.data.size() > kMaxCountBody) {
        return;
    }
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* begin = reinterpret_cast<const char*>(result.data.data());
    std::string errors;
    // The object check has to come before the lookup below, since jsoncpp does not allow looking
    // up a member by name on an array or a number.
    if (!reader->parse(begin, begin + result.data.size(), &root, &errors) || !root.isObject()) {
        return;
    }
    const Json::Value& count = root["NewsCount"];
    if (count.isNull() || !count.isInt()) {
        return;
    }
    ScreenServices& services = screenServices();
    // Local data is saved only when the number changes. With 4 stored, a reply of 5 is stored and
    // saved; a second 5 skips the save but still raises the bar's news request below.
    if (count.asInt() != services.newsCountLatest()) {
        services.setNewsCountLatest(count.asInt());
        services.saveLocalData();
    }
    barRequests().news = true;
    // A scripted run waits for the server's count before it looks at the badge.
    f::ScriptMarks::raise("news count");
}

}  // namespace kv
