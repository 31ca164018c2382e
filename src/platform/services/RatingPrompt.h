#pragma once

namespace f {

// The app-rating prompt's stand-in: its configuration and the launches and
// returns it is told about go to the "rating.jsonl" sink. It never prompts.
class RatingPrompt {
public:
    static void configure(int daysUntilPrompt, int usesUntilPrompt, int significantEvents, int daysBeforeReminding);
    static void appLaunched(bool canPrompt);
    static void appEnteredForeground(bool canPrompt);
    // Something the player enjoyed happened (a big chest opened).
    static void userDidSignificantEvent(bool canPrompt);
};

}  // namespace f
