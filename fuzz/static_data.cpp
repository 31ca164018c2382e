// Static-data loader on hostile texts: the input holds the liveops, story and
// settings files separated by NUL bytes. A load either refuses the input or
// gives tables whose lookups and challenge draws stay inside them.
#include "foundation/data/tables/LogicCardPool.h"
#include "foundation/data/tables/LogicChallengeData.h"
#include "foundation/data/tables/LogicChallengeTable.h"
#include "foundation/data/tables/LogicHomeAccess.h"
#include "foundation/util/LogicRandom.h"
#include "foundation/data/tables/LogicStaticData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

// A fixed home for the draws: it owns the cards with even numbers and lacks the odd ones, so card
// ownership varies without depending on the input.
class EvenCards : public LogicHomeAccess {
public:
    bool hasSpell(int32_t unit) const override { return unit % 2 == 0; }
    int32_t getArenaIndex() const override { return 7; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string parts[3];
    int part = 0;
    for (size_t i = 0; i < size; ++i) {
        // Only the first two NULs separate; later ones stay in the third text, where c_str() ends
        // it early. "a", "b", "c", "d" joined by NULs load as "a", "b" and "c".
        if (data[i] == 0 && part < 2) {
            ++part;
        } else {
            parts[part] += static_cast<char>(data[i]);
        }
    }
    if (LogicStaticData::loadFromTexts(parts[0].c_str(), parts[1].c_str(), parts[2].c_str())) {
        // The range starts below zero and includes the count itself, to try the lookups at and
        // beyond their edges. For type -1, type & 3 is 3.
        for (int32_t type = -1; type <= LogicStaticData::CHEST_TYPE_COUNT; ++type) {
            LogicStaticData::getChestCardCount(type, type, 50);
            LogicStaticData::getChestRarityChance(type, 3, type & 3);
            LogicStaticData::getChestRareCount(type, -7);
        }
        LogicStaticData::getShopItemPriceForArena(1, 3);
        if (const LogicChallengeTable* set = LogicStaticData::getChallengeSet(0)) {
            const EvenCards home;
            for (int32_t i = 0; i < set->getChallengeCount() && i < 8; ++i) {
                // The seed depends only on the input size and the index, so a failing input
                // replays the same draws. The three draws share one generator, so their order
                // affects the results.
                LogicRandom random(static_cast<int32_t>(size) + i);
                delete set->getChallenge(i)->drawEvent(home, random);
                delete set->getChallenge(i)->drawDeck(home, random, 0, nullptr);
                delete set->getChallenge(i)->drawDeck(home, random, 1, nullptr);
            }
        }
    }
    // The tables are static, so they are dropped after a refused load too, before the next input.
    LogicStaticData::unload();
    return 0;
}
