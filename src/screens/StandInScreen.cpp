/*
 * Turns each call from the hub into a line of m_calls, except update, which only raises a counter
 * so that frames do not swell the log. The page pointer lives from loadIntoParent to unload, and
 * on the main tab a release on PLAY comes back through onPlay.
 */
#include "screens/StandInScreen.h"

#include "engine/ui/UINode.h"
#include "screens/ScreenServices.h"

namespace kv {

StandInScreen::~StandInScreen() = default;

void StandInScreen::enter(bool resumed) { m_calls.push_back(resumed ? "enter 1" : "enter 0"); }
void StandInScreen::exit(bool removed) { m_calls.push_back(removed ? "exit 1" : "exit 0"); }

void StandInScreen::loadIntoParent(f::UINode* parent, float)
{
    m_calls.push_back("load");
    m_page = parent;
    // Cleared first, so a reload whose page has no PLAY button cannot leave a pointer into the
    // earlier page.
    m_play = nullptr;
    if (parent != nullptr && m_tab == MainTab) {
        m_play = parent->findChild("PLAY", true);
        if (m_play != nullptr) {
            m_play->setListener(new f::UIFunctor<StandInScreen>(this, &StandInScreen::onPlay));
        }
    }
}

void StandInScreen::unload()
{
    m_calls.push_back("unload");
    // The hub deletes the page's nodes with its strip.
    m_page = nullptr;
    m_play = nullptr;
}

void StandInScreen::update(float) { ++m_updates; }
void StandInScreen::onEnterBackground() { m_calls.push_back("background"); }
void StandInScreen::onEnterForeground() { m_calls.push_back("foreground"); }
void StandInScreen::onShow(int32_t value) { m_calls.push_back("show " + std::to_string(value)); }

int32_t StandInScreen::onHide()
{
    m_calls.push_back("hide");
    return m_tab;
}

void StandInScreen::onPlay(f::UINode*, int32_t event, void*)
{
    if (event == f::UIFunctorBase::Up) {
        screenServices().requestBattle(0);
    }
}

void StandInScreen::touchUp(int32_t, int32_t x, int32_t y)
{
    m_calls.push_back("touchUp " + std::to_string(x) + " " + std::to_string(y));
}

void StandInScreen::touchMove(int32_t, int32_t x, int32_t y, int32_t, int32_t, float)
{
    m_calls.push_back("touchMove " + std::to_string(x) + " " + std::to_string(y));
}

}  // namespace kv
