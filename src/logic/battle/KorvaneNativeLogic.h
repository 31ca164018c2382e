#pragma once

#include "logic/battle/NativeBattleHolder.h"
#include "logic/battle/NativeLogic.h"

#include <cstdint>

namespace kv {

class Match;

// The game's native logic: its channels drive kv::Match. Every logic drives
// the process-wide match set here at its construction; without one every
// channel does nothing.
class KorvaneNativeLogic : public Zenthar::NativeLogic {
public:
    enum Channel {
        CHANNEL_PROBE = 0,
        CHANNEL_TEXT = 1,
        CHANNEL_BYTES = 2,
        CHANNEL_PREPARE = 100,
        CHANNEL_SPELL = 101,
        CHANNEL_RESULT = 102,
        CHANNEL_SNAPSHOT = 103,
        CHANNEL_DECKS = 104,
        CHANNEL_EVENT = 105,
        CHANNEL_PLAYER_DATA = 106,
        CHANNEL_OPTIONS = 107,
        CHANNEL_RECORDING = 108,
        CHANNEL_STATISTICS = 109,
        CHANNEL_SUGGESTION_0 = 110,
        CHANNEL_SUGGESTION_1 = 111,
        CHANNEL_PLAY_CARD = 112,
        CHANNEL_RESTORE = 113,
        CHANNEL_SUGGESTION_2 = 114,
        CHANNEL_SUGGESTION_3 = 115,
    };
    static constexpr int32_t PROBE_VALUE = 123;
    static constexpr int32_t STATISTICS_BYTES = 196;
    // Seven words: {-1}, {10, emote}, {20, hand card's six values} or
    // {player, the card's six values}.
    static constexpr int32_t SUGGESTION_BYTES = 28;

    // The player a suggestion channel answers for, -1 for another channel.
    static int32_t suggestionPlayer(int32_t channel);

    KorvaneNativeLogic();
    ~KorvaneNativeLogic() override;

    // The match new logics made on this thread drive (not owned); null for
    // none.
    static void setCurrentMatch(Match* match);
    static Match* getCurrentMatch();

    int32_t setValue(int32_t channel, int32_t type, const void* data, int32_t byteLength) override;
    int32_t getValueSize(int32_t channel) override;
    int32_t getValueType(int32_t channel) override;
    bool getValue(int32_t channel, void* out, int32_t size) override;
    // One match update, this tick's queued events first; the match state.
    int32_t step() override;
    int32_t getChecksum() override;
    void setRecording(const uint8_t* bytes, int32_t length, int32_t startTick, bool replay) override;
    int32_t getCurrentTick() override;

    int32_t getInstance() const { return m_instance; }
    const NativeBattleHolder& getHolder() const { return m_holder; }

private:
    bool hasObjects() const;

    int32_t m_instance;
    NativeBattleHolder m_holder;
};

} // namespace kv
