#pragma once

#include <cstdint>

class ByteStream;
class ChecksumEncoder;
class LogicHome;
class LogicJSONObject;

// One word per achievement entry: the progress in bits 0..23 and the tiers
// claimed in bits 24..31. Progress stops at the 24-bit maximum rather than
// spilling into the claimed tiers.
class LogicAchievementProgress {
public:
    static constexpr int32_t WORD_COUNT = 256;
    static constexpr uint32_t MAX_PROGRESS = 0xFFFFFF;

    // Event kinds counted by global achievements.
    static constexpr int32_t KIND_THREE_CROWN_WINS = 100;
    static constexpr int32_t KIND_ALLIANCE_JOINED = 101;
    static constexpr int32_t KIND_CARDS_DONATED = 102;
    static constexpr int32_t KIND_CARDS_RECEIVED = 103;
    static constexpr int32_t KIND_CHESTS_OPENED = 104;
    static constexpr int32_t KIND_FRIENDLY_WINS = 105;
    static constexpr int32_t KIND_SOCIAL_BUTTON0 = 106;
    static constexpr int32_t KIND_SOCIAL_BUTTON1 = 107;
    static constexpr int32_t KIND_CHALLENGE_REWARDS = 108;
    // Card achievements hold the best score had with the card.
    static constexpr int32_t KIND_CARD_SCORE = 0;

    LogicAchievementProgress();

    void reset();
    uint32_t getWord(int32_t index) const;
    void setWord(int32_t index, uint32_t word);
    // 0 outside 0..255.
    int32_t getProgress(int32_t index) const;
    int32_t getClaimedTiers(int32_t index) const;
    void addClaimedTiers(int32_t index, int32_t count);
    // Reports to the home's listener when home is given.
    void addProgress(int32_t kind, int32_t amount, LogicHome* home);
    int32_t getProgressForKind(int32_t kind) const;
    // cardIds: the cards of the battle's score list.
    void onBattleEnd(LogicHome* home, int32_t gameMode, bool ranked, bool won, int32_t crowns, int32_t chestLevel,
                     const int32_t* cardIds, int32_t cardCount);
    void onChestOpened(LogicHome* home) { addProgress(KIND_CHESTS_OPENED, 1, home); }
    void onAllianceJoined(LogicHome* home) { addProgress(KIND_ALLIANCE_JOINED, 1, home); }
    void addDonatedCards(LogicHome* home, int32_t n) { addProgress(KIND_CARDS_DONATED, n, home); }
    void addReceivedCards(LogicHome* home, int32_t n) { addProgress(KIND_CARDS_RECEIVED, n, home); }
    void onSocialButton0(LogicHome* home) { addProgress(KIND_SOCIAL_BUTTON0, 1, home); }
    void onSocialButton1(LogicHome* home) { addProgress(KIND_SOCIAL_BUTTON1, 1, home); }
    void onChallengeRewardClaimed(LogicHome* home) { addProgress(KIND_CHALLENGE_REWARDS, 1, home); }

    void encode(ChecksumEncoder& encoder) const;
    void decode(ByteStream& stream);
    // "ach_d"; loading pads with zeros to 256 words and drops words past them.
    void saveToJSON(LogicJSONObject* object) const;
    void loadFromJSON(const LogicJSONObject* object);

private:
    static bool isIndex(int32_t index) { return index >= 0 && index < WORD_COUNT; }

    uint32_t m_words[WORD_COUNT];
};
