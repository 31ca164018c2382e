/*
 * Carries the outcome of a battle to the player's state and pays it out. The sender fills it
 * through the setters, with distributeSpellScore turning one score change into an entry per deck
 * card; encode and decode move it across. Execute then pays gold and diamonds, follows a survival,
 * ranked or other path for scores, chest and crowns, tells the listener once, and finally feeds
 * the achievements. The command owns its text and its score entries.
 */
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"

#include "foundation/text/String.h"
#include "foundation/util/WrapInt.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/cards/LogicSpell.h"
#include "logic/cards/LogicSpellDeck.h"
#include "logic/chests/LogicChest.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "logic/home/records/LogicSurvivalProgress.h"
#include "codec/ByteStream.h"

namespace {

constexpr int32_t kBattleRewardGoldSource = 21;
constexpr int32_t kBattleRewardDiamondSource = 0;
constexpr int32_t kSurvivalGameMode = 5;
constexpr int32_t kNoChestGameMode = 7;
constexpr int32_t kBattleChestSource = 1;
// One point of a share in the key's low 24 bits (16.16 value / 4).
constexpr int32_t kSharePointUnit = 16384;
// A key holds the card's index in its top 8 bits and its share in the low 24. With 16384 units to
// a point, those 24 bits have room for 1024 points.
constexpr int32_t kShareMask = 0xFFFFFF;
// Stops one unit short of MAX_SHARE_POINTS, so a card can get at most MAX_SHARE_POINTS - 1 whole
// points.
constexpr int32_t kShareMaxUnits = LogicAddBattleRewardsCommand::MAX_SHARE_POINTS * kSharePointUnit - 1;
// Above this the 32-bit share products would wrap; no battle comes near it.
constexpr int32_t kMaxDistributedAmount = 32767;

int32_t distributeKeyIndex(int32_t key)
{
    // Shifting as unsigned keeps the sign bit from being spread into the index.
    return static_cast<int32_t>(static_cast<uint32_t>(key) >> 24);
}

int32_t distributeKeyUnits(int32_t key)
{
    return key & kShareMask;
}

} // namespace

LogicAddBattleRewardsCommand::LogicAddBattleRewardsCommand()
    : m_result(-1), m_ranked(false), m_chestLevel(-1), m_text(nullptr), m_gold(0), m_diamonds(0), m_crowns(0),
      m_chestSeed(0), m_gameMode(-1), m_extra{-1, 0, 0}
{
}

LogicAddBattleRewardsCommand::~LogicAddBattleRewardsCommand()
{
    clearSpellScores();
    delete m_text;
}

// The list holds raw pointers that the command owns, so the entries are deleted before the list is
// emptied; null entries are harmless to delete.
void LogicAddBattleRewardsCommand::clearSpellScores()
{
    for (int32_t i = 0; i < m_spellScores.size(); ++i) {
        delete m_spellScores.get(i);
    }
    m_spellScores.clear();
}

void LogicAddBattleRewardsCommand::destruct()
{
    m_result = -1;
    m_ranked = false;
    m_chestLevel = -1;
    delete m_text;
    m_text = nullptr;
    m_gold = 0;
    m_diamonds = 0;
    m_crowns = 0;
    m_chestSeed = 0;
    m_gameMode = -1;
    m_extra[0] = -1;
    m_extra[1] = 0;
    m_extra[2] = 0;
    clearSpellScores();
    LogicServerCommand::destruct();
}

void LogicAddBattleRewardsCommand::setRewards(int32_t result, int32_t crowns, bool ranked, int32_t chestLevel,
                                              const String* text, int32_t gold, int32_t diamonds)
{
    m_result = result;
    m_crowns = crowns;
    m_ranked = ranked;
    m_chestLevel = chestLevel;
    delete m_text;
    // The text is copied, so the caller keeps ownership of the one it passed.
    m_text = text != nullptr ? new String(*text) : nullptr;
    m_gold = gold;
    m_diamonds = diamonds;
}

void LogicAddBattleRewardsCommand::setExtra(int32_t a, int32_t b, int32_t c)
{
    m_extra[0] = a;
    m_extra[1] = b;
    m_extra[2] = c;
}

// Appends without checking the length; decode refuses more than MAX_SPELL_SCORES entries, so
// senders must stay within that limit.
void LogicAddBattleRewardsCommand::addSpellScore(int32_t dataId, int32_t amount)
{
    m_spellScores.add(new SpellScore{dataId, amount});
}

// Splits a score change over the filled deck slots. Weighted shares are computed in 16.16 fixed
// point, rounded, packed into sortable keys, and then corrected point by point until they add up
// to the amount or no card can take more. The results are added to whatever the list already
// holds; a zero amount or an empty deck adds nothing.
void LogicAddBattleRewardsCommand::distributeSpellScore(const LogicSpellDeck& deck, int32_t amount)
{
    if (amount == 0) {
        return;
    }
    const LogicSpell* cards[LogicSpellDeck::SIZE];
    int32_t n = 0;
    for (int32_t slot = 0; slot < LogicSpellDeck::SIZE; ++slot) {
        if (deck.getSpell(slot) != nullptr) {
            cards[n++] = deck.getSpell(slot);
        }
    }
    if (n == 0) {
        return;
    }
    const bool loss = amount < 0;
    int32_t absAmount = loss ? WrapInt::neg(amount) : amount;
    // The negative test catches the smallest 32-bit value, whose negation wraps to itself. At the
    // cap a full share still fits: 32767 * 65536 + 32768 is 2147450880.
    if (absAmount < 0 || absAmount > kMaxDistributedAmount) {
        absAmount = kMaxDistributedAmount;
    }

    int32_t maxScore = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (cards[i]->getScore() > maxScore) {
            maxScore = cards[i]->getScore();
        }
    }
    // One and a half times the best score plus 5 stays above every score, so even the best card
    // has a positive weight on a gain. Only wrapping can bring it below 1.
    int32_t d = WrapInt::add(WrapInt::divide(WrapInt::mul(maxScore, 3), 2), 5);
    if (d < 1) {
        d = 1;
    }
    int32_t totalWeight = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t s = cards[i]->getScore();
        // Gains favour low scores and losses favour high ones. For scores 10 and 20, d is 35: a
        // gain weighs them 25 and 15, a loss 15 and 25.
        totalWeight = WrapInt::add(totalWeight, loss ? WrapInt::add(s, 5) : WrapInt::sub(d, s));
    }
    if (totalWeight == 0) {
        return;
    }

    int32_t keys[LogicSpellDeck::SIZE];
    int32_t points = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t s = cards[i]->getScore();
        int32_t share;
        if (!loss) {
            // Adding 32768, half a point, makes the later division round to nearest. In the
            // example above a gain of 9 gives 5.625 and 3.375, which become 6 and 3.
            share = WrapInt::add(
                WrapInt::mul(WrapInt::divide(WrapInt::mul(WrapInt::sub(d, s), 65536), totalWeight), absAmount), 32768);
        } else {
            const int32_t g = WrapInt::add(
                WrapInt::mul(WrapInt::divide(WrapInt::add(WrapInt::mul(s, 65536), 327680), totalWeight), absAmount),
                32768);
            // A card never loses more than its score.
            share = s < g / 65536 ? WrapInt::mul(s, 65536) : g;
        }
        // Dividing by 4 turns 65536 per point into 16384, and the clamps keep the value inside its
        // 24 bits so that it cannot spill into the index.
        int32_t units = share / 4;
        if (units < 0) {
            units = 0;
        } else if (units > kShareMaxUnits) {
            units = kShareMaxUnits;
        }
        keys[i] = WrapInt::shl(i, 24) | units;
        points += units / kSharePointUnit;
    }

    // Largest share first; equal shares keep their deck order.
    for (int32_t i = 1; i < n; ++i) {
        const int32_t key = keys[i];
        int32_t j = i - 1;
        while (j >= 0 && distributeKeyUnits(keys[j]) < distributeKeyUnits(key)) {
            keys[j + 1] = keys[j];
            --j;
        }
        keys[j + 1] = key;
    }

    // Too many whole points: take them back from the smallest shares first.
    int32_t pos = n - 1;
    // Rounding can overshoot: a gain of 3 over two equal cards gives 2 and 2, and the later one
    // drops to 1. The loop ends because a total above the amount means some card still holds a
    // whole point.
    while (points > absAmount) {
        if (distributeKeyUnits(keys[pos]) >= kSharePointUnit) {
            keys[pos] -= kSharePointUnit;
            --points;
        }
        pos = pos == 0 ? n - 1 : pos - 1;
    }

    // Too few: hand them out in turn; a pass that places none ends it.
    pos = 0;
    int32_t idle = 0;
    // Three equal cards sharing a gain of 1 all round to 0, so the first receives it. On a loss a
    // card may not exceed its score: two cards of score 1 facing a loss of 10 give up 1 each, and
    // the rest is dropped.
    while (points < absAmount && idle < n) {
        const int32_t units = distributeKeyUnits(keys[pos]);
        bool canTake = units + kSharePointUnit <= kShareMaxUnits;
        if (loss && canTake) {
            canTake = cards[distributeKeyIndex(keys[pos])]->getScore() > units / kSharePointUnit;
        }
        if (canTake) {
            keys[pos] += kSharePointUnit;
            ++points;
            idle = 0;
        } else {
            ++idle;
        }
        pos = pos + 1 == n ? 0 : pos + 1;
    }

    for (int32_t i = 0; i < n; ++i) {
        const int32_t share = distributeKeyUnits(keys[i]) / kSharePointUnit;
        // Entries are added in order of share, not deck order, and a card whose share is 0 still
        // gets one.
        addSpellScore(cards[distributeKeyIndex(keys[i])]->getDataId(), loss ? -share : share);
    }
}

// The mode is ignored and 0 is returned in every case. A chest level of -1, the value before
// setRewards or decode, means the command is unfilled and nothing is paid.
int32_t LogicAddBattleRewardsCommand::execute(LogicRealtimeListener* level, int32_t)
{
    LogicClientAvatar* avatar = level != nullptr ? level->getAvatar() : nullptr;
    if (avatar == nullptr || m_chestLevel == -1) {
        return 0;
    }
    if (m_gold > 0) {
        avatar->receiveGold(m_gold, 0, 0, kBattleRewardGoldSource, -1, -1, -1);
    }
    if (m_diamonds > 0) {
        avatar->addDiamonds(m_diamonds, kBattleRewardDiamondSource);
    }
    LogicHome* home = getHome(level);
    LogicGameHome* gameHome = home != nullptr ? home->getGameHome() : nullptr;
    LogicAvatarChangeListener* listener = avatar->getChangeListener();
    if (m_gameMode == kSurvivalGameMode) {
        if (gameHome != nullptr && gameHome->getSurvivalProgress() != nullptr) {
            gameHome->getSurvivalProgress()->addResult(avatar, m_result);
        }
        if (listener != nullptr) {
            listener->battleRewardsAdded(this, nullptr);
        }
    } else if (m_ranked) {
        const LogicChest* granted = nullptr;
        if (home != nullptr) {
            for (int32_t i = m_spellScores.size() - 1; i >= 0; --i) {
                if (const SpellScore* entry = m_spellScores.get(i)) {
                    home->addSpellScore(entry->dataId, entry->amount);
                }
            }
            if (gameHome != nullptr) {
                // Runs after all the entries are applied, so it works from the final card scores.
                gameHome->syncScoreWithCards();
            }
            LogicClientHome* clientHome = home->getClientHome();
            const int32_t kind = avatar->getBattleChestDataKind();
            // A chest needs a result of 1, a mode that grants chests, a free slot and a valid
            // kind; otherwise the listener is given null as the chest.
            if (m_result == 1 && m_gameMode != kNoChestGameMode && clientHome != nullptr && clientHome->hasFreeSlot() &&
                kind >= 0) {
                LogicChest* chest = clientHome->createChest(kind, avatar->drawBattleChestType(m_chestSeed), m_chestLevel);
                if (chest != nullptr) {
                    chest->setSource(kBattleChestSource);
                    chest->setNew(true);
                    if (clientHome->putChestInSlot(chest, -1, true)) {
                        granted = chest;
                    } else {
                        // A chest that was not placed still belongs to this code, so it is freed
                        // and not reported as granted.
                        delete chest;
                    }
                }
            }
        }
        if (m_crowns > 0) {
            avatar->setCrownCount(m_crowns);
        }
        if (listener != nullptr) {
            listener->battleRewardsAdded(this, granted);
        }
    } else if (listener != nullptr) {
        listener->battleRewardsAdded(this, nullptr);
    }
    // Runs for all three paths above, after the rewards, so achievements also see unranked and
    // survival battles.
    if (gameHome != nullptr && gameHome->getAchievementProgress() != nullptr) {
        int32_t cardIds[MAX_SPELL_SCORES];
        int32_t cardCount = 0;
        for (int32_t i = 0; i < m_spellScores.size() && cardCount < MAX_SPELL_SCORES; ++i) {
            if (const SpellScore* entry = m_spellScores.get(i)) {
                cardIds[cardCount++] = entry->dataId;
            }
        }
        gameHome->getAchievementProgress()->onBattleEnd(home, m_gameMode, m_ranked, m_result == 1, m_crowns,
                                                        m_chestLevel, cardIds, cardCount);
    }
    return 0;
}

void LogicAddBattleRewardsCommand::encode(ChecksumEncoder& encoder) const
{
    encoder.writeVInt(m_result);
    encoder.writeBoolean(m_ranked);
    encoder.writeVInt(m_chestLevel);
    encoder.writeString(m_text);
    encoder.writeVInt(m_gold);
    encoder.writeVInt(m_diamonds);
    encoder.writeVInt(m_crowns);
    encoder.writeVInt(m_chestSeed);
    encoder.writeVInt(m_gameMode);
    for (int32_t value : m_extra) {
        encoder.writeVInt(value);
    }
    encoder.writeVInt(m_spellScores.size());
    for (int32_t i = 0; i < m_spellScores.size(); ++i) {
        const SpellScore* entry = m_spellScores.get(i);
        // A flag precedes each entry so that a null one keeps its place in the list when decoded.
        encoder.writeBoolean(entry != nullptr);
        if (entry != nullptr) {
            encoder.writeVInt(entry->dataId);
            encoder.writeVInt(entry->amount);
        }
    }
    // The base part comes after the command's own fields, and decode has to keep that order.
    LogicServerCommand::encode(encoder);
}

void LogicAddBattleRewardsCommand::decode(ByteStream& stream)
{
    m_result = stream.readVInt();
    m_ranked = stream.readBoolean();
    m_chestLevel = stream.readVInt();
    delete m_text;
    m_text = stream.readString(MAX_TEXT_BYTES);
    m_gold = stream.readVInt();
    m_diamonds = stream.readVInt();
    m_crowns = stream.readVInt();
    m_chestSeed = stream.readVInt();
    m_gameMode = stream.readVInt();
    for (int32_t& value : m_extra) {
        value = stream.readVInt();
    }
    // Old entries go first, as the loop below appends and a reused command would otherwise mix two
    // battles.
    clearSpellScores();
    const int32_t count = stream.readVInt();
    // The count is checked before any entry is allocated; a bad one marks the stream as failed and
    // skips the base part.
    if (count < 0 || count > MAX_SPELL_SCORES) {
        stream.setReadError();
        return;
    }
    for (int32_t i = 0; i < count && !stream.hasReadError(); ++i) {
        if (stream.readBoolean()) {
            const int32_t dataId = stream.readVInt();
            const int32_t amount = stream.readVInt();
            addSpellScore(dataId, amount);
        } else {
            m_spellScores.add(nullptr);
        }
    }
    LogicServerCommand::decode(stream);
}
