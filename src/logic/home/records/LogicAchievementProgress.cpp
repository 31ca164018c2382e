/*
 * Keeps achievement progress in packed words, indexed by the entry id that the static achievement
 * table gives for a kind and a reference. Global events go through addProgress, which adds to a
 * counter, while onBattleEnd also raises card entries to a new best score. Both change only the
 * low 24 bits, then tell the home's listener. The stream and JSON methods carry the raw words, so
 * progress and claimed tiers travel together.
 */
#include "logic/home/records/LogicAchievementProgress.h"

#include "foundation/data/json/LogicJSONHelper.h"
#include "foundation/text/String.h"
#include "foundation/data/json/LogicJSONObject.h"
#include "foundation/data/tables/LogicAchievementTable.h"
#include "foundation/data/tables/LogicStaticData.h"
#include "logic/cards/LogicSpell.h"
#include "logic/home/LogicHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "codec/ByteStream.h"

namespace {

// The progress word index of an entry, or -1 when there is none or its id
// does not fit the record.
int32_t achievementWordIndex(int32_t kind, int32_t reference)
{
    // A missing table, an unknown entry and an id outside 0..255 all end as -1. Callers index
    // m_words directly after testing for that, so the range check here is their only bounds check.
    const LogicAchievementTable* table = LogicStaticData::getAchievementTable();
    const LogicAchievementEntryData* entry = table != nullptr ? table->findAchievement(kind, reference) : nullptr;
    if (entry == nullptr || entry->m_id < 0 || entry->m_id >= LogicAchievementProgress::WORD_COUNT) {
        return -1;
    }
    return entry->m_id;
}

void reportAchievementChange(LogicHome* home, int32_t index, int32_t reference)
{
    if (home != nullptr && home->getChangeListener() != nullptr) {
        home->getChangeListener()->achievementProgressChanged(index, reference);
    }
}

} // namespace

LogicAchievementProgress::LogicAchievementProgress()
{
    reset();
}

void LogicAchievementProgress::reset()
{
    for (uint32_t& word : m_words) {
        word = 0;
    }
}

uint32_t LogicAchievementProgress::getWord(int32_t index) const
{
    return isIndex(index) ? m_words[index] : 0;
}

void LogicAchievementProgress::setWord(int32_t index, uint32_t word)
{
    if (isIndex(index)) {
        m_words[index] = word;
    }
}

int32_t LogicAchievementProgress::getProgress(int32_t index) const
{
    return static_cast<int32_t>(getWord(index) & MAX_PROGRESS);
}

int32_t LogicAchievementProgress::getClaimedTiers(int32_t index) const
{
    // The shift is done on the unsigned word, so counts from 128 up stay positive. For 0x02000005
    // this gives 2, and getProgress gives 5.
    return static_cast<int32_t>(getWord(index) >> 24);
}

void LogicAchievementProgress::addClaimedTiers(int32_t index, int32_t count)
{
    if (isIndex(index)) {
        // The shifted count has zeros in its low 24 bits, so progress is untouched: 0x02000005
        // plus one tier becomes 0x03000005.
        m_words[index] += static_cast<uint32_t>(count) << 24;
    }
}

void LogicAchievementProgress::addProgress(int32_t kind, int32_t amount, LogicHome* home)
{
    const int32_t index = achievementWordIndex(kind, -1);
    if (index < 0) {
        return;
    }
    const uint32_t word = m_words[index];
    // Summed in 64 bits so that a large amount cannot overflow before the clamp. A stored 0xFFFFFE
    // plus 5 ends at 0xFFFFFF, and a negative sum ends at 0.
    int64_t progress = static_cast<int64_t>(word & MAX_PROGRESS) + amount;
    progress = progress < 0 ? 0 : progress > MAX_PROGRESS ? MAX_PROGRESS : progress;
    m_words[index] = (word & 0xFF000000u) | static_cast<uint32_t>(progress);
    // Sent even when the clamp left the value as it was.
    reportAchievementChange(home, index, -1);
}

int32_t LogicAchievementProgress::getProgressForKind(int32_t kind) const
{
    const int32_t index = achievementWordIndex(kind, -1);
    return index < 0 ? 0 : getProgress(index);
}

void LogicAchievementProgress::onBattleEnd(LogicHome* home, int32_t gameMode, bool ranked, bool won, int32_t crowns,
                                           int32_t, const int32_t* cardIds, int32_t cardCount)
{
    if (!won) {
        return;
    }
    // Unranked wins count only in modes 3 and 5 and stop here, so crowns and card scores need a
    // ranked win.
    if (!ranked) {
        if (gameMode == 3 || gameMode == 5) {
            addProgress(KIND_FRIENDLY_WINS, 1, home);
        }
        return;
    }
    if ((gameMode == 0 || gameMode == 1) && crowns == 3) {
        addProgress(KIND_THREE_CROWN_WINS, 1, home);
    }
    if (home == nullptr || cardIds == nullptr) {
        return;
    }
    for (int32_t i = cardCount - 1; i >= 0; --i) {
        const int32_t cardId = cardIds[i];
        const int32_t index = achievementWordIndex(KIND_CARD_SCORE, cardId);
        const LogicSpell* spell = index >= 0 ? home->getSpellByData(cardId) : nullptr;
        // Keeps the best score: with 55 stored, 40 is skipped and 60 replaces it. Stored progress
        // is never negative, so a score that passes is above zero and the unsigned casts below
        // keep its value.
        if (spell == nullptr || spell->getScore() <= getProgress(index)) {
            continue;
        }
        const uint32_t score = static_cast<uint32_t>(spell->getScore()) > MAX_PROGRESS
                                   ? MAX_PROGRESS
                                   : static_cast<uint32_t>(spell->getScore());
        m_words[index] = (m_words[index] & 0xFF000000u) | score;
        reportAchievementChange(home, index, cardId);
    }
}

void LogicAchievementProgress::encode(ChecksumEncoder& encoder) const
{
    for (uint32_t word : m_words) {
        // No count is written ahead of the words, so both ends must agree on WORD_COUNT. A word
        // with 128 or more claimed tiers goes out negative, and the cast in decode restores its
        // bits.
        encoder.writeVInt(static_cast<int32_t>(word));
    }
}

void LogicAchievementProgress::decode(ByteStream& stream)
{
    for (uint32_t& word : m_words) {
        word = static_cast<uint32_t>(stream.readVInt());
    }
}

void LogicAchievementProgress::saveToJSON(LogicJSONObject* object) const
{
    int32_t values[WORD_COUNT];
    for (int32_t i = 0; i < WORD_COUNT; ++i) {
        values[i] = static_cast<int32_t>(m_words[i]);
    }
    LogicJSONHelper::writeIntArray(object, "ach_d", values, WORD_COUNT);
}

void LogicAchievementProgress::loadFromJSON(const LogicJSONObject* object)
{
    // Zeroed first because the loop below copies all the slots, including those the read leaves
    // alone.
    int32_t values[WORD_COUNT] = {};
    LogicJSONHelper::readIntArray(object, "ach_d", values, WORD_COUNT);
    for (int32_t i = 0; i < WORD_COUNT; ++i) {
        m_words[i] = static_cast<uint32_t>(values[i]);
    }
}
