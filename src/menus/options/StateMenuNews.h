#pragma once

#include <cstdint>
#include <string>

#include "menus/frame/MenuState.h"
#include "online/web/NetworkEngine.h"

namespace kv {

// Where the web view goes over the news panel, in the platform view's
// points.
struct WebViewRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The news menu (50): the news page in a web view over its panel, links to
// the game's social pages, and, registered from start-up, the receiver of
// the small news count file behind the resource bar's news badge.
class StateMenuNews : public MenuState, public f::NetworkDataListener {
public:
    static constexpr int32_t Id = 50;
    static constexpr int32_t ReminderId = 61;
    static constexpr int32_t ClickSound = 168;
    // The game's pages (configuration of whoever runs the game).
    static const char* const FacebookApp;
    static const char* const FacebookWeb;
    static const char* const YoutubeApp;
    static const char* const YoutubeWeb;
    static const char* const TwitterWeb;
    static const char* const RedditWeb;
    static const char* const CommunityInvite;

    StateMenuNews();
    ~StateMenuNews() override;

    void exit(bool removed) override;
    void update(float dt) override;
    void onBack() override;
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    void onDataReceived(const f::NetworkResult& result) override;
    void onError(const f::NetworkRequestInfo&, const f::NetworkError&) override {}
    void onProgress(const f::NetworkRequestInfo&, uint32_t, uint32_t) override {}

    // The web view's place: screen W x H UI units, panel w x h, view Vw x Vh
    // points.
    static WebViewRect webViewRect(float screenW, float screenH, float panelW, float panelH, float viewW,
                                   float viewH);
    // The page of a language ("en" for the unsupported index).
    static std::string pageAddress(const std::string& host, int32_t language);
    // The page's words as plain lines under the web view (where a platform
    // draws no web view they are what the player reads): each headline
    // (<h1>-<h3>) and paragraph (<p>, <li>) on its own line, a blank line
    // before each headline after the first; other markup dropped, the
    // common entities decoded, runs of white space one space.
    static std::string pageText(const std::string& html);
    // The request tags of the news count file and of the page.
    static constexpr int32_t CountTag = 0;
    static constexpr int32_t PageTag = 1;

private:
    void bindNodes() override;
    void onOpen(bool resumed) override;
    void onButton(f::UINode* sender, int32_t event, void* extra);

    f::UINode* m_loading = nullptr;
    f::UINode* m_discord = nullptr;
    f::UINode* m_page = nullptr;
};

}  // namespace kv
