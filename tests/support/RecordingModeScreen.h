/*
 * Stands in for the screen and the analytics that the game modes talk to. Requests to the screen
 * become entries with a tag, two integers, a tick and sometimes a text, while queries answer from
 * fields, most of them public so that a test can steer the mode. Some requests also move that
 * state: the intro sets its flags, bubbles open and close, and tips get handles that exist until
 * dismissed. The analytics recorder keeps level starts and ends, and its clock moves only when the
 * test sets it.
 */
#pragma once

// The battle screen and the analytics of the game modes written down with
// the match tick they came on, for tests.

#include "battle/match/BattleAnalytics.h"
#include "battle/match/Match.h"
#include "battle/modes/ModeScreen.h"

#include <string>
#include <vector>

namespace battletest {

class RecordingModeScreen : public kv::ModeScreen {
public:
    struct Entry {
        std::string what;
        int a;
        int b;
        int tick;
        std::string text;
    };

    // The match is not owned and must outlive the recorder, because each entry reads its tick.
    // Without a match all ticks are 0.
    explicit RecordingModeScreen(const kv::Match* match = nullptr) : m_match(match) {}

    void showIntro(int keptCards, const std::string& title, const std::string& text, const std::string& subtext,
                   const float colour[4], float seconds) override
    {
        introKept = keptCards;
        // Casts cut off fractions: 2.9 seconds are kept as 2, and a first colour channel of 0.5 as
        // 127. The other channels are dropped. Texts "A", "B" and "C" are joined as "A|B|C".
        add("intro", static_cast<int>(seconds), static_cast<int>(colour[0] * 255.0f), title + "|" + text + "|" + subtext);
        introShown = true;
    }
    void hideIntroCards() override { add("introCards", 0, 0); }
    void finishIntro() override { add("introFinish", 0, 0); }
    void speedUpIntro(float factor) override { add("introSpeed", static_cast<int>(factor), 0); }
    // Showing an intro does not change this answer. It is true by default, so a test that wants
    // the mode to wait must set introDone to false and later back to true.
    bool isIntroDone() const override { return introDone; }
    void showBubble(int kind, int value) override
    {
        add("bubble", kind, value);
        // Stays set until dismissBubble() or the test clears it, so the mode sees its own bubble
        // as open.
        bubbleOpen = true;
    }
    void dismissBubble() override
    {
        add("dismissBubble", 0, 0);
        bubbleOpen = false;
    }
    bool isBubbleOpen() const override { return bubbleOpen; }
    void showToast(const std::string& text, int style, const float colour[4], float, float) override
    {
        // The first colour channel is kept in thousandths, so 0.25 becomes 250. The two trailing
        // floats are not recorded.
        add("toast", style, static_cast<int>(colour[0] * 1000.0f), text);
    }
    void showHintText(int textIndex) override { add("hint", textIndex, 0); }
    void hideTurnMarkers() override { add("hideTurnMarkers", 0, 0); }
    void hidePlayerMarker(int playerIndex) override { add("hidePlayerMarker", playerIndex, 0); }
    void showEmoji(int playerIndex, int emoji) override { add("emoji", playerIndex, emoji); }
    void refreshCardSlots() override { add("refreshCards", 0, 0); }
    void cancelCardSelection() override { add("cancelSelection", 0, 0); }
    void showCardTapHints(bool shown) override { add("tapHints", shown ? 1 : 0, 0); }
    void setAimHint(int value) override { add("aimHint", value, 0); }
    bool isAiming() const override { return aiming; }
    int selectedCard() const override { return selected; }
    void loadTutorialLayouts(const char* const* files, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // One entry per file, with its position in a. A count of 0 records nothing, and each
            // name must be non-null because a string is built from it.
            add("layout", i, 0, files[i]);
        }
    }
    void clearTutorialLayouts() override { add("clearLayouts", 0, 0); }
    int32_t showTip(const Tip& tip) override
    {
        add("tip", tip.anchor, tip.style, tip.clone);
        // Handles count up from 1 and are not reused, so 0 stands for no tip and an old handle
        // cannot match a newer tip.
        m_tips.push_back(++m_nextTip);
        return m_nextTip;
    }
    void dismissTip(int32_t handle) override
    {
        for (size_t i = 0; i < m_tips.size(); ++i) {
            if (m_tips[i] == handle) {
                m_tips.erase(m_tips.begin() + static_cast<std::ptrdiff_t>(i));
                // Reached only when the handle was still in the list. Dismissing an unknown
                // handle, or the same one twice, adds no entry, so count("dismissTip") gives the
                // tips really removed.
                add("dismissTip", handle, 0);
                return;
            }
        }
    }
    bool tipExists(int32_t handle) const override
    {
        for (const int32_t tip : m_tips) {
            if (tip == handle) {
                return true;
            }
        }
        return false;
    }

    // How many entries of a kind were recorded.
    int count(const std::string& what) const
    {
        int n = 0;
        for (const Entry& e : entries) {
            n += e.what == what ? 1 : 0;
        }
        return n;
    }
    // The first entry of a kind, null when none.
    const Entry* first(const std::string& what) const
    {
        for (const Entry& e : entries) {
            if (e.what == what) {
                // Points into entries, so use it before anything else is recorded; a later
                // push_back may move the storage.
                return &e;
            }
        }
        return nullptr;
    }

    std::vector<Entry> entries;
    bool introDone = true;
    bool introShown = false;
    int introKept = -1;  // the kept cards of the last intro
    bool bubbleOpen = false;
    bool aiming = false;
    int selected = -1;

private:
    void add(const char* what, int a, int b, const std::string& text = std::string())
    {
        // The tick is read at the moment of the call, so entries made during one match tick share
        // its number.
        entries.push_back({what, a, b, m_match != nullptr ? m_match->tick : 0, text});
    }

    const kv::Match* m_match;
    std::vector<int32_t> m_tips;
    int32_t m_nextTip = 0;
};

class RecordingModeAnalytics : public kv::BattleAnalytics {
public:
    struct Entry {
        std::string name;
        bool end;
        uint32_t seconds;
    };

    // A start has no duration, so its seconds are 0; the end flag is what tells it from a level
    // that ended after 0 seconds.
    void logLevelStart(const char* name) override { entries.push_back({name, false, 0}); }
    // The bool argument is not kept, so two ends that differ only in it look alike.
    void logLevelEnd(const char* name, bool, uint32_t seconds) override { entries.push_back({name, true, seconds}); }
    uint32_t nowMilliseconds() override { return clock; }

    std::vector<Entry> entries;
    uint32_t clock = 0;
};

} // namespace battletest
