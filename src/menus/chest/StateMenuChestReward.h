#pragma once

#include <cstdint>
#include <vector>

#include "menus/frame/MenuState.h"
#include "screens/ScreenServices.h"
#include "screens/UICard.h"
#include "visual/menu/ChestWorld.h"

class LogicRewardBundle;

namespace kv {

// One reward of the opened chest: kind 1 card (id the unit), 0 resource
// (id 0 gold, 1 gems, 2 story scroll); the amount still to count up and
// the count shown, growing to what the player owns now.
struct RewardEntry {
    int32_t kind = 0;
    int32_t id = 0;
    int32_t item = 0;
    int32_t remaining = 0;
    int32_t amount = 0;
    int32_t owned = 0;
    int32_t ownedAfter = 0;
};

extern std::vector<RewardEntry> g_chestRewardEntries;

// The chest reward (5): the chest scene waits for a tap, opens and shows the
// rewards one by one, each counting up on its panel, then a summary of all.
class StateMenuChestReward : public MenuState {
public:
    static constexpr int32_t Id = 5;
    static constexpr float RevealTime = 1.1f;
    static constexpr float InfoTime = 1.55f;
    static constexpr float CountTime = 1.8f;
    static constexpr float NextTime = 2.1f;
    static constexpr int32_t NewCardSound = 170;
    static constexpr int32_t StoryScrollState = 3;
    // What a tap does at a moment of the sequence.
    enum class Tap { Nothing, Open, SpeedUp, Next, RewindAndSpeedUp, Summary, Close };

    struct Sounds {
        int32_t waiting;
        int32_t open;
        int32_t reveal;
    };

    StateMenuChestReward();
    ~StateMenuChestReward() override;

    static StateMenuChestReward* instance();
    static void prepare(int32_t source, int32_t chestType, int32_t boost);
    static void setRewards(const LogicRewardBundle* bundle);
    static bool isPending();
    static void close();

    static Sounds soundsOf(int32_t chestType);
    static int32_t firstSoundOf(int32_t chestType);
    // One count-up step of what remains, and the wait after it.
    static int32_t countStep(int32_t remaining);
    static float countDelay(int32_t remaining);
    // Whether a revealed reward taps the hand: a card at least as rare as the
    // threshold (a story scroll is card -2), haptics on, another card than
    // the last one tapped, the cooldown over.
    static constexpr int32_t StoryScrollHaptic = -2;
    static bool hapticDue(int32_t card, int32_t rarity, bool hapticsOn, int32_t lastCard, float cooldown);
    static Tap tapAction(int32_t phase, float t, int32_t index, int32_t count, bool opened, bool summaryBuilt,
                         bool summaryDone);

    void enter(bool resumed) override;
    void exit(bool removed) override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void onBack() override { close(); }
    void onPause() override;
    bool waitingSoundPlaying() const { return m_waitingSound.playing(); }
    // The frame rarity of a story scroll by its index in the story records
    // (0 for an index outside them).
    static int32_t storyScrollRarity(int32_t index);
    void touchUp(int32_t id, int32_t x, int32_t y) override;

    int32_t phase() const { return m_phase; }
    int32_t mode() const { return m_mode; }
    int32_t rewardIndex() const { return m_index; }
    float speed() const { return m_speed; }
    bool summaryDone() const { return m_summaryDone; }
    const std::vector<f::UINode*>& summarySlots() const { return m_slots; }

    void buildSummary();
    void dropSummary();
    void updateSummary(float dt);
    void onSummaryCard(f::UINode* sender, int32_t event, void* extra);

protected:
    void bindNodes() override;

private:
    void reset();
    void updateReveal(float dt);
    void showRewardInfo(bool refreshOnly);
    void tapHand(int32_t card, int32_t rarity);
    void countUp(float dt);
    void showInfo(bool shown);

    ChestWorld m_world;
    f::UINode m_cardRoot;
    f::UINode m_summaryRoot;
    f::UINode* m_info = nullptr;
    f::UINode* m_cardsNode = nullptr;
    std::vector<f::UINode*> m_slots;
    std::vector<uint8_t> m_pending;
    std::vector<CardEntry> m_summary;
    RendererCardProgress m_progress;
    int32_t m_index = 0;
    int32_t m_count = 0;
    int32_t m_source = 0;
    int32_t m_type = 0;
    int32_t m_boost = 0;
    bool m_dataReady = false;
    bool m_revealed = false;
    bool m_storyScroll = false;
    float m_hapticCooldown = 0.0f;
    int32_t m_lastHaptic = -1;
    float m_countTimer = 0.0f;
    int32_t m_phase = 0;
    bool m_opened = false;
    float m_speed = 1.0f;
    bool m_firstSound = false;
    bool m_summaryBuilt = false;
    bool m_summaryDone = false;
    Sounds m_sounds{28, 27, 30};
    // The waiting sound while it plays (stopped by the opening tap, a pause
    // or the close).
    SoundEvent m_waitingSound;
    float m_summaryProgress = 0.0f;
    int32_t m_mode = 0;
};

}  // namespace kv
