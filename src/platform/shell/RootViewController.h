#pragma once

#include <cstdint>
#include <string>

namespace f {

class JsonLinesSink;

// How a rewarded video ended.
enum class AdFinishState { Completed, Skipped, Error };

// The window's controller: the bottom-edge gesture shield, the force-touch
// flag and the rewarded-video ads. On the desktop the ad client is a stand-in
// that writes to the "ads.jsonl" sink; a shown video ends when the script says
// so (`ad completed|skipped|error`) or, with auto-finish on (live runs), as
// completed at the next event pump.
class RootViewController {
public:
    RootViewController();
    ~RootViewController();

    // The one controller of the running shell, null when none.
    static RootViewController* current();

    // Process-wide flags read by the view's touch handling.
    static bool edgeGestureActive();
    static bool forceTouchAvailable();
    // Back to the start values (tests).
    static void resetFlags();

    // True on the first query of the process, later only with a bottom inset.
    bool defersBottomEdge();
    // Attaches the edge recognizer when the profile has the gesture, then
    // reads the force-touch flag.
    void viewDidAppear(bool forceTouchSetting);
    void traitCollectionDidChange(bool forceTouchSetting);
    bool hasEdgeRecognizer() const { return m_edgeRecognizer; }
    // Gesture states: 1 began, 3 ended, 4 cancelled, 5 failed; others keep
    // the flag. Ignored without a recognizer.
    void handlePan(int state);
    static bool isForceTouchAvailable(bool forceTouchSetting);

    void initAd();
    bool isAdReady(const char* placement) const;
    void showAd(const char* placement);
    // The ad client's finish callback.
    void onAdFinished(AdFinishState state);
    bool isShowingAd() const { return m_showing; }
    void setAdReady(bool ready) { m_adReady = ready; }
    void setAutoFinish(bool on) { m_autoFinish = on; }
    // Finishes a shown ad as completed when auto-finish is on.
    void pumpAds();
    uint32_t showCounter() const { return m_showCounter; }

private:
    bool m_firstEdgeQuery = true;
    bool m_edgeRecognizer = false;
    bool m_adReady = true;
    bool m_autoFinish = false;
    bool m_showing = false;
    uint32_t m_showCounter = 0;
    std::string m_showingPlacement;
};

}  // namespace f
