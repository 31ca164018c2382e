/*
 * Completes the pending tutorial step and, when that step is a battle listed in the table below,
 * pays its rewards. execute looks up the battle and checks all it needs before completeStep, since
 * nothing is rolled back later. A battle then yields a chest, gold, card scores, achievement
 * progress, score and stars, in that order. m_crowns is the command's one own field and travels
 * after the base part.
 */
#include "logic/commands/home/LogicCompleteTutorialHomeCommand.h"

#include "foundation/data/tables/LogicStaticData.h"
#include "foundation/system/Debugger.h"
#include "logic/LogicRealtimeListener.h"
#include "logic/avatar/LogicAvatarChangeListener.h"
#include "logic/avatar/LogicClientAvatar.h"
#include "logic/chests/LogicChest.h"
#include "logic/commands/server/LogicAddBattleRewardsCommand.h"
#include "logic/home/LogicGameHome.h"
#include "logic/home/LogicHomeChangeListener.h"
#include "logic/home/chests/LogicClientHome.h"
#include "logic/home/records/LogicAchievementProgress.h"
#include "logic/home/records/LogicTutorialProgress.h"
#include "codec/ByteStream.h"

namespace {

// The chest of a tutorial battle step: type and level; type -1 for a step
// that is no battle.
struct TutorialStepChest {
    int32_t step;
    int32_t type;
    int32_t level;
};

// A step found here is a battle: step 10 gives type 0 at level 1, step 30 gives type 3 at level 0.
// Steps not listed pay nothing.
constexpr TutorialStepChest kTutorialStepChests[] = {
    {1, 0, 0}, {10, 0, 1}, {20, 0, 2}, {30, 3, 0}, {100, 0, 3}, {105, 0, 4}, {110, 3, 0},
};

const TutorialStepChest* findTutorialStepChest(int32_t step)
{
    for (const TutorialStepChest& entry : kTutorialStepChests) {
        if (entry.step == step) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

LogicCompleteTutorialHomeCommand::LogicCompleteTutorialHomeCommand() : m_crowns(0) {}

LogicCompleteTutorialHomeCommand::~LogicCompleteTutorialHomeCommand() = default;

void LogicCompleteTutorialHomeCommand::destruct()
{
    m_crowns = 0;
    LogicCommand::destruct();
}

int32_t LogicCompleteTutorialHomeCommand::execute(LogicRealtimeListener* level, int32_t mode)
{
    LogicGameHome* home = getGameHome(level);
    if (home == nullptr) {
        return 1;
    }
    if (!isHomeLevel(level)) {
        return 2;
    }
    LogicTutorialProgress* tutorial = home->getTutorialProgress();
    // Looked up before completeStep, so that the chest belongs to the step that is pending now and
    // the refusals below can depend on it.
    const TutorialStepChest* battle = findTutorialStepChest(tutorial->getChosenNextStep());
    LogicClientAvatar* avatar = getAvatar(level);
    // A battle step pays the avatar and tells its listener.
    if (battle != nullptr && avatar == nullptr) {
        return 3;
    }
    // The battle rewards are reported through a listener further down, so a missing one is refused
    // before anything changes.
    if (battle != nullptr && avatar->getChangeListener() == nullptr) {
        return 4;
    }
    if (!isApplying(mode)) {
        return 0;
    }
    const int32_t step = tutorial->completeStep();
    LogicAvatarChangeListener* listener = getAvatarListener(level);
    if (listener != nullptr) {
        listener->tutorialStepCompleted(step);
    }
    // A plain step ends here; what follows applies to battles.
    if (battle == nullptr) {
        return 0;
    }
    const int32_t chestKind = avatar->getBattleChestDataKind();
    // A negative kind skips the chest, and the other rewards are still paid.
    if (chestKind >= 0) {
        LogicClientHome* chests = home->getClientHome();
        LogicChest* chest = chests->createChest(chestKind, battle->type, battle->level);
        chest->setSource(6);
        chest->setNew(true);
        // Ownership depends on the result: on success the chest is left with the client home, on
        // failure it is deleted here.
        if (!chests->putChestInSlot(chest, -1, LogicStaticData::isChestBoostEnabled())) {
            // Every slot is full: the chest is lost, the other rewards still come.
            delete chest;
            Debugger::warning("Tutorial battle chest lost: every chest slot is full");
        }
    }
    avatar->receiveGold(LogicTutorialProgress::getGoldReward(step), 0, 0, 21, -1, -1, -1);
    const int32_t score = LogicTutorialProgress::getScoreReward(step);
    // Serves as a local container: applyBattleRewards fills it, and the card ids are copied out
    // before destruct.
    LogicAddBattleRewardsCommand rewards;
    LogicTutorialProgress::applyBattleRewards(avatar, rewards, home->getSpellDeck(), score);
    int32_t cards[LogicAddBattleRewardsCommand::MAX_SPELL_SCORES];
    int32_t cardCount = 0;
    // Bounded by the size of cards, and null entries are skipped, so cardCount can be lower than
    // the spell score count.
    for (int32_t i = 0; i < rewards.getSpellScoreCount() && cardCount < LogicAddBattleRewardsCommand::MAX_SPELL_SCORES; ++i) {
        if (const LogicAddBattleRewardsCommand::SpellScore* entry = rewards.getSpellScore(i)) {
            cards[cardCount++] = entry->dataId;
        }
    }
    home->getAchievementProgress()->onBattleEnd(home, 0, true, true, m_crowns, 0, cards, cardCount);
    rewards.destruct();
    // Kept from before changeScore, because the listener is told both the old and the new arena,
    // and just when they differ.
    const int32_t arenaBefore = avatar->getArena();
    avatar->changeScore(score);
    listener->battleStatsChanged(score, 1, 0, 1);
    if (avatar->getArena() != arenaBefore) {
        listener->arenaChanged(arenaBefore, avatar->getArena());
    }
    // With no crowns the stars and the win and battle counters stay as they are. Stars are capped
    // at 3: two crowns add two, and just a value of exactly 3 raises the three-crown count.
    if (m_crowns > 0) {
        home->getClientHome()->addStars(avatar, m_crowns < 3 ? m_crowns : 3);
        if (m_crowns == 3) {
            avatar->setThreeCrownWinCount(avatar->getThreeCrownWinCount() + 1);
        }
        avatar->setBattleWinCount(avatar->getBattleWinCount() + 1);
        avatar->setBattleCount(avatar->getBattleCount() + 1);
    }
    return 0;
}

void LogicCompleteTutorialHomeCommand::encode(ChecksumEncoder& encoder) const
{
    LogicCommand::encode(encoder);
    encoder.writeVInt(m_crowns);
}

void LogicCompleteTutorialHomeCommand::decode(ByteStream& stream)
{
    LogicCommand::decode(stream);
    m_crowns = stream.readVInt();
}
