/*
 * Turns the home's current tutorial step into hint bubbles, tooltips and step completions. update
 * picks the routine for the step it is given; that routine reads the hub through the view, acts
 * through it and returns, so any waiting is done by being called again on later frames. What must
 * last between calls sits in one file-wide record that the steps share and complete wipes.
 * onPlayTapped is a second way in, for steps that a tap on play ends or whose bubble it closes.
 */
#include "menus/guide/TutorialGuide.h"

namespace kv {

namespace {

// The guide's memory, kept across frames and forgotten at every completed step.
struct GuideMemory {
    // The three flags change meaning with the step: shownA marks the first bubble of steps 2, 11,
    // 21 and 31, shownB the bubble of steps 3 and 32, and in step 2 shownC marks the confirmation
    // hint. Without the wipe between steps, a flag left over from step 2 would suppress bubble 34
    // in step 11.
    bool shownA = false;
    bool shownB = false;
    bool shownC = false;
    bool deckHintShown = false;
    bool battleHintShown = false;
    bool trophyTipShown = false;
    bool secondTipShown = false;
    // Position in the walk of deckGuide and upgrade: 0 start, 1 on the way to the deck tab, 2
    // arrived, 3 waiting for the card menu, 4 card menu seen, 5 wrapping up. upgrade uses 0 to 3.
    int32_t deckState = 0;
    // Counts calls, not time; at 60 calls a second 1800 is 30 s.
    int32_t frames = 0;
    int32_t cycles = 0;
};
GuideMemory g_guide;

bool bubbleOpen(TutorialGuide::View& view) { return view.onStack(TutorialGuide::BubbleState); }

void openBubble(TutorialGuide::View& view, int32_t step, int32_t id) { view.showBubble(step, id, true); }

void complete(TutorialGuide::View& view)
{
    view.completeStep();
    TutorialGuide::clear();
}

}  // namespace

void TutorialGuide::clear() { g_guide = GuideMemory(); }
// A value near a limit makes a waiting hint due: with 1800, eggUnlock2 counts to 1801, passes its
// test for more than 1798 and opens its bubble once the hub is on top with no bubble open.
void TutorialGuide::setFrames(int32_t frames) { g_guide.frames = frames; }
int32_t TutorialGuide::frames() { return g_guide.frames; }
int32_t TutorialGuide::deckState() { return g_guide.deckState; }

bool TutorialGuide::onPlayTapped(View& view, int32_t step)
{
    if (step == 6 || step == 13 || step == 23) {
        view.closeBubble();
        complete(view);
        return true;
    }
    // Step 40 only loses its bubble and the tap goes on, because that step ends by battle count in
    // update.
    if (step == 40) {
        view.closeBubble();
    }
    return false;
}

void TutorialGuide::update(View& view, int32_t step)
{
    switch (step) {
        case 2: eggUnlock(view); break;
        case 3: eggOpen(view); break;
        case 4: deckGuide(view, 4, {6, 17, 18, 19, 20, 21, 22}); break;
        case 5: upgrade(view); break;
        case 6: battleGuide(view, 6, 27, 26, 30); break;
        case 11: eggUnlock2(view); break;
        case 12: {
            // The swap hint only after many hint cycles in the swap state.
            int32_t swap = None;
            // Without a swap bubble, deckGuide on the deck tab loops through states 0, 1, 2 and 5
            // and adds one cycle per round of four frames. More than 180 therefore takes 181
            // rounds or 724 frames, about 12 s, before bubble 38 is offered and the count
            // restarts.
            if (g_guide.deckState == 2 && g_guide.cycles > 180) {
                swap = 38;
                g_guide.cycles = 0;
            }
            deckGuide(view, 12, {view.variant() == 1 ? 8 : 7, 36, 37, swap, None, None, 39});
            break;
        }
        case 13: battleGuide(view, 13, 41, 40, 300); break;
        case 21: eggUnlock3(view); break;
        case 22:
            deckGuide(view, 22, {8, 49, None, None, None, None, 52});
            if (g_guide.frames > HintFrames) {
                g_guide.frames = 0;
                openBubble(view, 22, 51);
            }
            break;
        case 31:
            if (view.topState() == HubState && view.tab() == MainTab) {
                if (!g_guide.shownA) {
                    g_guide.shownA = true;
                    openBubble(view, 31, 58);
                } else if (!bubbleOpen(view) && !g_guide.shownC) {
                    g_guide.shownC = true;
                    complete(view);
                }
            }
            break;
        case 32:
            if (view.topState() == HubState && view.tab() == MainTab && view.avatarNamed() && !g_guide.shownB) {
                g_guide.shownB = true;
                openBubble(view, 32, 62);
                complete(view);
            }
            break;
        case 40:
            if (view.battles() < 4) {
                battleGuide(view, 40, None, 63, 30);
            } else {
                complete(view);
            }
            break;
        default: break;
    }
}

// Brings the player back over several calls: it selects the tab and reports false, then reports
// true once the paging has come to rest there. It also reports false while another state, such as
// a bubble, lies over the hub.
bool TutorialGuide::goToMainTab(View& view)
{
    if (view.transitioning() || view.topState() != HubState) {
        return false;
    }
    if (view.tab() != MainTab) {
        view.selectTab(MainTab);
        return false;
    }
    return view.pagedToTab() && view.settled();
}

void TutorialGuide::eggUnlock(View& view)
{
    const bool onMain = view.tab() == MainTab;
    if (view.chestsWaiting() == 0) {
        const bool settled = goToMainTab(view);
        if (settled && view.chestsWaiting() == 0) {
            complete(view);
        } else if (!settled && bubbleOpen(view) && !view.onStack(ShopConfirmState)) {
            // An open bubble keeps goToMainTab at false because the hub is not on top, so it is
            // popped to let later calls settle. The flags are reset in case a chest waits again
            // before the step ends.
            g_guide.shownA = g_guide.shownC = false;
            g_guide.frames = 0;
            view.popTop();
        }
        return;
    }
    if (!g_guide.shownA && view.topState() == HubState && onMain && view.resting() && !bubbleOpen(view)) {
        g_guide.shownA = true;
        g_guide.shownC = false;
        openBubble(view, 2, 13);
    }
    if (!g_guide.shownC && !view.transitioning() && view.onStack(ShopConfirmState)) {
        // The unlock confirmation gets its own hint.
        openBubble(view, 2, 14);
        g_guide.shownC = true;
    } else if (bubbleOpen(view) && !onMain) {
        // Leaving the main tab rearms both hints, so bubble 13 opens again once the player is back
        // and the tab rests.
        g_guide.shownA = g_guide.shownC = false;
        g_guide.frames = 0;
        view.popTop();
    } else if (!bubbleOpen(view) && !onMain) {
        g_guide.shownA = g_guide.shownC = false;
    }
}

void TutorialGuide::eggOpen(View& view)
{
    // Tested before the unlocked count: while a chest is still unlocking, zero unlocked chests
    // does not mean the step is done.
    if (view.chestsUnlocking() > 0) {
        return;
    }
    if (view.chestsUnlocked() == 0) {
        complete(view);
        return;
    }
    const bool onMain = view.tab() == MainTab;
    if (!g_guide.shownB && view.topState() == HubState && onMain && view.resting() && !bubbleOpen(view)) {
        g_guide.shownB = true;
        openBubble(view, 3, 16);
    } else if (bubbleOpen(view) && !onMain) {
        view.popTop();
        g_guide.shownB = false;
    } else if (!bubbleOpen(view) && !onMain) {
        g_guide.shownB = false;
    }
}

void TutorialGuide::eggUnlock2(View& view)
{
    // Bubble 34 goes with a chest still waiting, bubble 35 with none waiting and exactly one
    // unlocked. With none waiting, two or more unlocked or no chest in progress ends the step; if
    // chests are only unlocking, the call returns without counting the frame.
    int32_t hint = 34;
    if (view.chestsWaiting() == 0) {
        const int32_t unlocked = view.chestsUnlocked();
        if (unlocked == 0) {
            if (view.chestsUnlocking() == 0) {
                complete(view);
            }
            return;
        }
        if (unlocked > 1) {
            complete(view);
            return;
        }
        hint = 35;
    } else if (!g_guide.shownA && !bubbleOpen(view)) {
        g_guide.shownA = true;
        view.showBubble(11, 34, false);
    }
    g_guide.frames += 1;
    if (g_guide.frames > 1798 && view.topState() == HubState && !bubbleOpen(view)) {
        g_guide.frames = 0;
        openBubble(view, 11, hint);
    }
}

void TutorialGuide::eggUnlock3(View& view)
{
    const int32_t unlocked = view.chestsUnlocked();
    if (unlocked > 1) {
        complete(view);
        return;
    }
    if (unlocked == 1) {
        if (!g_guide.shownA && !bubbleOpen(view)) {
            g_guide.shownA = true;
            openBubble(view, 21, 45);
            g_guide.frames = 0;
            return;
        }
        // before leaves out the current frame, so the hub hint is due on the 180th counted frame,
        // about 3 s, and an open bubble closes on the 300th, about 5 s. Closing does not reset the
        // count, so bubble 46 follows as soon as the hub is on top and idle.
        const int32_t before = g_guide.frames++;
        const int32_t top = view.topState();
        if (before >= 179 && top == HubState && view.idle()) {
            if (!bubbleOpen(view)) {
                openBubble(view, 21, 46);
            }
            g_guide.frames = 0;
        } else if (top == BubbleState && before > 298) {
            view.closeBubble();
        } else if (top == ShopConfirmState && !bubbleOpen(view)) {
            openBubble(view, 21, 48);
            view.setTabsLocked(true);
            g_guide.frames = 0;
        }
        return;
    }
    // Reached with no unlocked chest left, which ends the tab lock set along with bubble 48. A
    // chest now unlocking completes the step only for variant 1; otherwise the step waits.
    view.setTabsLocked(false);
    if (view.chestsUnlocking() > 0) {
        if (view.variant() == 1) {
            complete(view);
        }
        return;
    }
    if (view.chestsWaiting() == 0) {
        complete(view);
    }
}

void TutorialGuide::goToDeck(View& view)
{
    const int32_t tab = view.tab();
    if (tab != DeckTab) {
        // Until the deck tab is reached only the bubble's target changes: tab 0 gives 5, tab 2 and
        // higher give 4.
        view.setBubbleTarget(tab <= 0 ? 5 : 4);
        return;
    }
    view.closeBubble();
    g_guide.deckState = 2;
}

void TutorialGuide::upgrade(View& view)
{
    constexpr int32_t kUnit = 19;
    // A unit missing from the deck (-1) and a card at level 0 both count as not done. The end
    // waits for an open bubble to go; bubble 25 then opens after complete has wiped the record.
    if (view.deckCardLevel(kUnit) > 0) {
        if (!bubbleOpen(view)) {
            complete(view);
            openBubble(view, 5, 25);
        }
        return;
    }
    if (view.cardPicked()) {
        return;
    }
    const int32_t top = view.topState();
    switch (g_guide.deckState) {
        case 0:
            g_guide.deckState = 1;
            if (!bubbleOpen(view) && view.tab() != DeckTab) {
                openBubble(view, 4, 18);
            }
            break;
        case 1: goToDeck(view); break;
        case 2:
            if (view.tab() != DeckTab) {
                g_guide.deckState = 0;
            } else if (view.resting() && !view.swapRunning() && !view.onStack(CardMenuState)) {
                openBubble(view, 5, 23);
                g_guide.deckState = 3;
            }
            break;
        case 3:
            if (top == CardMenuState && !bubbleOpen(view)) {
                openBubble(view, 5, 24);
            } else if (top == BubbleState && !view.onStack(CardMenuState)) {
                if (view.bubbleId() == 24) {
                    view.closeBubble();
                }
            } else if (top != HubState && top != BubbleState && top != CardMenuState) {
                g_guide.deckState = 0;
            }
            // Tested after the branches above, so it can override them. Moving the page, leaving
            // the deck or opening another unit's card menu sends the walk back through 0 and 1 to
            // bubble 23 in state 2.
            if (!view.idle() || view.tab() != DeckTab ||
                (view.onStack(CardMenuState) && view.cardMenuUnit() != kUnit)) {
                g_guide.deckState = 0;
            }
            break;
        default: g_guide.deckState = 0; break;
    }
}

void TutorialGuide::deckGuide(View& view, int32_t step, const DeckBubbles& b)
{
    if (view.onStack(ChestRewardState)) {
        return;
    }
    const bool picked = view.cardPicked();
    if (!picked && !view.idle()) {
        return;
    }
    const int32_t count = view.deckCount();
    // State 5 leads the switch below to its default branch, so reaching the target finishes the
    // step on this same frame, whatever state the walk was in.
    if (count == b.target) {
        g_guide.deckState = 5;
    }
    if (!g_guide.deckHintShown && count < b.target) {
        g_guide.deckHintShown = true;
        if (b.first != None) {
            openBubble(view, step, b.first);
        }
    }
    const int32_t top = view.topState();
    switch (g_guide.deckState) {
        case 0:
            if (count < b.target) {
                if (b.go == None) {
                    g_guide.deckState = 2;
                } else {
                    g_guide.deckState = 1;
                    if (view.tab() != DeckTab) {
                        view.closeBubble();
                        openBubble(view, step, b.go);
                    }
                }
            }
            break;
        case 1: goToDeck(view); break;
        case 2:
            if (b.swap == None) {
                g_guide.frames = 0;
                g_guide.cycles += 1;
                g_guide.deckState = 5;
            } else if (top == CardMenuState) {
                g_guide.deckState = 3;
            } else if (view.resting()) {
                if (!picked) {
                    openBubble(view, step, b.swap);
                }
                g_guide.deckState = 3;
            }
            break;
        case 3:
            if (b.use == None) {
                g_guide.deckState = 5;
                break;
            }
            view.setBubbleMotion(picked ? 1 : 2);
            if (picked) {
                g_guide.deckState = 5;
                view.closeBubble();
            } else if (top == CardMenuState && !bubbleOpen(view)) {
                // State 4 follows even when the button is hidden and no bubble opened, so this
                // menu is handled once and not on every frame.
                if (view.cardMenuUseShown()) {
                    openBubble(view, step, b.use);
                }
                g_guide.deckState = 4;
            } else if (top == BubbleState && !view.onStack(CardMenuState)) {
                if (view.bubbleId() == b.use) {
                    view.closeBubble();
                }
            } else if (view.tab() != DeckTab || (top != HubState && top != BubbleState)) {
                g_guide.deckState = 0;
                g_guide.frames = 0;
            }
            break;
        case 4:
            if (top == HubState && !bubbleOpen(view)) {
                if (b.after != None) {
                    openBubble(view, step, b.after);
                    if (picked) {
                        view.setBubbleMotion(1);
                    }
                }
                g_guide.deckState = 5;
            } else if (top == BubbleState && !view.onStack(CardMenuState) && view.bubbleId() == b.use) {
                view.closeBubble();
            }
            break;
        default:
            // Still short of cards: the walk starts over, unless the deck tab is open with a swap
            // running and a bubble up.
            if (!picked && count < b.target &&
                (view.tab() != DeckTab || !view.swapRunning() || !bubbleOpen(view))) {
                g_guide.frames = 0;
                g_guide.deckState = 0;
            }
            g_guide.frames += 1;
            if (count == b.target) {
                view.closeBubble();
                complete(view);
                if (b.done != None) {
                    view.showBubble(step, b.done, false);
                }
            }
            break;
    }
}

void TutorialGuide::battleGuide(View& view, int32_t step, int32_t away, int32_t here, int32_t delay)
{
    if (view.battles() > 4) {
        complete(view);
        return;
    }
    const int32_t tab = view.tab();
    if (step == 13 && tab == MainTab && !g_guide.trophyTipShown) {
        g_guide.trophyTipShown = true;
        view.showTip(TrophiesTip);
    }
    if (step == 13 && tab == DeckTab && !g_guide.secondTipShown) {
        g_guide.secondTipShown = true;
        view.showTip(SquadTip);
    }
    if (step == 23 && tab == MainTab && !g_guide.secondTipShown) {
        g_guide.secondTipShown = true;
        view.showTip(CrownTip);
    }
    const int32_t top = view.topState();
    const bool hubOrBubble = top == HubState || top == BubbleState;
    if (!hubOrBubble || tab != MainTab) {
        if (g_guide.battleHintShown && bubbleOpen(view)) {
            view.closeBubble();
        }
        g_guide.battleHintShown = false;
        if (top == BubbleState) {
            return;
        }
        // Away from the battle tab: after about 30 s a bubble points back.
        const int32_t before = g_guide.frames++;
        if (before >= 1799 && top == HubState && view.idle()) {
            openBubble(view, step, away);
            g_guide.frames = 0;
        }
        return;
    }
    if (!g_guide.battleHintShown && !bubbleOpen(view)) {
        // The count is shared with the branch above and survives a tab change: after 400 frames
        // away in step 13, the delay of 300 is already exceeded and the bubble opens on the first
        // frame back that has no bubble open.
        g_guide.frames += 1;
        if (g_guide.frames >= delay) {
            g_guide.battleHintShown = true;
            openBubble(view, step, here);
            g_guide.frames = 0;
        }
    }
}

}  // namespace kv
