/*
 * Turns the battle road's direct codes into actions of the screen services while the single
 * instance is registered as the MatchMake listener. listen() must run before the codes are due,
 * and stopListening() hands the place back.
 */
#include "screens/social/UISocialFriendlyBattle.h"

#include <cstdio>

#include "screens/ScreenServices.h"

namespace kv {

UISocialFriendlyBattle& UISocialFriendlyBattle::instance()
{
    static UISocialFriendlyBattle battle;
    return battle;
}

void UISocialFriendlyBattle::listen() { th::MatchMake::setListener(&instance()); }

// Clears the slot just when this instance holds it, so another listener registered since then
// stays in place.
void UISocialFriendlyBattle::stopListening()
{
    if (th::MatchMake::getListener() == &instance()) {
        th::MatchMake::setListener(nullptr);
    }
}

void UISocialFriendlyBattle::matchMakeDataReceived(int32_t, QuillonMessage*, void*) {}

void UISocialFriendlyBattle::matchMakeDirectCallback(int32_t code, int32_t a, int32_t)
{
    handleMatchMakeDirect(code, a);
}

void UISocialFriendlyBattle::handleMatchMakeDirect(int32_t code, int32_t a)
{
    ScreenServices& services = screenServices();
    switch (code) {
        case 2:
            services.stopHomeForFriendlyBattle();
            break;
        case 5:
            services.startFriendlyBattle();
            break;
        case 8:
            // Other values of a show no notice and report no event.
            if (a == 1) {
                showNotice(OpponentRejoinedText);
                services.reportEvent("Opponent rejoined", "");
            } else if (a == 0) {
                showNotice(OpponentLeftText);
                services.reportEvent("Opponent left", "");
            }
            break;
        // Known codes that need no action here; listing them keeps them out of the log below.
        case 3:
        case 4:
        case 6:
        case 7:
            break;
        default:
            std::fprintf(stderr, "MATCHMAKE DIRECT CB NOT HANDLED: %d\n", code);
            break;
    }
}

}  // namespace kv
