/*
 * Walks from the screen services to the client logic, home, shop and avatar afresh at each call,
 * so a missing link gives null or false instead of a crash, and adds small text helpers.
 */
#include "screens/shop/ShopData.h"

#include "foundation/localisation/Localization.h"
#include "foundation/text/String.h"
#include "logic/client/ClientLogic.h"
#include "logic/home/LogicGameHome.h"
#include "screens/ScreenServices.h"

namespace kv::shopdata {

LogicGameHome* home()
{
    ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr ? logic->getHome() : nullptr;
}

LogicShop* shop()
{
    LogicGameHome* current = home();
    return current != nullptr ? current->getShop() : nullptr;
}

LogicClientAvatar* avatar()
{
    LogicGameHome* current = home();
    return current != nullptr ? current->getAvatar() : nullptr;
}

bool tutorialDone()
{
    ClientLogic* logic = screenServices().clientLogic();
    return logic != nullptr && logic->isTutorialComplete();
}

std::string textAt(int32_t index) { return Localization::getTextByIndex(index).c_str(); }

void toast(int32_t style, const std::string& text)
{
    ToastRequest request;
    request.style = style;
    request.text = text;
    request.seconds = 2.0f;
    request.fade = 0.3f;
    screenServices().showToast(request);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // An empty search text matches at every position, so the loop below would never end.
    if (from.empty()) {
        return;
    }
    // The search resumes behind the inserted text: "a" to "aa" turns "aba" into "aabaa" and stops.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

int32_t productDigit(const std::string& productId)
{
    // An empty id yields '\0', which fails the digit test and gives 0.
    const char last = productId.empty() ? '\0' : productId.back();
    return last >= '0' && last <= '9' ? last - '0' : 0;
}

}  // namespace kv::shopdata
