#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// The scripted lessons' memory across the ticks of one tutorial battle.
struct BattleTutorialState {
    int32_t countdown = 0;
    uint8_t hitAnnounced = 0;
    uint8_t firstTowerAnnounced = 0;
    uint8_t lastTowerReached = 0;
    uint8_t noTowerLeft = 0;
    uint8_t resultHintShown = 0;
    uint8_t resultHintShown2 = 0;
    uint8_t hint30Shown = 0;
    uint8_t lesson = 0;
    int32_t savedTick = 0;
    int32_t emojiAt = -1;  // the tick the last-tower emoji is due (-1 none)
};
BattleTutorialState& battleTutorialState();

// One tick of a tutorial battle's script: type 1, 10, 20 or 30, the built-in
// opponent's tick counter t (0 at its first tick).
void runBattleTutorialStep(int32_t type, int32_t t);
// The results' hook: true when a closing hint was shown.
bool onBattleTutorialResult(int32_t type, bool won);

// What the opponent says (text index, 4 s in its emote bubble) or shows (an
// emoji, text -1); it goes to the battle world's emote bubbles, and to a
// recorder when one is set.
struct BattleSpeech {
    int32_t player = 0;
    int32_t text = -1;
    int32_t emoji = 0;
    std::string line;  // the text shown
};
void setBattleSpeechRecorder(std::vector<BattleSpeech>* recorder);
// A line of the current battle's speaker (the local player's opponent) in
// its emote bubble; nothing without a battle or a local player.
void sayInBattle(const char* line, float seconds);

// The sling has let a launch go in the current battle.
bool tutorialLaunchSeen();

}  // namespace kv
