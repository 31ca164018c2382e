#pragma once

#include <cstdint>

namespace kv {

// Walks a new player through the hub between the tutorial battles: which
// bubble (state 33) opens when, which tooltips show, and when a step is done.
// It reads and acts through its view, which the hub gives it.
class TutorialGuide {
public:
    static constexpr int32_t None = -1;
    static constexpr int32_t HubState = 0;
    static constexpr int32_t CardMenuState = 1;
    static constexpr int32_t ChestRewardState = 5;
    static constexpr int32_t ShopConfirmState = 26;
    static constexpr int32_t BubbleState = 33;
    static constexpr int32_t DeckTab = 1;
    static constexpr int32_t MainTab = 2;
    static constexpr int32_t HintFrames = 1800;

    // What the guide reads of the hub and the home, and what it does.
    class View {
    public:
        virtual ~View() = default;
        virtual int32_t topState() = 0;
        virtual bool onStack(int32_t state) = 0;
        virtual bool transitioning() = 0;
        virtual int32_t tab() = 0;
        // The hub's page within 0.1 of its target; idle: not dragged and
        // within 0.2; resting: settled on the current tab.
        virtual bool settled() = 0;
        virtual bool idle() = 0;
        virtual bool resting() = 0;
        // The tab was reached by paging (not a shortcut).
        virtual bool pagedToTab() = 0;
        virtual void selectTab(int32_t tab) = 0;
        virtual void setTabsLocked(bool locked) = 0;
        // Chests in the slots: waiting (locked), unlocking, unlocked.
        virtual int32_t chestsWaiting() = 0;
        virtual int32_t chestsUnlocking() = 0;
        virtual int32_t chestsUnlocked() = 0;
        virtual int32_t deckCount() = 0;
        virtual int32_t battles() = 0;
        virtual int32_t variant() = 0;
        virtual bool avatarNamed() = 0;
        // The level of the deck's card of a unit (-1: not in the deck).
        virtual int32_t deckCardLevel(int32_t unit) = 0;
        // The deck screen: a card picked, its swap animation running.
        virtual bool cardPicked() = 0;
        virtual bool swapRunning() = 0;
        // The card menu's card and whether its "USE" button shows.
        virtual int32_t cardMenuUnit() = 0;
        virtual bool cardMenuUseShown() = 0;
        // The bubble: open, its id; show (prepare: without the push), close.
        virtual int32_t bubbleId() = 0;
        virtual void showBubble(int32_t step, int32_t id, bool push) = 0;
        virtual void closeBubble() = 0;
        virtual void popTop() = 0;
        virtual void setBubbleTarget(int32_t value) = 0;
        virtual void setBubbleMotion(int32_t mode) = 0;
        // Tooltips: the trophies counter, the squad trophies, the crown chest.
        virtual void showTip(int32_t which) = 0;
        virtual void completeStep() = 0;
    };
    enum Tip : int32_t { TrophiesTip = 0, SquadTip = 1, CrownTip = 2 };

    // Every frame with the home's next tutorial step.
    static void update(View& view, int32_t step);
    // The play button's hook: true when it took the tap.
    static bool onPlayTapped(View& view, int32_t step);
    // Forgets everything (a step was completed).
    static void clear();
    // The play button refused a battle while chests wait: the next hint at once.
    static void setFrames(int32_t frames);
    static int32_t frames();
    static int32_t deckState();

private:
    struct DeckBubbles {
        int32_t target, first, go, swap, use, after, done;
    };
    static void eggUnlock(View& view);
    static void eggOpen(View& view);
    static void eggUnlock2(View& view);
    static void eggUnlock3(View& view);
    static void upgrade(View& view);
    static void deckGuide(View& view, int32_t step, const DeckBubbles& bubbles);
    static void goToDeck(View& view);
    static void battleGuide(View& view, int32_t step, int32_t away, int32_t here, int32_t delay);
    static bool goToMainTab(View& view);
};

}  // namespace kv
