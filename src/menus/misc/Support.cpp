/*
 * Chooses which platform support screen to open and sets the form mode before opening an FAQ page
 * or going on to the conversation or form. A waiting reply takes precedence over the form.
 */
#include "menus/misc/Support.h"

#include "platform/support/PlatformSupport.h"

namespace kv {

namespace {
bool g_supportOpened = false;
}

bool& supportOpened() { return g_supportOpened; }

void openSupport(const std::string& faqSection, f::StateI* optionsMenu)
{
    if (!faqSection.empty()) {
        f::PlatformSupport::supportSetFormMode(faqSection == SupportContactSection ? 0u : 3u);
        f::PlatformSupport::supportShowFaq(faqSection);
        return;
    }
    f::PlatformSupport::supportSetFormMode(0);
    if (f::PlatformSupport::supportUnreadCount > 0) {
        // Counts as read from here on: with 2 replies waiting this call opens the conversation,
        // and the next one opens the form unless new replies came in.
        f::PlatformSupport::supportUnreadCount = 0;
        // The options menu's badge reads the count when it next updates.
        if (optionsMenu != nullptr) {
            f::PlatformSupport::supportUnreadChanged = true;
        }
        g_supportOpened = true;
        f::PlatformSupport::supportShowConversation();
        return;
    }
    f::PlatformSupport::supportShowForm();
}

bool isSupportOpen() { return f::PlatformSupport::isSupportSessionActive(); }

}  // namespace kv
